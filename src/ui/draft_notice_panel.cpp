#include "ui/draft_notice_panel.h"

#include "model/draft_change_set.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace quirewell {

DraftNoticePanel::DraftNoticePanel(std::function<void()> onDismiss, std::function<void()> onDiscard,
                                   QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("draftNotice"));
    setAccessibleName(tr("Recovered draft"));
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

    // Given their parent by the layout, after the text: screen readers read children in order.
    _discard = new QPushButton(tr("Discard draft"));
    _discard->setObjectName(QStringLiteral("textButton"));
    _discard->setToolTip(tr("Open the file as it is saved and remove the draft"));
    connect(_discard, &QPushButton::clicked, this,
            [onDiscard = std::move(onDiscard)] { onDiscard(); });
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
    row->addWidget(_discard, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addWidget(_dismiss, 0, Qt::AlignVCenter);
}

void DraftNoticePanel::setChanges(const DraftChangeSet& changes, bool pageLabelsChanged) {
    QString summary = changes.summary();
    if (pageLabelsChanged) {
        summary = changes.total() > 0 ? summary + tr(", page numbers changed")
                                      : tr("Page numbers changed");
    }
    const QString text = tr("Recovered draft loaded. ") + summary;
    if (_text->text() != text) {
        _text->setText(text);
        _text->setAccessibleName(text);
    }
}

QString DraftNoticePanel::text() const {
    return _text->text();
}

} // namespace quirewell
