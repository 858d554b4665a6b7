// Text selection by mouse drag.
#include "ui/viewer/pdf_viewer.h"

#include "editor/viewer_controller.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPdfSelection>

#include <algorithm>
#include <cmath>

namespace quirewell {

namespace {

// The point moved onto the nearest of the rectangles, and which one that is: the document's
// hit test finds characters only near the point, so a drag that runs past the end of a line or
// into a margin would otherwise select nothing. Nearest is nearest in height first, so that the
// end of a short line beats the next line's.
std::pair<qsizetype, QPointF> snapToText(QPointF point, const QList<QRectF>& rects) {
    qsizetype nearest = -1;
    std::pair<double, double> best;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRectF& r = rects[i];
        const std::pair<double, double> distance{
            std::max({r.top() - point.y(), 0.0, point.y() - r.bottom()}),
            std::max({r.left() - point.x(), 0.0, point.x() - r.right()})};
        if (nearest < 0 || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    if (nearest < 0) {
        return {-1, point};
    }
    const QRectF inner = rects[nearest].adjusted(0.01, 0.01, -0.01, -0.01);
    return {nearest,
            {std::clamp(point.x(), inner.left(), std::max(inner.left(), inner.right())),
             std::clamp(point.y(), inner.top(), std::max(inner.top(), inner.bottom()))}};
}

} // namespace

void PdfViewer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // The secondary button opens the menu for the selected text, so the selection stays.
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    Press press{event->position().toPoint(), _pageAt(event->position()), {}, false};
    if (press.page >= 0) {
        press.start = _pagePoint(press.page, event->position());
    }
    _press = press;
}

void PdfViewer::mouseMoveEvent(QMouseEvent* event) {
    if (!_press) {
        const Qt::CursorShape shape =
            _pageAt(event->position()) >= 0 ? Qt::IBeamCursor : Qt::ArrowCursor;
        if (viewport()->cursor().shape() != shape) {
            viewport()->setCursor(shape);
        }
        return;
    }
    if (!_press->dragged && (event->position().toPoint() - _press->at).manhattanLength() <
                                QApplication::startDragDistance()) {
        return;
    }
    _press->dragged = true;
    if (_press->page >= 0) {
        _select(event->position());
    }
}

void PdfViewer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_press) {
        event->ignore();
        return;
    }
    const bool click = !_press->dragged;
    _press.reset();
    if (click && (_selectionPage >= 0 || !_selectedText.isEmpty())) {
        clearSelection();
    }
}

void PdfViewer::_select(QPointF at) {
    const int page = _press->page;
    const QSizeF& points = _pagePoints[std::size_t(page)];
    // The selection stays on the page the drag started on.
    QPointF end = _pagePoint(page, at);
    end = {std::clamp(end.x(), 0.0, points.width()), std::clamp(end.y(), 0.0, points.height())};
    auto known = _textRects.find(page);
    if (known == _textRects.end()) {
        // Qt PDF loses the page it loaded when asked for all the text of a page without any, so
        // it is asked only once text turns up near the drag.
        if (!_textNear(page, end) && !_textNear(page, _press->start)) {
            _setSelection(-1, {}, {});
            return;
        }
        QList<QRectF> rects;
        for (const QPolygonF& polygon : _document->getAllText(page).bounds()) {
            rects.push_back(polygon.boundingRect());
        }
        known = _textRects.insert(page, rects);
    }
    auto [startRect, start] = snapToText(_press->start, *known);
    auto [endRect, stop] = snapToText(end, *known);
    if (startRect < 0) {
        _setSelection(-1, {}, {});
        return;
    }
    // In reading order, so that the character under the later point is taken whole.
    if (endRect < startRect || (endRect == startRect && stop.x() < start.x())) {
        std::swap(start, stop);
    }
    const QPdfSelection selection = _document->getSelection(page, start, stop);
    if (selection.isValid() && !selection.text().isEmpty()) {
        _setSelection(page, selection.bounds(), selection.text());
    } else {
        _setSelection(-1, {}, {});
    }
}

bool PdfViewer::_textNear(int page, QPointF point) const {
    // The hit test reaches a few points around each character: a selection from the point to
    // one a little way off finds text unless both miss or land on one character.
    for (const double dx : {30.0, -30.0}) {
        const QPdfSelection probe = _document->getSelection(page, point, point + QPointF(dx, 0));
        if (probe.isValid() && !probe.text().isEmpty()) {
            return true;
        }
    }
    return false;
}

void PdfViewer::_setSelection(int page, QList<QPolygonF> bounds, const QString& text) {
    if (page != _selectionPage || bounds != _selectionBounds) {
        viewport()->update();
    }
    _selectionPage = page;
    _selectionBounds = std::move(bounds);
    if (_controller) {
        // The top of the first line, as a PDF measures it: up from the page's foot.
        std::optional<ViewerController::Place> place;
        if (page >= 0 && !_selectionBounds.isEmpty()) {
            double top = _selectionBounds.front().boundingRect().top();
            for (const QPolygonF& polygon : _selectionBounds) {
                top = std::min(top, polygon.boundingRect().top());
            }
            place = ViewerController::Place{
                page + 1, std::round(_pagePoints[std::size_t(page)].height() - top), std::nullopt};
        }
        _controller->setSelectionPlace(place);
    }
    if (text != _selectedText) {
        _selectedText = text;
        emit selectionChanged(text);
    }
}

} // namespace quirewell
