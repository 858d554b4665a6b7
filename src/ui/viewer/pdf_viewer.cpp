/*
 * Shows a PDF held in memory as one column of pages that scrolls and zooms. open() loads it and
 * keeps each page's size in points; _layoutPages() turns those into pixel rectangles in content
 * coordinates. _relayout() sets the scroll ranges and returns the view to _anchor, the place at
 * its top. Scrolling runs the other way: scrollContentsBy() takes a new anchor from the bars. Both
 * then update the current page and ask for renderings. Callers count pages from 1, while the
 * vectors, the cache and the anchor count from 0.
 */
#include "ui/viewer/pdf_viewer.h"

#include "editor/viewer_controller.h"
#include "model/page_number.h"
#include "model/pdf_header.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QKeyEvent>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quirewell {

namespace {

// Pixels that one press of an arrow key scrolls.
constexpr int lineStep = 40;

QString describe(QPdfDocument::Error error) {
    switch (error) {
    case QPdfDocument::Error::InvalidFileFormat:
        return PdfViewer::tr("the file is not a PDF or is damaged");
    case QPdfDocument::Error::IncorrectPassword:
        return PdfViewer::tr("the document needs a password");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return PdfViewer::tr("the document uses a security scheme that is not supported");
    case QPdfDocument::Error::DataNotYetAvailable:
        return PdfViewer::tr("the document is incomplete");
    case QPdfDocument::Error::FileNotFound:
        return PdfViewer::tr("the document could not be read");
    case QPdfDocument::Error::None:
        // The reader took the file but found no page to show.
        return PdfViewer::tr("the document has no pages");
    // Handled by the return after the switch. With no default case, a compiler can point out an
    // enum value that the switch misses.
    case QPdfDocument::Error::Unknown:
        break;
    }
    return PdfViewer::tr("the PDF reader could not read the document");
}

} // namespace

PdfViewer::PdfViewer(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("PDF pages"));
    // Qt no longer clears the area before a paint, so painting has to cover all of it, the space
    // around the pages included.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(lineStep);
    horizontalScrollBar()->setSingleStep(lineStep);
}

PdfViewer::~PdfViewer() {
    // False keeps selectionChanged from being emitted by a viewer that is being destroyed.
    _closeDocument(false);
}

void PdfViewer::open(const QByteArray& bytes, const QString& password) {
    // The old document goes first, so a failed load leaves an empty viewer and not the earlier
    // pages.
    _closeDocument(true);
    // Like the reader, which looks for the header in the first kilobyte; a document that fails
    // to load leaves some of the reader's memory behind, so it is better not started at all.
    if (!PdfHeader::foundIn(bytes)) {
        _documentFailed(QPdfDocument::Error::InvalidFileFormat);
        return;
    }
    _buffer = std::make_unique<QBuffer>();
    // The data has to be set before the buffer is opened, as QBuffer refuses new data while open.
    // The document reads from this buffer, which therefore has to outlive it.
    _buffer->setData(bytes);
    _buffer->open(QIODevice::ReadOnly);
    _document = std::make_unique<QPdfDocument>();
    _document->setPassword(password);
    // From memory the document loads inside load(), passing through Loading on its way to Ready
    // or Error. Acting on the status it ends in keeps our own signals, and whatever their
    // receivers do, out of the document's loading.
    _document->load(_buffer.get());
    if (_document->status() == QPdfDocument::Status::Ready && _document->pageCount() > 0) {
        _documentLoaded();
    } else {
        _documentFailed(_document->error());
    }
}

void PdfViewer::_documentLoaded() {
    const int count = _document->pageCount();
    _pagePoints.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const QSizeF size = _document->pagePointSize(i);
        // A page without a usable size would lead to a division by zero when the layout scales it
        // or a point is converted, so it is given 612 by 792 points.
        _pagePoints.push_back(size.width() > 0 && size.height() > 0 ? size : QSizeF(612, 792));
    }
    _renderer = std::make_unique<QPdfPageRenderer>();
    _renderer->setRenderMode(QPdfPageRenderer::RenderMode::MultiThreaded);
    _renderer->setDocument(_document.get());
    connect(_renderer.get(), &QPdfPageRenderer::pageRendered, this,
            [this](int page, QSize size, const QImage& image, QPdfDocumentRenderOptions,
                   quint64 id) { _pageRendered(page, size, image, id); });
    // Comes last because the layout ends by asking for renderings, and by then the renderer has
    // its document and its connection.
    _relayout();
}

void PdfViewer::_documentFailed(QPdfDocument::Error error) {
    // The error was passed by value, so it outlives the document closed here.
    _closeDocument(false);
    _relayout();
    if (_controller) {
        // With no pages, _updateCurrentPage() returns early, so the controller is told directly
        // that there is no current page.
        _controller->setCurrentPage(0);
    }
    viewport()->update();
    // Emitted last, when the viewer is already empty and settled, so a receiver may open another
    // document from its handler.
    emit loadFailed(tr("Could not open the document"), describe(error));
}

void PdfViewer::_closeDocument(bool notify) {
    if (_renderer) {
        // Disconnected before anything is emptied, so that a late rendering cannot arrive for a
        // document that is gone.
        _renderer->disconnect(this);
        // Waits for a rendering under way; then ends the render thread here, as the renderer's
        // destructor stops it but never frees it.
        _renderer->setDocument(nullptr);
        _renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
        _renderer.reset();
    }
    _inFlight.clear();
    _cache.clear();
    // The document goes before the buffer it reads from.
    _document.reset();
    _buffer.reset();
    _pagePoints.clear();
    _pageRects.clear();
    _contentSize = {};
    _zoom = 1;
    _anchor = {};
    // 0 matches no page number, so the next document's first layout reports its page even when
    // that is page 1 again.
    _currentPage = 0;
    _press.reset();
    _textRects.clear();
    // Read before the fields are cleared. The signal goes out at the end, when a receiver finds
    // the viewer already reset.
    const bool hadSelection = _selectionPage >= 0 || !_selectedText.isEmpty();
    _selectionPage = -1;
    _selectionBounds.clear();
    _selectedText.clear();
    if (notify && hadSelection) {
        emit selectionChanged(QString());
    }
}

void PdfViewer::setController(ViewerController* controller) {
    if (_controller) {
        disconnect(_controller, nullptr, this, nullptr);
    }
    _controller = controller;
    if (controller) {
        connect(controller, &ViewerController::jumpToPageRequested, this, &PdfViewer::jumpToPage);
        connect(controller, &ViewerController::jumpToPlaceRequested, this, &PdfViewer::jumpToPlace);
        connect(controller, &ViewerController::clearSelectionRequested, this,
                &PdfViewer::clearSelection);
        // A new controller learns the present page at once, as currentPageChanged only follows a
        // change.
        controller->setCurrentPage(_currentPage);
        // The controller may outlive the viewer, so the callback holds a QPointer and answers with
        // nothing once the viewer is gone.
        controller->setViewSource(
            [viewer = QPointer<PdfViewer>(this)]() -> std::optional<ViewerController::Place> {
                const std::optional<Place> place = viewer ? viewer->topOfView() : std::nullopt;
                if (!place) {
                    return std::nullopt;
                }
                return ViewerController::Place{place->page, place->top, place->pdfZoom};
            });
    }
}

int PdfViewer::pageCount() const {
    return int(_pagePoints.size());
}

int PdfViewer::currentPage() const {
    return _currentPage;
}

void PdfViewer::jumpToPage(int page) {
    if (_pagePoints.empty()) {
        return;
    }
    // The number is brought into the document's range before it becomes an index. With fraction
    // and beyond at 0, the page's top edge goes to the top of the view.
    _anchor.page = PageNumber::clamp(page, pageCount()) - 1;
    _anchor.fraction = 0;
    _anchor.beyond = 0;
    // _applyAnchor() scrolls with _layingOut set, which makes scrollContentsBy() stop after its
    // repaint. The two calls below do the rest of its work.
    _applyAnchor();
    _updateCurrentPage();
    _requestRenders();
}

// `top` is measured in points from the page's bottom edge, as PDF destinations are: 594 on a page
// 792 high gives a fraction of 0.25. A pdfZoom of 0 or less keeps the present zoom.
void PdfViewer::jumpToPlace(int page, double top, double pdfZoom) {
    if (_pagePoints.empty()) {
        return;
    }
    const int index = PageNumber::clamp(page, pageCount()) - 1;
    const QSizeF& points = _pagePoints[std::size_t(index)];
    if (pdfZoom > 0 && !_pageRects.empty() && points.width() > 0) {
        // The viewer's zoom is relative to fitting the width; a PDF's is to the page's size.
        const double perPoint = double(_pageRects[std::size_t(index)].width()) / points.width();
        // Pixels wanted per point. At 96 dpi a pdfZoom of 1.5 wants 2; if a page 612 points wide
        // now takes 918 pixels, it has 1.5, so the viewer's zoom grows by a third.
        const double wanted = pdfZoom * logicalDpiX() / 72.0;
        setZoom(_zoom * wanted / perPoint, QPointF(viewport()->width() / 2.0, 0));
    }
    // Set after the zoom, because setZoom() stores an anchor of its own.
    _anchor.page = index;
    _anchor.fraction = points.height() > 0 ? std::clamp(1 - top / points.height(), 0.0, 1.0) : 0.0;
    _anchor.beyond = 0;
    _applyAnchor();
    _updateCurrentPage();
    _requestRenders();
}

// The reverse of jumpToPlace(), in the same units. Empty when no pages are laid out.
std::optional<PdfViewer::Place> PdfViewer::topOfView() const {
    if (_pageRects.empty()) {
        return std::nullopt;
    }
    const Anchor anchor = _anchorFromScroll();
    const QSizeF& points = _pagePoints[std::size_t(anchor.page)];
    const QRect& rect = _pageRects[std::size_t(anchor.page)];
    Place place;
    place.page = anchor.page + 1;
    // Whole points: a finer place is no place a reader shows apart.
    place.top = std::round(points.height() * (1 - anchor.fraction));
    // Rounded to hundredths: 918 pixels for 612 points at 96 dpi is 1.125, which becomes 1.13.
    place.pdfZoom =
        points.width() > 0
            ? std::round(rect.width() / points.width() * 72.0 / logicalDpiX() * 100) / 100
            : 1;
    return place;
}

void PdfViewer::clearSelection() {
    if (_selectionPage >= 0) {
        viewport()->update();
    }
    _selectionPage = -1;
    _selectionBounds.clear();
    _selectedText.clear();
    // Emitted even when nothing was selected, unlike in _closeDocument().
    emit selectionChanged(QString());
}

QString PdfViewer::selectedText() const {
    return _selectedText;
}

double PdfViewer::zoom() const {
    return _zoom;
}

// `anchor` is the point of the viewport that keeps its content while the scale changes, such as
// the mouse pointer. The zoom is clamped first, so a step beyond either limit ends at the test
// below without a new layout.
void PdfViewer::setZoom(double zoom, QPointF anchor) {
    zoom = std::clamp(zoom, minZoom, maxZoom);
    if (qFuzzyCompare(zoom, _zoom)) {
        return;
    }
    if (_pageRects.empty()) {
        _zoom = zoom;
        _relayout();
        return;
    }
    // The spot as a place on a page (or in the gap after it), which the new layout moves.
    const QPointF content = anchor - QPointF(_origin());
    // Finds the first page that starts below the spot; the one before it holds the spot or has it
    // in the gap that follows. A spot above the first page counts as that page's.
    const auto after = std::upper_bound(_pageRects.begin(), _pageRects.end(), content.y(),
                                        [](double y, const QRect& r) { return y < r.top(); });
    const std::size_t page =
        after == _pageRects.begin() ? 0 : std::size_t(after - 1 - _pageRects.begin());
    const QRect before = _pageRects[page];
    // Shares of the page's size, below 0 or above 1 when the spot lies outside it. A spot 150
    // pixels down a page 600 high is at 0.25, and goes to 225 when the page grows to 900.
    const QPointF within((content.x() - before.left()) / before.width(),
                         (content.y() - before.top()) / before.height());
    _zoom = zoom;
    // The callback runs once the new scroll ranges are set. Any earlier, the bars would clamp the
    // values to the old ranges.
    _relayout([&] {
        const QRect now = _pageRects[page];
        const QPointF moved(now.left() + within.x() * now.width(),
                            now.top() + within.y() * now.height());
        const int spare = std::max(0, viewport()->width() - _contentSize.width()) / 2;
        // Solves the sum in _origin() for the bar: content position plus spare room minus bar
        // value has to equal the anchor's x.
        horizontalScrollBar()->setValue(int(std::lround(moved.x() + spare - anchor.x())));
        verticalScrollBar()->setValue(int(std::lround(moved.y() - anchor.y())));
        // Read back from the bars, which may have stopped at an end of their range.
        // scrollContentsBy() does not do this during a layout.
        _anchor = _anchorFromScroll();
    });
}

// `pagePoint` is in points from the page's top left corner with y downwards, unlike the `top` of
// jumpToPlace(). A page that is not laid out gives a null point.
QPointF PdfViewer::viewportPoint(int page, QPointF pagePoint) const {
    if (page < 1 || page > int(_pageRects.size())) {
        return {};
    }
    const QRect& rect = _pageRects[std::size_t(page - 1)];
    const QSizeF& points = _pagePoints[std::size_t(page - 1)];
    return QPointF(_origin() + rect.topLeft()) +
           QPointF(pagePoint.x() * rect.width() / points.width(),
                   pagePoint.y() * rect.height() / points.height());
}

QRectF PdfViewer::pageRect(int page) const {
    if (page < 1 || page > int(_pageRects.size())) {
        return {};
    }
    return QRectF(_pageRects[std::size_t(page - 1)].translated(_origin()));
}

qint64 PdfViewer::cachedBytes() const {
    return _cache.bytes();
}

bool PdfViewer::isPageRendered(int page) const {
    if (page < 1 || page > int(_pageRects.size())) {
        return false;
    }
    const PageImageCache::Entry* entry = _cache.find(page - 1);
    // An image left from another zoom does not count, nor does the null image that marks a failed
    // rendering.
    return entry != nullptr && !entry->image.isNull() && entry->size == _renderSize(page - 1);
}

// Layout ---------------------------------------------------------------------------------------

void PdfViewer::resizeEvent(QResizeEvent*) {
    // No place is given, so the layout returns to _anchor and the same spot stays at the top at
    // the new width.
    _relayout();
}

void PdfViewer::_relayout(const std::function<void()>& place) {
    // Setting a bar's range can show or hide it, which resizes the viewport and leads back here;
    // the flag stops that inner call.
    if (_layingOut) {
        return;
    }
    const QScopedValueRollback guard(_layingOut, true);
    // Fitting the width depends on whether the vertical bar takes room, and the bars on the
    // layout; decided here in a few passes, as the bars only ever get added.
    const QSize room = maximumViewportSize();
    const int barWidth = verticalScrollBar()->sizeHint().width();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    bool vertical = false;
    bool horizontal = false;
    QSize view;
    // Starting without bars, at most two can be added, so the third pass lays out with the final
    // choice. If the pages are too tall, the second pass fits them to a width less the vertical
    // bar.
    for (int pass = 0; pass < 3; ++pass) {
        view = {room.width() - (vertical ? barWidth : 0),
                room.height() - (horizontal ? barHeight : 0)};
        _layoutPages(view.width());
        const bool v = vertical || _contentSize.height() > view.height();
        const bool h = horizontal || _contentSize.width() > view.width();
        if (v == vertical && h == horizontal) {
            break;
        }
        vertical = v;
        horizontal = h;
    }
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    // The last value puts the content's end at the view's bottom: 2000 pixels of content in a view
    // of 600 give 0 to 1400.
    verticalScrollBar()->setRange(0, std::max(0, _contentSize.height() - view.height()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    horizontalScrollBar()->setRange(0, std::max(0, _contentSize.width() - view.width()));
    if (place) {
        place();
    } else {
        _applyAnchor();
    }
    _updateCurrentPage();
    _requestRenders();
    viewport()->update();
}

void PdfViewer::_layoutPages(int width) {
    _pageRects.clear();
    // With no width to fill there are no rectangles even though a document is open, which is why
    // other methods test _pageRects before they use it.
    if (_pagePoints.empty() || width <= 0) {
        _contentSize = {};
        return;
    }
    double widest = 0;
    // At zoom 1 the widest page fills the width between the margins. If 918 pixels are free for
    // 612 points, the scale is 1.5, and a page of 306 points takes 459 pixels.
    for (const QSizeF& size : _pagePoints) {
        widest = std::max(widest, size.width());
    }
    // One scale for all pages, so that pages of one size show the same.
    const double scale = _zoom * std::max(1, width - 2 * margin) / widest;
    _pageRects.reserve(_pagePoints.size());
    int y = margin;
    int pagesWidth = 0;
    for (const QSizeF& size : _pagePoints) {
        // At least one pixel each way, as later code divides by the size of these rectangles.
        const QSize pixels(std::max(1, int(std::lround(size.width() * scale))),
                           std::max(1, int(std::lround(size.height() * scale))));
        // The left edge has to wait for the content's width, known only after this loop; the loop
        // below centres the pages.
        _pageRects.emplace_back(QPoint(0, y), pixels);
        y += pixels.height() + pageGap;
        pagesWidth = std::max(pagesWidth, pixels.width());
    }
    const int contentWidth = std::max(width, pagesWidth + 2 * margin);
    for (QRect& rect : _pageRects) {
        rect.moveLeft((contentWidth - rect.width()) / 2);
    }
    // y has already moved one gap past the last page, so that gap is taken off and the bottom
    // margin put in its place.
    _contentSize = {contentWidth, y - pageGap + margin};
}

void PdfViewer::_applyAnchor() {
    if (_pageRects.empty()) {
        return;
    }
    // Keeps scrollContentsBy() from replacing _anchor with the rounded or clamped position, which
    // would let the view drift over repeated layouts.
    const QScopedValueRollback guard(_layingOut, true);
    const QRect& rect =
        _pageRects[std::size_t(PageNumber::clamp(_anchor.page + 1, pageCount()) - 1)];
    // A page at 1000 that is 800 high, with a fraction of 0.25 and nothing beyond, puts the bar at
    // 1200.
    verticalScrollBar()->setValue(
        int(std::lround(rect.top() + _anchor.fraction * rect.height() + _anchor.beyond)));
    QScrollBar* across = horizontalScrollBar();
    // `across` is the middle of the view as a share of the content's width. At 0.5, with 1000
    // pixels of content and a view of 600, the bar goes to 500 - 300 = 200.
    across->setValue(
        int(std::lround(_anchor.across * _contentSize.width() - across->pageStep() / 2.0)));
}

PdfViewer::Anchor PdfViewer::_anchorFromScroll() const {
    if (_pageRects.empty()) {
        return _anchor;
    }
    const int top = verticalScrollBar()->value();
    const auto after = std::upper_bound(_pageRects.begin(), _pageRects.end(), top,
                                        [](int y, const QRect& r) { return y < r.top(); });
    Anchor anchor;
    anchor.page = after == _pageRects.begin() ? 0 : int(after - 1 - _pageRects.begin());
    const QRect& rect = _pageRects[std::size_t(anchor.page)];
    // What the clamp cuts off goes into `beyond` as pixels. With a page at 1000 that is 800 high
    // and the bar at 1810, the fraction is 1 and `beyond` is 10.
    anchor.fraction = std::clamp(double(top - rect.top()) / rect.height(), 0.0, 1.0);
    // Margins and gaps keep their size at any zoom.
    anchor.beyond = top - (rect.top() + anchor.fraction * rect.height());
    const QScrollBar* across = horizontalScrollBar();
    anchor.across = (across->value() + across->pageStep() / 2.0) / _contentSize.width();
    return anchor;
}

// Where the content's top left corner lies in the viewport: add it to go from content to viewport
// coordinates, subtract it to come back.
QPoint PdfViewer::_origin() const {
    // Pages laid out for a narrower view (room kept for a bar that then was not needed) stay
    // centred.
    const int spare = std::max(0, viewport()->width() - _contentSize.width()) / 2;
    return {spare - horizontalScrollBar()->value(), -verticalScrollBar()->value()};
}

// Gives an index from 0, or -1 for a spot in a margin or a gap. The binary search relies on the
// pages being ordered from top to bottom, as _layoutPages() places them.
int PdfViewer::_pageAt(QPointF at) const {
    const QPointF content = at - QPointF(_origin());
    const auto it = std::partition_point(_pageRects.begin(), _pageRects.end(), [&](const QRect& r) {
        return r.top() + r.height() <= content.y();
    });
    if (it == _pageRects.end() || !QRectF(*it).contains(content)) {
        return -1;
    }
    return int(it - _pageRects.begin());
}

// The reverse of viewportPoint(), except that `page` counts from 0 and is not checked. A spot
// outside the page gives a point outside it too.
QPointF PdfViewer::_pagePoint(int page, QPointF at) const {
    const QRect& rect = _pageRects[std::size_t(page)];
    const QSizeF& points = _pagePoints[std::size_t(page)];
    const QPointF within = at - QPointF(_origin() + rect.topLeft());
    return {within.x() * points.width() / rect.width(),
            within.y() * points.height() / rect.height()};
}

std::vector<int> PdfViewer::_visiblePages() const {
    std::vector<int> pages;
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    auto it = std::partition_point(_pageRects.begin(), _pageRects.end(),
                                   [&](const QRect& r) { return r.top() + r.height() <= top; });
    // A page that ends exactly at the top edge or starts exactly at the bottom one is not counted.
    for (; it != _pageRects.end() && it->top() < bottom; ++it) {
        pages.push_back(int(it - _pageRects.begin()));
    }
    return pages;
}

// The current page is the one with the most pixels of height in view; on a tie the upper one wins,
// as a later page has to show more. In a view from 1000 to 1600, a page ending at 1200 shows 200
// and the next, from 1210 to beyond the view, shows 390 and is chosen. If no page shows, the
// anchor's page is taken.
void PdfViewer::_updateCurrentPage() {
    if (_pagePoints.empty()) {
        return;
    }
    int page = _anchor.page;
    int most = 0;
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    for (const int visible : _visiblePages()) {
        const QRect& rect = _pageRects[std::size_t(visible)];
        const int shown = std::min(bottom, rect.top() + rect.height()) - std::max(top, rect.top());
        if (shown > most) {
            most = shown;
            page = visible;
        }
    }
    if (page + 1 == _currentPage) {
        return;
    }
    // Stored before anyone is told, so a receiver that asks for currentPage() gets the new one.
    _currentPage = page + 1;
    if (_controller) {
        _controller->setCurrentPage(_currentPage);
    }
    emit currentPageChanged(_currentPage);
}

void PdfViewer::scrollContentsBy(int, int) {
    viewport()->update();
    // A layout moves the view in steps; it settles the anchor and the page itself.
    if (_layingOut) {
        return;
    }
    // Reached only by scrolling outside a layout, so the new position becomes the place that later
    // layouts return to.
    _anchor = _anchorFromScroll();
    _updateCurrentPage();
    _requestRenders();
}

// Keys and wheel -------------------------------------------------------------------------------

void PdfViewer::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // A wheel notch is 120 units. Finer devices send less at a time: 60 gives half a notch,
        // and two of those multiply to one full zoom step.
        const double notches = event->angleDelta().y() / 120.0;
        if (notches != 0 && !_pagePoints.empty()) {
            setZoom(_zoom * std::pow(zoomStep, notches), event->position());
        }
        // Accepted even when nothing was zoomed, so the event does not go on to a parent widget.
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// Both event() and keyPressEvent() ask this, so the keys claimed from shortcuts are the ones
// handled. The result may lie outside the zoom limits, which setZoom() applies.
std::optional<double> PdfViewer::_zoomFor(const QKeyEvent* event) const {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        return std::nullopt;
    }
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key, so Ctrl with that key zooms in without
    // Shift.
    case Qt::Key_Equal:
        return _zoom * zoomStep;
    case Qt::Key_Minus:
        return _zoom / zoomStep;
    case Qt::Key_0:
        return 1.0;
    default:
        return std::nullopt;
    }
}

bool PdfViewer::event(QEvent* event) {
    // Copying and zooming go to the viewer while it has the focus, before any shortcut of the
    // window with the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt send the key as an ordinary press, which keyPressEvent()
        // handles. With no text selected, the copy keys are not claimed and a shortcut of the
        // window can have them.
        if ((key->matches(QKeySequence::Copy) && !_selectedText.isEmpty()) || _zoomFor(key)) {
            event->accept();
            return true;
        }
    }
    // The focus frame is drawn on the pages' area, which a change of focus leaves alone.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        viewport()->update();
    }
    return QAbstractScrollArea::event(event);
}

void PdfViewer::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        if (!_selectedText.isEmpty()) {
            QGuiApplication::clipboard()->setText(_selectedText);
        }
        return;
    }
    if (const std::optional<double> zoom = _zoomFor(event)) {
        // A key has no position, so the middle of the view stays still, where the wheel uses the
        // pointer's place.
        setZoom(*zoom, QRectF(viewport()->rect()).center());
        return;
    }
    QScrollBar* down = verticalScrollBar();
    QScrollBar* across = horizontalScrollBar();
    switch (event->key()) {
    case Qt::Key_PageDown:
        // The bar clamps the value to its range, so none of these moves needs a check at the ends.
        down->setValue(down->value() + viewport()->height());
        return;
    case Qt::Key_PageUp:
        down->setValue(down->value() - viewport()->height());
        return;
    case Qt::Key_Home:
        down->setValue(down->minimum());
        return;
    case Qt::Key_End:
        down->setValue(down->maximum());
        return;
    case Qt::Key_Down:
        down->setValue(down->value() + down->singleStep());
        return;
    case Qt::Key_Up:
        down->setValue(down->value() - down->singleStep());
        return;
    case Qt::Key_Right:
        across->setValue(across->value() + across->singleStep());
        return;
    case Qt::Key_Left:
        across->setValue(across->value() - across->singleStep());
        return;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace quirewell
