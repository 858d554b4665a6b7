#include "ui/message_bar.h"

#include <QEvent>

namespace quirewell {

MessageBar::MessageBar(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("messageBar"));
    setStyleSheet(QStringLiteral("#messageBar { background: #323232; color: white; "
                                 "border-radius: 6px; padding: 12px 18px; }"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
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
    // The message is the label's name, so screen readers read it out.
    setText(_queue.front());
    setAccessibleName(_queue.front());
    _queue.pop_front();
    place();
    show();
    raise();
    _timer.start();
}

void MessageBar::place() {
    adjustSize();
    const QWidget* host = parentWidget();
    const int width = std::min(std::max(sizeHint().width(), 280), host->width() - 32);
    resize(width, sizeHint().height());
    move((host->width() - width) / 2, host->height() - height() - 24);
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        place();
    }
    return QLabel::eventFilter(watched, event);
}

} // namespace quirewell
