#include "ui/message_bar.h"

#include <QEvent>

namespace quirewell {

MessageBar::MessageBar(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("messageBar"));
    setStyleSheet(QStringLiteral("#messageBar { background: #323232; color: white; "
                                 "border-radius: 6px; padding: 12px 18px; }"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Messages that name a file are longer than a narrow window.
    setWordWrap(true);
    _timer.setSingleShot(true);
    _timer.setInterval(shownMilliseconds);
    connect(&_timer, &QTimer::timeout, this, &MessageBar::showNext);
    parent->installEventFilter(this);
    hide();
}

void MessageBar::enqueue(const QString& message) {
    _queue.push_back(message);
    emit enqueued(message);
    if (!_timer.isActive()) {
        showNext();
    }
}

void MessageBar::showNext() {
    if (_queue.empty()) {
        hide();
        return;
    }
    // The message is the label's name, so screen readers read it out. On screen, a path may
    // break after any of its separators.
    QString shown = _queue.front();
    shown.replace(u'/', QStringLiteral("/\u200B"));
    setText(shown);
    setAccessibleName(_queue.front());
    _queue.pop_front();
    place();
    show();
    raise();
    _timer.start();
}

void MessageBar::place() {
    const QWidget* host = parentWidget();
    // As wide as the message on one line, within the window; taller when it wraps.
    const QMargins margins = contentsMargins();
    const int oneLine =
        fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() + 36 + 2;
    const int width = std::min(std::max(oneLine, 280), host->width() - 32);
    resize(width, heightForWidth(width));
    move((host->width() - width) / 2, host->height() - height() - 24);
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        place();
    }
    return QLabel::eventFilter(watched, event);
}

} // namespace quirewell
