// The PDF viewport: jumping to an item's page, and items made from the text selected there.
#include "editor/editor_host.h"
#include "editor/outline_editor_page.h"
#include "model/page_number.h"

#include <algorithm>

namespace quirewell {

namespace {

// Menu values: the placements as they are, and the entry that opens the second menu.
constexpr int addElsewhereValue = 100;

// Made outside the coroutine: g++ 12 cannot build braced entries inside one.
MenuEntry placementEntry(const QString& text, AddItemPlacement placement) {
    return {text, int(placement)};
}

MenuEntry elsewhereEntry() {
    return {OutlineEditorPage::tr("Add elsewhere\u2026"), addElsewhereValue, true};
}

MenuEntry dividerEntry() {
    return {{}, 0, false, true};
}

} // namespace

void OutlineEditorPage::jumpViewportToOutlineItem(const OutlineItemPtr& item) {
    if (!item->page || !_showViewport || !_pdfBytes) {
        return;
    }
    const int target = PageNumber::clamp(*item->page, _pageCount);
    // Every time, also when the viewer shows that page already: the user may have scrolled.
    // A target with a height goes there, at its zoom when it has one.
    const std::optional<OutlineTarget>& view = item->target;
    if (view && view->top &&
        (view->fit == OutlineTarget::Fit::xyz || view->fit == OutlineTarget::Fit::fitH ||
         view->fit == OutlineTarget::Fit::fitBH || view->fit == OutlineTarget::Fit::fitR)) {
        std::optional<double> zoom;
        if (view->fit == OutlineTarget::Fit::xyz && view->zoom && *view->zoom > 0) {
            zoom = view->zoom;
        }
        _viewerController->jumpToPlace({target, *view->top, zoom});
    } else {
        _viewerController->jumpToPage(target);
    }
    if (target != _viewportPage) {
        _viewportPage = target;
        repaint();
    }
}

void OutlineEditorPage::onPdfTextSelectionChanged(const QString& text) {
    if (OutlineItem::isBlankTitle(text)) {
        _selectedPdfText.reset();
    } else {
        _selectedPdfText = text;
    }
}

QCoro::Task<> OutlineEditorPage::showPdfSelectionMenu(QPoint at) {
    // Taken before any menu opens.
    const QString text = _selectedPdfText ? OutlineItem::trimTitle(*_selectedPdfText) : QString();
    const std::optional<ViewerController::Place> place =
        _selectedPdfText ? _viewerController->selectionPlace() : std::nullopt;
    if (_selectionMenuOpen) {
        co_return;
    }
    QPointer<OutlineEditorPage> self(this);
    _selectionMenuOpen = true;
    const bool itemSelected = _selectedItem != nullptr;
    std::optional<AddItemPlacement> placement;
    try {
        std::vector<MenuEntry> firstEntries;
        firstEntries.push_back(
            placementEntry(itemSelected ? tr("Add after selected") : tr("Add to outline"),
                           AddItemPlacement::after));
        firstEntries.push_back(elsewhereEntry());
        const std::optional<int> first =
            co_await _host.showMenu(at, std::move(firstEntries), MenuLevel::top);
        if (!self) {
            co_return;
        }
        if (first == int(AddItemPlacement::after)) {
            placement = AddItemPlacement::after;
        } else if (first == addElsewhereValue) {
            std::vector<MenuEntry> entries;
            if (itemSelected) {
                entries.push_back(
                    placementEntry(tr("Add under selected"), AddItemPlacement::under));
                entries.push_back(
                    placementEntry(tr("Add before selected"), AddItemPlacement::before));
                entries.push_back(dividerEntry());
            }
            entries.push_back(placementEntry(tr("Add to top"), AddItemPlacement::top));
            entries.push_back(placementEntry(tr("Add to bottom"), AddItemPlacement::bottom));
            const std::optional<int> second = co_await _host.showMenu(
                at + QPoint(120, 0), std::move(entries), MenuLevel::submenu);
            if (!self) {
                co_return;
            }
            if (second) {
                placement = AddItemPlacement(*second);
            }
        }
    } catch (...) {
        if (self) {
            _selectionMenuOpen = false;
        }
        throw;
    }
    _selectionMenuOpen = false;
    if (!placement) {
        co_return;
    }
    // The item lands at the selected text's line, the zoom left to the reader; without a
    // place, on the page shown, read after the menus closed: the user may have scrolled.
    const int page = place ? PageNumber::clamp(place->page, _pageCount)
                           : std::max(_viewerController->currentPage(), 1);
    std::optional<OutlineTarget> target;
    if (place) {
        target = OutlineTarget::position(std::nullopt, place->top, std::nullopt);
    }
    _addItemFromPdfSelection(text, page, *placement, target);
}

void OutlineEditorPage::_addItemFromPdfSelection(const QString& text, int page,
                                                 AddItemPlacement placement,
                                                 std::optional<OutlineTarget> landing) {
    const QString title = OutlineItem::singleLineTitle(text);
    const OutlineItemPtr item = OutlineItem::create(title, page);
    item->target = std::move(landing);
    rowKeyFor(item);
    const OutlineItemPtr target = _selectedItem;
    _placeNewItem(item, placement, target, page);
    _selectedItem = item;
    _recordMove(tr("add item"), item, std::nullopt, _placeOf(item), target);
    repaint();
    _viewerController->clearSelection();
    markDirty();
    _expandPathToItem(item);
    auto scrolling = _scrollOutlineItemIntoView(item);
    _showSnack(title.isEmpty() ? tr("Added empty outline item")
                               : tr("Added outline item from selected text"));
}

} // namespace quirewell
