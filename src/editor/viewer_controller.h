#pragma once

#include <QObject>

namespace quirewell {

// Lets the editor steer the PDF viewer, which connects to the requests and keeps the current
// page up to date. One controller lives as long as the editor; each viewer the viewport makes
// attaches to it.
class ViewerController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The 1-based page the viewer regards as current; 0 while no viewer has shown a page.
    int currentPage() const { return _currentPage; }
    void setCurrentPage(int page) { _currentPage = page; }

    void jumpToPage(int page) { emit jumpToPageRequested(page); }
    // The viewer removes its selection and then reports an empty one.
    void clearSelection() { emit clearSelectionRequested(); }

signals:
    void jumpToPageRequested(int page);
    void clearSelectionRequested();

private:
    int _currentPage = 0;
};

} // namespace quirewell
