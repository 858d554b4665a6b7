/*
 * Shows a loaded PDF inside a white rounded card and keeps the card in step with the inputs handed
 * to it. setInputs is the way in: it makes, keeps or drops the viewer by comparing document bytes,
 * then refreshes the header. What the viewer reports comes back through signals and leaves through
 * the Actions callbacks. An event filter on the viewer and its page area renews the rounded mask
 * on a resize and reports right presses.
 */
#include "ui/viewer/pdf_viewport_panel.h"

#include "editor/viewer_controller.h"
#include "ui/viewer/pdf_viewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quirewell {

namespace {

constexpr int radius = 8;

// Compares addresses, not contents, so it costs the same for a large file; an equal document in
// another buffer counts as new and is opened again.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // The editor hands over the same shared bytes until another document is loaded.
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

PdfViewportPanel::PdfViewportPanel(Actions actions, QWidget* parent)
    : QFrame(parent), _actions(std::move(actions)) {
    setAccessibleName(tr("PDF viewport"));
    auto* column = new QVBoxLayout(this);
    // Inside the card's 1 px border, which the content must not cover.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    _header = new QWidget;
    auto* header = new QHBoxLayout(_header);
    header->setContentsMargins(12, 10, 12, 8);
    auto* title = new QLabel(tr("PDF viewport"));
    title->setObjectName(QStringLiteral("viewportTitle"));
    // The title gives way first where the panel is narrow: the button and the page matter more.
    title->setMinimumWidth(0);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _page = new QLabel;
    _page->setObjectName(QStringLiteral("viewportPage"));
    _setTarget = new QPushButton(tr("Set target to this view"));
    _setTarget->setObjectName(QStringLiteral("textButton"));
    _setTarget->setAutoDefault(false);
    _setTarget->setToolTip(tr("The selected item opens the page where the view's top edge is, "
                              "at this zoom (Ctrl+T)"));
    // The callbacks are called without a check, and an empty std::function throws when called, so
    // the owner has to fill in Actions.
    connect(_setTarget, &QPushButton::clicked, this, [this] { _actions.onSetTarget(); });
    header->addWidget(title, 1);
    header->addWidget(_setTarget);
    header->addSpacing(8);
    header->addWidget(_page);
    column->addWidget(_header);

    _divider = new QFrame;
    _divider->setObjectName(QStringLiteral("divider"));
    _divider->setFixedHeight(1);
    column->addWidget(_divider);

    _empty = new QLabel(tr("Load a PDF to show the viewport."));
    _empty->setObjectName(QStringLiteral("cardHint"));
    _empty->setAlignment(Qt::AlignCenter);
    column->addWidget(_empty, 1);
}

PdfViewer* PdfViewportPanel::viewer() const {
    return _viewer;
}

QString PdfViewportPanel::pageText() const {
    return _page->text();
}

// isVisibleTo leaves the panel's own visibility out of it, so the answer is right before the
// window is shown.
QString PdfViewportPanel::emptyText() const {
    return _empty->isVisibleTo(this) ? _empty->text() : QString();
}

void PdfViewportPanel::setInputs(const Inputs& inputs) {
    if (!inputs.documentBytes) {
        // The viewer exists only while the document is shown; showing it again opens it anew.
        _dropViewer();
    } else if (!_viewer || !sameBytes(*inputs.documentBytes, _shownBytes)) {
        _makeViewer(*inputs.documentBytes, inputs.viewerController, inputs.password);
    }
    const bool shown = inputs.documentBytes.has_value();
    _header->setVisible(shown);
    _divider->setVisible(shown);
    _empty->setVisible(!shown);
    const QString printed = PageLabels::shownBeside(inputs.pageLabels, inputs.currentPage);
    const QString number = QString::number(inputs.currentPage);
    const QString count = QString::number(inputs.pageCount);
    // With page 3 of 10 printed as i this reads Page 3 (i) of 10. The texts go in with one arg
    // call, so a %1 inside a printed label is not replaced in turn.
    const QString page = printed.isEmpty() ? tr("Page %1 of %2").arg(number, count)
                                           : tr("Page %1 (%2) of %3").arg(number, printed, count);
    if (_page->text() != page) {
        _page->setText(page);
    }
    _setTarget->setEnabled(inputs.itemSelected);
}

// The plain pointers go first, so that events sent while the viewer is being deleted match neither
// branch of eventFilter. Without a viewer the delete does nothing.
void PdfViewportPanel::_dropViewer() {
    _viewerWidget = nullptr;
    _viewerArea = nullptr;
    delete _viewer;
    _shownBytes = QByteArray();
}

void PdfViewportPanel::_makeViewer(const QByteArray& bytes, ViewerController* controller,
                                   const QString& password) {
    _dropViewer();
    // Holding the shared bytes keeps their buffer alive, so no other document can turn up at the
    // same address and pass for this one in sameBytes.
    _shownBytes = bytes;
    _viewer = new PdfViewer;
    _viewerWidget = _viewer;
    _viewerArea = _viewer->viewport();
    static_cast<QVBoxLayout*>(layout())->addWidget(_viewer, 1);
    _viewerArea->installEventFilter(this);
    _viewerWidget->installEventFilter(this);
    // Connected before open, so that a page change or failure reported while opening already
    // reaches the callbacks.
    connect(_viewer, &PdfViewer::currentPageChanged, this,
            [this](int page) { _actions.onShownPageChanged(page); });
    connect(_viewer, &PdfViewer::selectionChanged, this,
            [this](const QString& text) { _actions.onSelectedTextChanged(text); });
    connect(_viewer, &PdfViewer::loadFailed, this,
            [this](const QString& error, const QString& description) {
                _actions.onViewerError(error + QStringLiteral(": ") + description);
            });
    _viewer->setController(controller);
    _viewer->open(bytes, password);
    _clipViewer();
}

// The top corners stay square, as the header lies above them. For a 400 by 600 viewer the right
// edge runs down to (400, 593) and curves to (393, 600) around the corner point.
void PdfViewportPanel::_clipViewer() {
    // The pages end in the card's rounded bottom corners.
    QPainterPath shape;
    const QRectF r(0, 0, _viewerWidget->width(), _viewerWidget->height());
    shape.moveTo(r.topLeft());
    shape.lineTo(r.topRight());
    // Within the border, whose inner edge rounds a pixel tighter than the card.
    const double inner = radius - 1;
    shape.lineTo(r.right(), r.bottom() - inner);
    shape.quadTo(r.bottomRight(), QPointF(r.right() - inner, r.bottom()));
    shape.lineTo(r.left() + inner, r.bottom());
    shape.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - inner));
    shape.closeSubpath();
    _viewerWidget->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

bool PdfViewportPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _viewerWidget && event->type() == QEvent::Resize) {
        _clipViewer();
    } else if (watched == _viewerArea && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            // At the press, not the release; the viewer still gets the event.
            _actions.onSelectionMenu(_viewerArea->mapTo(window(), press->position().toPoint()));
        }
    }
    return QFrame::eventFilter(watched, event);
}

void PdfViewportPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(0xFFDEDED8), 1));
    p.setBrush(Qt::white);
    // Half a pixel in, the 1 px pen covers whole pixels at the edge and is not cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace quirewell
