/*
 * Shows one error message in a band with an icon and two buttons. The panel holds just the text:
 * copying and dismissing are left to the callbacks given to the constructor, and a new message
 * replaces the one before. Hiding the band is also up to its owner.
 */
#include "ui/error_panel.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace quirewell {

ErrorPanel::ErrorPanel(std::function<void()> onCopy, std::function<void()> onDismiss,
                       QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("errorPanel"));
    setAccessibleName(tr("Error"));
    const QColor content = Theme::scheme().onErrorContainer;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(0);

    auto* icon = new QLabel;
    icon->setPixmap(Icons::icon(Icons::Kind::error, content).pixmap(22, 22));
    _text = new QLabel;
    _text->setObjectName(QStringLiteral("errorText"));
    _text->setWordWrap(true);
    // Messages may hold characters such as "<", which the default format could take for markup.
    _text->setTextFormat(Qt::PlainText);
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _text->setMinimumWidth(0);
    _text->setContentsMargins(0, 2, 0, 0); // the first line level with the icon
    _text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // `content` is captured by reference, which works because the helper is called just within
    // this constructor. The action is moved into the connection, which then owns it as long as the
    // button lives. It is called without a check, so both callbacks must be set.
    auto makeButton = [this, &content](Icons::Kind kind, const QString& tip,
                                       std::function<void()> action) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("iconButton"));
        button->setIcon(Icons::icon(kind, content));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        connect(button, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
        return button;
    };
    _copy = makeButton(Icons::Kind::copy, tr("Copy error"), std::move(onCopy));
    _dismiss = makeButton(Icons::Kind::close, tr("Dismiss"), std::move(onDismiss));

    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(12);
    // The text takes all spare width, and top alignment keeps the icon and buttons beside its
    // first line when it wraps.
    row->addWidget(_text, 1, Qt::AlignTop);
    row->addSpacing(8);
    row->addWidget(_copy, 0, Qt::AlignTop);
    row->addWidget(_dismiss, 0, Qt::AlignTop);
}

// The accessible name is set along with the text, so that screen readers get the new message too.
void ErrorPanel::setMessage(const QString& message) {
    _text->setText(message);
    _text->setAccessibleName(message);
}

QString ErrorPanel::message() const {
    return _text->text();
}

} // namespace quirewell
