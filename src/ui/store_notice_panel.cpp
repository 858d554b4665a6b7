#include "ui/store_notice_panel.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace quirewell {

StoreNoticePanel::StoreNoticePanel(std::function<void()> onDetails, std::function<void()> onDismiss,
                                   QWidget* parent)
    : QFrame(parent) {
    // Drawn as the recovered-draft notice is: both speak of recovery files.
    setObjectName(QStringLiteral("draftNotice"));
    setAccessibleName(tr("Files set aside"));
    const QColor content = Theme::scheme().primary;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(0);

    auto* icon = new QLabel;
    icon->setPixmap(Icons::icon(Icons::Kind::history, content).pixmap(22, 22));
    _text = new QLabel;
    _text->setObjectName(QStringLiteral("draftNoticeText"));
    _text->setWordWrap(true);
    _text->setTextFormat(Qt::PlainText);
    _text->setMinimumWidth(0);
    _text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    _details = new QPushButton(tr("Details"));
    _details->setObjectName(QStringLiteral("textButton"));
    _details->setToolTip(tr("Each file, why, and where it is now"));
    connect(_details, &QPushButton::clicked, this,
            [onDetails = std::move(onDetails)] { onDetails(); });
    _dismiss = new QToolButton;
    _dismiss->setObjectName(QStringLiteral("iconButton"));
    _dismiss->setIcon(Icons::icon(Icons::Kind::close, content));
    _dismiss->setToolTip(tr("Dismiss"));
    _dismiss->setAccessibleName(tr("Dismiss"));
    connect(_dismiss, &QToolButton::clicked, this,
            [onDismiss = std::move(onDismiss)] { onDismiss(); });

    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addWidget(_text, 1, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addWidget(_details, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addWidget(_dismiss, 0, Qt::AlignVCenter);
}

void StoreNoticePanel::setText(const QString& text) {
    if (_text->text() != text) {
        _text->setText(text);
        _text->setAccessibleName(text);
    }
}

QString StoreNoticePanel::text() const {
    return _text->text();
}

} // namespace quirewell
