/*
 * Lays out an icon, a wrapping text, an action button and a dismiss button in one row and passes
 * clicks to the two callbacks given at construction. The sentence starts empty and comes later
 * through setText, which changes the label and its accessible name together. A click does nothing
 * but run its callback: the band does not hide or delete itself.
 */
#include "ui/notice_panel.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace quirewell {

NoticePanel::NoticePanel(const QString& name, const QString& action, const QString& actionTip,
                         std::function<void()> onAction, std::function<void()> onDismiss,
                         QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("draftNotice"));
    setAccessibleName(name);
    const QColor content = Theme::scheme().primary;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(0);

    auto* icon = new QLabel;
    icon->setPixmap(Icons::icon(Icons::Kind::history, content).pixmap(22, 22));
    _text = new QLabel;
    _text->setObjectName(QStringLiteral("draftNoticeText"));
    _text->setWordWrap(true);
    // Keeps characters such as those in "<b>" literal; by default a QLabel would guess whether the
    // text is markup.
    _text->setTextFormat(Qt::PlainText);
    _text->setMinimumWidth(0);
    _text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // Given their parent by the layout, after the text: screen readers read children in order.
    _action = new QPushButton(action);
    _action->setObjectName(QStringLiteral("textButton"));
    _action->setToolTip(actionTip);
    // Both callbacks are called without a check and so must not be empty: calling an empty
    // std::function throws.
    connect(_action, &QPushButton::clicked, this, [onAction = std::move(onAction)] { onAction(); });
    _dismiss = new QToolButton;
    _dismiss->setObjectName(QStringLiteral("iconButton"));
    _dismiss->setIcon(Icons::icon(Icons::Kind::close, content));
    _dismiss->setToolTip(tr("Dismiss"));
    _dismiss->setAccessibleName(tr("Dismiss"));
    connect(_dismiss, &QToolButton::clicked, this,
            [onDismiss = std::move(onDismiss)] { onDismiss(); });

    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    // The only stretch in the row, so spare width goes to the text and the buttons stay at the
    // right edge.
    row->addWidget(_text, 1, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addWidget(_action, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addWidget(_dismiss, 0, Qt::AlignVCenter);
}

void NoticePanel::setText(const QString& text) {
    if (_text->text() != text) {
        _text->setText(text);
        _text->setAccessibleName(text);
    }
}

QString NoticePanel::text() const {
    return _text->text();
}

} // namespace quirewell
