// The pages' rendering: which pages to render, the requests in flight, the cache, painting.
#include "ui/viewer/pdf_viewer.h"

#include "ui/theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace quirewell {

namespace {

// The renderer cannot take a request back, so it gets only this many at a time: a fast scroll
// then never leaves the page in view waiting behind pages long gone.
constexpr std::size_t maxInFlight = 2;
// Pages rendered ahead of the view, below and above it.
constexpr int prefetchBelow = 2;
constexpr int prefetchAbove = 1;
// A larger rendering is made smaller and drawn scaled up, so that the pages in view fit in the
// cache together even at the highest zoom.
constexpr double maxImageBytes = PdfViewer::cacheLimitBytes / 5.0;
constexpr QRgb pageBorder = 0xFFD6D6D0;
constexpr QRgb placeholderText = 0xFFC8C8C2;
constexpr int highlightAlpha = 77; // 30 %

} // namespace

QSize PdfViewer::_renderSize(int page) const {
    const QSizeF pixels = QSizeF(_pageRects[std::size_t(page)].size()) * devicePixelRatioF();
    const double bytes = pixels.width() * pixels.height() * 4;
    if (bytes <= maxImageBytes) {
        return {std::max(1, int(std::lround(pixels.width()))),
                std::max(1, int(std::lround(pixels.height())))};
    }
    const QSizeF smaller = pixels * std::sqrt(maxImageBytes / bytes);
    return {std::max(1, int(smaller.width())), std::max(1, int(smaller.height()))};
}

std::vector<int> PdfViewer::_wantedPages() const {
    std::vector<int> visible = _visiblePages();
    if (visible.empty()) {
        return visible;
    }
    // What fills most of the view comes first.
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const auto shown = [&](int page) {
        const QRect& rect = _pageRects[std::size_t(page)];
        return std::min(bottom, rect.top() + rect.height()) - std::max(top, rect.top());
    };
    const int first = visible.front();
    const int last = visible.back();
    std::stable_sort(visible.begin(), visible.end(),
                     [&](int a, int b) { return shown(a) > shown(b); });
    for (int k = 1; k <= std::max(prefetchBelow, prefetchAbove); ++k) {
        if (k <= prefetchBelow && last + k < pageCount()) {
            visible.push_back(last + k);
        }
        if (k <= prefetchAbove && first - k >= 0) {
            visible.push_back(first - k);
        }
    }
    // No more than the cache holds, or the wanted pages would push each other out.
    qint64 bytes = 0;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        bytes += PageImageCache::bytesOf(_renderSize(visible[i]));
        if (bytes > cacheLimitBytes) {
            visible.resize(std::max<std::size_t>(i, 1));
            break;
        }
    }
    return visible;
}

void PdfViewer::_requestRenders() {
    if (!_renderer || _pageRects.empty()) {
        return;
    }
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    for (const int page : _wantedPages()) {
        if (_inFlight.size() >= maxInFlight) {
            break;
        }
        const QSize size = _renderSize(page);
        if (const PageImageCache::Entry* entry = _cache.find(page);
            entry != nullptr && entry->size == size) {
            continue;
        }
        if (std::any_of(_inFlight.begin(), _inFlight.end(),
                        [&](const Request& r) { return r.page == page && r.size == size; })) {
            continue;
        }
        if (const quint64 id = _renderer->requestPage(page, size, options); id != 0) {
            _inFlight.push_back({id, page, size});
        }
    }
}

void PdfViewer::_pageRendered(int page, QSize size, const QImage& image, quint64 id) {
    const auto request = std::find_if(_inFlight.begin(), _inFlight.end(),
                                      [id](const Request& r) { return r.id == id; });
    if (request == _inFlight.end()) {
        return;
    }
    _inFlight.erase(request);
    if (page >= 0 && page < int(_pageRects.size())) {
        const bool current = size == _renderSize(page);
        const PageImageCache::Entry* old = _cache.find(page);
        // One for an old size still beats a blank page until the right one comes.
        if (current || old == nullptr || old->image.isNull()) {
            QImage opaque;
            if (!image.isNull()) {
                // Pages come with a transparent ground; opaque images draw fastest.
                opaque = QImage(image.size(), QImage::Format_RGB32);
                opaque.fill(Qt::white);
                QPainter painter(&opaque);
                painter.drawImage(0, 0, image);
            }
            const std::vector<int> wanted = _wantedPages();
            _cache.insert(page, std::move(opaque), size, current, [&wanted](int other) {
                return std::find(wanted.begin(), wanted.end(), other) != wanted.end();
            });
            const QRect shown = _pageRects[std::size_t(page)].translated(_origin());
            if (shown.intersects(viewport()->rect())) {
                viewport()->update(shown);
            }
        }
    }
    _requestRenders();
}

void PdfViewer::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), QColor::fromRgb(background));
    const QPoint origin = _origin();
    QColor highlight = Theme::scheme().primary;
    highlight.setAlpha(highlightAlpha);
    std::vector<int> shown;
    for (const int page : _visiblePages()) {
        const QRect rect = _pageRects[std::size_t(page)].translated(origin);
        if (!rect.adjusted(-2, -2, 2, 4).intersects(event->rect())) {
            continue;
        }
        // A thin border and a soft shadow below lift the page off the background.
        painter.fillRect(rect.adjusted(-1, 1, 1, 3), QColor(0, 0, 0, 16));
        painter.fillRect(rect.adjusted(-1, -1, 1, 1), QColor::fromRgb(pageBorder));
        painter.fillRect(rect, Qt::white);
        PageImageCache::Entry* entry = _cache.find(page);
        if (entry != nullptr && !entry->image.isNull()) {
            _cache.touch(page);
            const QSizeF exact = QSizeF(rect.size()) * devicePixelRatioF();
            painter.setRenderHint(QPainter::SmoothPixmapTransform,
                                  entry->image.size() != exact.toSize());
            painter.drawImage(QRectF(rect), entry->image);
            if (entry->fresh) {
                entry->fresh = false;
                shown.push_back(page + 1);
            }
        } else {
            QFont font = painter.font();
            font.setPixelSize(std::clamp(rect.width() / 12, 10, 72));
            painter.setFont(font);
            painter.setPen(QColor::fromRgb(placeholderText));
            painter.drawText(rect, Qt::AlignCenter, QString::number(page + 1));
        }
        if (page == _selectionPage) {
            const QSizeF& points = _pagePoints[std::size_t(page)];
            const double sx = rect.width() / points.width();
            const double sy = rect.height() / points.height();
            painter.setPen(Qt::NoPen);
            painter.setBrush(highlight);
            for (const QPolygonF& polygon : _selectionBounds) {
                QPolygonF mapped;
                for (const QPointF& p : polygon) {
                    mapped << QPointF(rect.topLeft()) + QPointF(p.x() * sx, p.y() * sy);
                }
                painter.drawPolygon(mapped);
            }
        }
    }
    if (hasFocus()) {
        painter.setPen(QPen(Theme::scheme().primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
    }
    painter.end();
    for (const int page : shown) {
        emit pageShown(page);
    }
}

} // namespace quirewell
