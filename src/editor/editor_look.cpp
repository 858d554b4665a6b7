// How items look in a PDF reader and where they land: style, open groups, targets, and the
// document's own setting of showing the outline when it opens.
#include "editor/outline_editor_page.h"

#include "model/outline_walk.h"
#include "model/page_number.h"

#include <cmath>

namespace quirewell {

// The values are in the order of the fields of `Look`. Together with `_setLook` this defines what
// counts as an item's look: a field added to one belongs in the other too.
OutlineEditorPage::Look OutlineEditorPage::_lookOf(const OutlineItem& item) {
    return {item.page, item.target, item.style, item.closed};
}

// Writes all four fields, so a look meant to change one thing has to start from `_lookOf`, or the
// rest would be overwritten.
void OutlineEditorPage::_setLook(OutlineItem& item, const Look& look) {
    item.page = look.page;
    item.target = look.target;
    item.style = look.style;
    item.closed = look.closed;
}

// The other setters of style go through here. They alter a copy of the style and leave the item
// alone, so the change reaches it by way of `_changeLooks`.
void OutlineEditorPage::setItemStyle(const OutlineItemPtr& item, const OutlineStyle& style) {
    if (!item) {
        return;
    }
    Look look = _lookOf(*item);
    look.style = style;
    _changeLooks(tr("change style"), {{item, look}});
}

void OutlineEditorPage::toggleBold(const OutlineItemPtr& item) {
    if (item) {
        OutlineStyle style = item->style;
        style.bold = !style.bold;
        setItemStyle(item, style);
    }
}

void OutlineEditorPage::toggleItalic(const OutlineItemPtr& item) {
    if (item) {
        OutlineStyle style = item->style;
        style.italic = !style.italic;
        setItemStyle(item, style);
    }
}

void OutlineEditorPage::setItemColor(const OutlineItemPtr& item,
                                     std::optional<std::uint32_t> color) {
    if (item) {
        OutlineStyle style = item->style;
        style.color = color;
        setItemStyle(item, style);
    }
}

// An item without children has no group to open or close, so it is left as it is.
void OutlineEditorPage::setOpenInPdf(const OutlineItemPtr& item, bool open) {
    if (!item || item->children.empty()) {
        return;
    }
    Look look = _lookOf(*item);
    look.closed = !open;
    _changeLooks(open ? tr("open in the PDF") : tr("close in the PDF"), {{item, look}});
}

// Top-level items have depth 1. With level 2, groups at depths 1 and 2 open and those from depth 3
// on close; with level 0 all of them close. Items without children are passed over.
void OutlineEditorPage::openInPdfUpToLevel(int level) {
    std::vector<std::pair<OutlineItemPtr, Look>> looks;
    // A stack rather than recursion: outlines may be deep.
    std::vector<std::pair<const OutlineList*, int>> lists{{&_outline, 1}};
    while (!lists.empty()) {
        // The pair is copied out, since `pop_back` destroys the element in the vector.
        const auto [list, depth] = lists.back();
        lists.pop_back();
        for (const OutlineItemPtr& item : *list) {
            if (item->children.empty()) {
                continue;
            }
            Look look = _lookOf(*item);
            look.closed = depth > level;
            looks.emplace_back(item, look);
            lists.emplace_back(&item->children, depth + 1);
        }
    }
    // All looks go in one call, after the walk, so no item changes while the walk still holds
    // pointers to its lists.
    _changeLooks(tr("open in the PDF up to level %1").arg(level), std::move(looks));
}

// A target of none is a valid value and leaves the item with its page alone. The page is taken as
// given; `setTargetToView` clamps its own before calling.
void OutlineEditorPage::setItemTarget(const OutlineItemPtr& item, int page,
                                      std::optional<OutlineTarget> target) {
    if (!item) {
        return;
    }
    Look look = _lookOf(*item);
    look.page = page;
    look.target = std::move(target);
    _changeLooks(tr("change target"), {{item, look}});
}

bool OutlineEditorPage::setTargetToView() {
    // The selection alone is not enough: the item must also still be in the outline.
    if (!_selectedItem || !containsItem(_outline, _selectedItem)) {
        _showSnack(tr("Select an item to set its target"));
        return false;
    }
    // With the pages hidden there is no view to take a target from, and a page below 1 is treated
    // the same way.
    const std::optional<ViewerController::Place> view =
        _showViewport ? _viewerController->currentView() : std::nullopt;
    if (!view || view->page < 1) {
        _showSnack(tr("Show the pages to set a target from the view"));
        return false;
    }
    setItemTarget(_selectedItem, PageNumber::clamp(view->page, _pageCount),
                  OutlineTarget::position(std::nullopt, view->top, view->zoom));
    // The zoom is a factor, shown as a whole percentage: 1.25 reads as 125%. A view without a zoom
    // gets the shorter message.
    _showSnack(view->zoom ? tr("Target set: page %1 from this view, at %2% zoom")
                                .arg(view->page)
                                .arg(std::round(*view->zoom * 100))
                          : tr("Target set: page %1 from this view").arg(view->page));
    return true;
}

} // namespace quirewell
