#include "ui/viewer/pdf_viewer.h"

#include "editor/viewer_controller.h"

namespace quirewell {

PdfViewer::PdfViewer(QWidget* parent) : QAbstractScrollArea(parent) {}
PdfViewer::~PdfViewer() = default;
void PdfViewer::open(const QByteArray&) {}
void PdfViewer::setController(ViewerController*) {}
int PdfViewer::pageCount() const {
    return 0;
}
int PdfViewer::currentPage() const {
    return 0;
}
void PdfViewer::jumpToPage(int) {}
void PdfViewer::clearSelection() {}
QString PdfViewer::selectedText() const {
    return {};
}
double PdfViewer::zoom() const {
    return 1;
}
void PdfViewer::setZoom(double, QPointF) {}
QPointF PdfViewer::viewportPoint(int, QPointF) const {
    return {};
}
QRectF PdfViewer::pageRect(int) const {
    return {};
}
qint64 PdfViewer::cachedBytes() const {
    return 0;
}

} // namespace quirewell
