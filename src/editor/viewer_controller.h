#pragma once

#include <QObject>

#include <functional>
#include <optional>

namespace quirewell {

// Lets the editor steer the PDF viewer, which connects to the requests and keeps the current
// page up to date. One controller lives as long as the editor; each viewer the viewport makes
// attaches to it.
class ViewerController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A place in the document as a PDF destination gives it: the 1-based page, the height on
    // it in PDF units from the page's foot, and the zoom as a PDF gives it (1 is 100%).
    struct Place {
        int page = 0;
        double top = 0;
        std::optional<double> zoom;
    };

    // The 1-based page the viewer regards as current; 0 while no viewer has shown a page.
    int currentPage() const { return _currentPage; }
    void setCurrentPage(int page) { _currentPage = page; }

    // Where the top edge of the view is now, and at what zoom; none without a viewer.
    std::optional<Place> currentView() const { return _view ? _view() : std::nullopt; }
    void setViewSource(std::function<std::optional<Place>()> view) { _view = std::move(view); }
    // Where the selected text starts: its page and the top of its first line; none without a
    // selection.
    const std::optional<Place>& selectionPlace() const { return _selectionPlace; }
    void setSelectionPlace(std::optional<Place> place) { _selectionPlace = std::move(place); }

    void jumpToPage(int page) { emit jumpToPageRequested(page); }
    // The page with the height at the top of the view, at the zoom when one is given.
    void jumpToPlace(const Place& place) {
        emit jumpToPlaceRequested(place.page, place.top, place.zoom.value_or(0));
    }
    // The viewer removes its selection and then reports an empty one.
    void clearSelection() { emit clearSelectionRequested(); }

signals:
    void jumpToPageRequested(int page);
    // A zoom of 0 keeps the viewer's.
    void jumpToPlaceRequested(int page, double top, double zoom);
    void clearSelectionRequested();

private:
    int _currentPage = 0;
    std::function<std::optional<Place>()> _view;
    std::optional<Place> _selectionPlace;
};

} // namespace quirewell
