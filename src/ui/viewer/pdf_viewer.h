#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QPointer>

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

    explicit PdfViewer(QWidget* parent = nullptr);
    ~PdfViewer() override;

    // Opens the document from the bytes; a failure is reported through loadFailed.
    void open(const QByteArray& bytes);
    // Takes the controller's requests and keeps its current page up to date.
    void setController(ViewerController* controller);

    int pageCount() const;
    // The 1-based page that fills most of the view; 0 without a document.
    int currentPage() const;
    // Scrolls so that the 1-based page starts at the top of the view.
    void jumpToPage(int page);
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

signals:
    void currentPageChanged(int page);
    // The selected text, or an empty text when the selection was cleared.
    void selectionChanged(const QString& text);
    void loadFailed(const QString& error, const QString& description);
    // A page's rendering was drawn on screen for the first time since it was rendered.
    void pageShown(int page);
};

} // namespace quirewell
