/*
 * Builds the bar across the top of the window and keeps its labels in step with what the program
 * shows. Clicks only call the callbacks given to the constructor; the toggles do not flip
 * themselves. Their look changes when the owner calls setChangesToggle() or setViewportToggle()
 * with the new state.
 */
#include "ui/top_bar.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quirewell {

namespace {

// One line, cut with an ellipsis when it does not fit.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // With no minimum width of its own, a long name cannot force the bar, and the window with it,
    // to stay wide.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Only the painted text is cut. text() keeps the whole name, which documentName() returns.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        p.drawText(contentsRect(), int(alignment()),
                   fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
    }
};

} // namespace

TopBar::TopBar(std::function<void()> onToggleChanges, std::function<void()> onToggleViewport,
               std::function<void(FileMenuChoice)> onFileMenu, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("topBar"));
    // A plain QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 16, 10);
    row->setSpacing(8);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Quirewell"));
    title->setObjectName(QStringLiteral("appTitle"));
    _documentName = new ElidedLabel;
    _documentName->setObjectName(QStringLiteral("documentName"));
    titles->addWidget(title);
    titles->addWidget(_documentName);
    // The stretch gives the titles the spare width, which pushes the buttons to the right end.
    row->addLayout(titles, 1);

    _changesToggle = new QPushButton;
    _changesToggle->setObjectName(QStringLiteral("textButton"));
    _changesToggle->setAutoDefault(false);
    _changesToggle->setFocusPolicy(Qt::StrongFocus);
    connect(_changesToggle, &QPushButton::clicked, this,
            [onToggleChanges = std::move(onToggleChanges)] { onToggleChanges(); });

    _viewportToggle = new QToolButton;
    _viewportToggle->setObjectName(QStringLiteral("iconButton"));
    _viewportToggle->setIconSize(QSize(22, 22));
    _viewportToggle->setFocusPolicy(Qt::StrongFocus);
    connect(_viewportToggle, &QToolButton::clicked, this,
            [onToggleViewport = std::move(onToggleViewport)] { onToggleViewport(); });
    _files = new FileMenuButton(std::move(onFileMenu));
    row->addWidget(_changesToggle);
    row->addWidget(_viewportToggle);
    row->addWidget(_files);
    // These need the widgets to exist, so they come last. They give both toggles their first text
    // and icon.
    setChangesToggle(false, false);
    setViewportToggle(false, false);
    setDocumentName(QString());
}

void TopBar::setDocumentName(const QString& name) {
    _documentName->setText(name);
    _documentName->setToolTip(name);
    _documentName->setAccessibleName(name);
}

QString TopBar::documentName() const {
    return _documentName->text();
}

void TopBar::setChangesToggle(bool enabled, bool showChanges) {
    _changesToggle->setEnabled(enabled);
    // The text and icon are made again only when the state changes. The null test lets the first
    // call through: the constructor passes false, which already equals _changesIconShown.
    if (_changesToggle->icon().isNull() || _changesIconShown != showChanges) {
        _changesIconShown = showChanges;
        const QString text = showChanges ? tr("Hide changes") : tr("Show changes");
        _changesToggle->setText(text);
        _changesToggle->setAccessibleName(text);
        _changesToggle->setIcon(Icons::icon(showChanges ? Icons::Kind::eyeOff : Icons::Kind::eye,
                                            Theme::scheme().primary));
    }
}

void TopBar::setViewportToggle(bool enabled, bool showViewport) {
    _viewportToggle->setEnabled(enabled);
    const QString tip = showViewport ? tr("Hide PDF viewport") : tr("Show PDF viewport");
    _viewportToggle->setToolTip(tip);
    _viewportToggle->setAccessibleName(tip);
    // The same test as for the changes toggle, but here it guards the icon alone; the tooltip and
    // accessible name are set on each call.
    if (_viewportToggle->icon().isNull() || _shownIcon != showViewport) {
        _shownIcon = showViewport;
        // A page, not the eye of the changes toggle beside it.
        _viewportToggle->setIcon(Icons::icon(
            showViewport ? Icons::Kind::pageOff : Icons::Kind::page, Theme::scheme().primary));
    }
}

} // namespace quirewell
