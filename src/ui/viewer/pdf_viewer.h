#pragma once

#include "ui/viewer/page_image_cache.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPdfDocument>
#include <QPointer>
#include <QPolygonF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBuffer;
class QPdfPageRenderer;

namespace quirewell {

class ViewerController;

// Shows a PDF held in memory: every page one below the other in one vertical scroll, fitted to
// the width, rendered lazily off the interface thread into a bounded cache, with text selection
// by mouse drag. Ctrl+wheel and Ctrl+plus/minus zoom, keeping the spot under the pointer.
class PdfViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The most the rendered pages may take in memory.
    static constexpr qint64 cacheLimitBytes = 160LL * 1024 * 1024;
    static constexpr int margin = 16;
    static constexpr int pageGap = 12;
    static constexpr double minZoom = 0.25;
    static constexpr double maxZoom = 4;
    // One wheel notch or one Ctrl+plus.
    static constexpr double zoomStep = 1.15;
    static constexpr QRgb background = 0xFFEDEDE9;

    explicit PdfViewer(QWidget* parent = nullptr);
    ~PdfViewer() override;

    // Opens the document from the bytes; a failure is reported through loadFailed.
    void open(const QByteArray& bytes, const QString& password = {});
    // Takes the controller's requests and keeps its current page up to date.
    void setController(ViewerController* controller);

    int pageCount() const;
    // The 1-based page that fills most of the view; 0 without a document.
    int currentPage() const;
    // Scrolls so that the 1-based page starts at the top of the view.
    void jumpToPage(int page);
    // Scrolls so that the height on the 1-based page (PDF units from its foot) is at the top of
    // the view, at the PDF zoom when it is above 0.
    void jumpToPlace(int page, double top, double pdfZoom);
    // The page at the top edge of the view, the height there and the PDF zoom the view shows.
    struct Place {
        int page = 0;
        double top = 0;
        double pdfZoom = 1;
    };
    std::optional<Place> topOfView() const;
    // Removes the selection and reports an empty one.
    void clearSelection();
    // The selected text; empty when nothing is selected.
    QString selectedText() const;

    // Relative to fitting the width: 1 fits it.
    double zoom() const;
    // Keeps the spot under `anchor` (viewport coordinates) where it is.
    void setZoom(double zoom, QPointF anchor);

    // Where a point given in the page's own units (points from the page's top left) is shown,
    // in viewport coordinates; and where the 1-based page is drawn.
    QPointF viewportPoint(int page, QPointF pagePoint) const;
    QRectF pageRect(int page) const;
    // What the rendered pages take in memory now.
    qint64 cachedBytes() const;
    // Whether the 1-based page has an image rendered for its current size.
    bool isPageRendered(int page) const;

signals:
    void currentPageChanged(int page);
    // The selected text, or an empty text when the selection was cleared.
    void selectionChanged(const QString& text);
    void loadFailed(const QString& error, const QString& description);
    // A page's rendering was drawn on screen for the first time since it was rendered.
    void pageShown(int page);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Where the view is in the document, kept across changes of size and zoom.
    struct Anchor {
        int page = 0;        // 0-based
        double fraction = 0; // of the page's height, from its top to the view's top
        double beyond = 0;   // pixels of margin or gap beyond that
        double across = 0.5; // the view's centre, as a fraction of the content's width
    };
    struct Request {
        quint64 id;
        int page;
        QSize size;
    };
    struct Press {
        QPoint at;
        int page;      // 0-based; -1 off the pages
        QPointF start; // in the page's points
        bool dragged = false;
    };

    void _closeDocument(bool notify);
    void _documentLoaded();
    void _documentFailed(QPdfDocument::Error error);

    // Lays the pages out for the view's size and zoom, then puts the view at the anchor, or
    // where `place` puts it.
    void _relayout(const std::function<void()>& place = nullptr);
    void _layoutPages(int width);
    void _applyAnchor();
    Anchor _anchorFromScroll() const;
    QPoint _origin() const;
    int _pageAt(QPointF at) const;
    QPointF _pagePoint(int page, QPointF at) const;
    std::vector<int> _visiblePages() const;
    void _updateCurrentPage();

    QSize _renderSize(int page) const;
    std::vector<int> _wantedPages() const;
    void _requestRenders();
    void _pageRendered(int page, QSize size, const QImage& image, quint64 id);

    void _select(QPointF end);
    bool _textNear(int page, QPointF point) const;
    void _setSelection(int page, QList<QPolygonF> bounds, const QString& text);
    // The zoom a key asks for, if it is one of the zoom keys.
    std::optional<double> _zoomFor(const QKeyEvent* event) const;

    std::unique_ptr<QBuffer> _buffer;
    std::unique_ptr<QPdfDocument> _document;
    std::unique_ptr<QPdfPageRenderer> _renderer;
    std::vector<QSizeF> _pagePoints;
    std::vector<QRect> _pageRects; // in the content
    QSize _contentSize;
    double _zoom = 1;
    Anchor _anchor;
    bool _layingOut = false;
    int _currentPage = 0;
    QPointer<ViewerController> _controller;

    PageImageCache _cache{cacheLimitBytes};
    std::vector<Request> _inFlight;

    std::optional<Press> _press;
    // Where each page pressed on has text, in points.
    QHash<int, QList<QRectF>> _textRects;
    int _selectionPage = -1;
    QList<QPolygonF> _selectionBounds;
    QString _selectedText;
};

} // namespace quirewell
