// Operations on the edited outline and the view state that goes with it.
#include "editor/editor_host.h"
#include "editor/outline_editor_page.h"

#include "model/outline_walk.h"
#include "model/page_number.h"

#include <algorithm>
#include <exception>

namespace quirewell {

// Choosing the item that is already selected clears the selection.
void OutlineEditorPage::selectOutlineItem(const OutlineItemPtr& item) {
    _selectedItem = _selectedItem == item ? nullptr : item;
    repaint();
}

// erase gives the number of items taken out: 0 means the item was closed, so it is opened instead.
void OutlineEditorPage::toggleExpanded(const OutlineItemPtr& item) {
    if (!_expandedItems.erase(item)) {
        _expandedItems.insert(item);
    }
    repaint();
}

// The old title is copied before the assignment because the history step needs it. Setting the
// same title again adds no step.
void OutlineEditorPage::updateTitle(const OutlineItemPtr& item, const QString& title) {
    const QString before = item->title;
    item->title = title;
    if (before != title) {
        _recordField(true, item, before, item->page);
    }
    // Hands over this item alone and lets the repaint keep the shape of the rows. Edits that add,
    // move or remove rows go through markDirty, which refreshes the changes as a whole.
    markItemsDirty({item});
}

void OutlineEditorPage::updatePage(const OutlineItemPtr& item, std::optional<int> page) {
    const std::optional<int> before = item->page;
    // Kept as typed: the row says which page a save writes for one outside the document.
    item->page = page;
    if (before != item->page) {
        _recordField(false, item, item->title, before);
    }
    markItemsDirty({item});
}

// Gate for the edits that name an item by its list and index: null when the index is past the end
// or the item has left the outline. The check looks up the item, not the list, so callers must
// pass the outline's own list and not a copy of it.
OutlineList* OutlineEditorPage::_editableList(const OutlineList& siblings, std::size_t index) {
    if (index >= siblings.size() || !containsItem(_outline, siblings[index])) {
        return nullptr;
    }
    // The list belongs to the edited outline: the outline itself or an item's children.
    return const_cast<OutlineList*>(&siblings);
}

void OutlineEditorPage::removeItem(const OutlineList& siblings, std::size_t index) {
    OutlineList* list = _editableList(siblings, index);
    if (list == nullptr) {
        return;
    }
    // Copied before the erase: afterwards the same index stands for the next sibling, or for
    // nothing.
    const OutlineItemPtr removed = (*list)[index];
    // The place can only be found while the item is still in the outline, and the history step
    // needs it.
    const std::optional<Place> from = _placeOf(removed);
    const OutlineItemPtr selectedBefore = _selectedItem;
    list->erase(list->begin() + std::ptrdiff_t(index));
    // Removing an item takes its whole subtree along, so a selection anywhere below it is cleared
    // too. The history step gets the selection as it was before.
    if (_selectedItem &&
        (_selectedItem == removed || containsItem(removed->children, _selectedItem))) {
        _selectedItem.reset();
    }
    _recordMove(tr("remove"), removed, from, std::nullopt, selectedBefore);
    markDirty();
}

// The child starts with the highest page known under its parent, fitted to the document, or with
// no page when none is known. The parent is expanded so that the new row shows.
void OutlineEditorPage::addChild(const OutlineList& siblings, std::size_t index) {
    if (_editableList(siblings, index) == nullptr) {
        return;
    }
    const OutlineItemPtr parent = siblings[index];
    const std::optional<int> highest = parent->highestKnownPage();
    const OutlineItemPtr child = OutlineItem::create(
        QString(),
        highest ? std::optional<int>(PageNumber::clamp(*highest, _pageCount)) : std::nullopt);
    rowKeyFor(child);
    _expand(parent);
    parent->children.push_back(child);
    // The child has just been appended, so its index is the new size less one.
    _recordMove(tr("add child"), child, std::nullopt, Place{parent, parent->children.size() - 1},
                _selectedItem);
    markDirty();
    _expandPathToItem(child);
    // Not awaited: the task starts at once and returns here at its first wait for a frame, so the
    // edit does not wait for the scrolling.
    auto scrolling = _scrollOutlineItemIntoView(child);
}

void OutlineEditorPage::moveDraggedItem(const DraggedOutlineItem& dragged,
                                        const OutlineItemPtr& target,
                                        OutlineDropPlacement placement) {
    const OutlineItemPtr& item = dragged.item;
    // A drop on the item itself or on one of its descendants is refused: taking the item out would
    // take the target out with it.
    if (!item || !target || target == item || containsItem(item->children, target)) {
        return;
    }
    try {
        const std::optional<Place> from = _placeOf(item);
        if (_removeOutlineItem(_outline, item)) {
            // Looked up after the removal, which may have shifted the target. With A, B, C and A
            // dropped after C, C is now at 1, so A goes in at 2 and the list reads B, C, A.
            const auto location = _findLocation(_outline, target);
            if (placement == OutlineDropPlacement::under && location) {
                _expand(target);
                target->children.push_back(item);
            } else if (location && placement != OutlineDropPlacement::under) {
                OutlineList& list = *location->siblings;
                const std::size_t at =
                    std::min(location->index + (placement == OutlineDropPlacement::after ? 1 : 0),
                             list.size());
                list.insert(list.begin() + std::ptrdiff_t(at), item);
            } else {
                // A target no longer in the outline must not take the item out of it with it.
                _outline.push_back(item);
            }
            // Recorded once the item is back in, so that its new place can be found; the old one
            // was read before the removal.
            _recordMove(tr("move"), item, from, _placeOf(item), _selectedItem);
            _hasUnsavedChanges = true;
            _refreshDraftChanges();
            repaint();
        }
        _scheduleDraftSave();
    } catch (const std::exception& e) {
        showError(QStringLiteral("Could not reorder outline item: ") + QString::fromUtf8(e.what()));
    }
}

// Takes the item out with its children, at whatever depth it stands. Null means it was not found
// and nothing changed.
OutlineItemPtr OutlineEditorPage::_removeOutlineItem(OutlineList& items,
                                                     const OutlineItemPtr& item) {
    const std::optional<SiblingLocation> location = _findLocation(items, item);
    if (!location) {
        return nullptr;
    }
    OutlineList& list = *location->siblings;
    list.erase(list.begin() + std::ptrdiff_t(location->index));
    return item;
}

// Compares pointers, not titles or pages, through all levels. The walk stops at the first match,
// so a later item cannot reset the result.
bool OutlineEditorPage::containsItem(const OutlineList& items, const OutlineItemPtr& item) {
    bool found = false;
    walkOutline(items, [&](const OutlineItemPtr& candidate, const auto&...) {
        found = candidate == item;
        return found ? OutlineWalk::stop : OutlineWalk::into;
    });
    return found;
}

// The result points into the live list: its index holds only until that list changes, so use it
// before any other edit.
std::optional<SiblingLocation> OutlineEditorPage::_findLocation(OutlineList& items,
                                                                const OutlineItemPtr& item) {
    std::optional<SiblingLocation> location;
    walkOutline(items, [&](const OutlineItemPtr& candidate, OutlineList& siblings,
                           std::size_t index, const OutlineItemPtr& parent) {
        if (candidate != item) {
            return OutlineWalk::into;
        }
        location = SiblingLocation{&siblings, index, parent};
        return OutlineWalk::stop;
    });
    return location;
}

// The row key is given before the repaint, and the place is read after the insertion. The page
// matters only when the placement falls back to page order.
void OutlineEditorPage::placeNewItem(const OutlineItemPtr& item, AddItemPlacement placement,
                                     const OutlineItemPtr& target, int page) {
    rowKeyFor(item);
    _placeNewItem(item, placement, target, page);
    _recordMove(tr("add item"), item, std::nullopt, _placeOf(item), _selectedItem);
    markDirty();
}

void OutlineEditorPage::_placeNewItem(const OutlineItemPtr& item, AddItemPlacement placement,
                                      const OutlineItemPtr& target, int page) {
    switch (placement) {
    case AddItemPlacement::bottom:
        _outline.push_back(item);
        return;
    case AddItemPlacement::top:
        _outline.insert(_outline.begin(), item);
        return;
    case AddItemPlacement::before:
    case AddItemPlacement::after:
        if (target) {
            if (const auto location = _findLocation(_outline, target)) {
                OutlineList& list = *location->siblings;
                const std::size_t at =
                    location->index + (placement == AddItemPlacement::after ? 1 : 0);
                list.insert(list.begin() + std::ptrdiff_t(at), item);
                return;
            }
        }
        // No target, or one no longer in the outline: the page decides instead. "Add to outline"
        // in the selection menu comes this way when no item is selected.
        break;
    case AddItemPlacement::under:
        if (target) {
            _expand(target);
            target->children.push_back(item);
            return;
        }
        break;
    }
    _insertItemByPage(item, page);
}

void OutlineEditorPage::_insertItemByPage(const OutlineItemPtr& item, int page) {
    if (!_insertItemBeforeGreaterPage(_outline, item, page)) {
        _outline.push_back(item);
    }
}

// Searches depth first and inserts before the first item with a greater page. With A on 1, its
// children on 3 and 8, and B on 10, page 5 goes before the child on 8, page 9 before B, and page
// 12 finds no place. Equal pages are passed, so a new item follows those on its own page. Items
// without a page are passed too, but their children are searched.
bool OutlineEditorPage::_insertItemBeforeGreaterPage(OutlineList& items, const OutlineItemPtr& item,
                                                     int page) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const OutlineItemPtr& candidate = items[i];
        if (candidate->page && *candidate->page > page) {
            items.insert(items.begin() + std::ptrdiff_t(i), item);
            // Returns at once: the insertion may have moved the list's storage, which leaves
            // candidate dangling.
            return true;
        }
        if (_insertItemBeforeGreaterPage(candidate->children, item, page)) {
            // Runs at each level on the way back, so all the ancestors of the new item end up
            // open.
            _expand(candidate);
            return true;
        }
    }
    return false;
}

QCoro::Task<> OutlineEditorPage::openAddItemDialog(OutlineItemPtr current) {
    if (!_pdfBytes) {
        showError(QStringLiteral("Load a PDF before adding outline items."));
        co_return;
    }
    QPointer<OutlineEditorPage> self(this);
    // An item that has left the outline since is not offered; the selected one takes its place.
    const OutlineItemPtr offered =
        current && containsItem(_outline, current) ? current : _selectedItem;
    const std::optional<AddOutlineItemRequest> request =
        co_await _host.askForNewOutlineItem(_outline, _pageCount, offered);
    // The page may have been destroyed while the dialog was open, and a closed dialog gives no
    // request.
    if (self && request) {
        _addItemFromRequest(*request);
    }
}

void OutlineEditorPage::_addItemFromRequest(const AddOutlineItemRequest& request) {
    const OutlineItemPtr item = OutlineItem::create(request.title, request.page);
    item->target = request.opens;
    rowKeyFor(item);
    // Without a usable target the item goes to the end, whatever its page.
    std::optional<SiblingLocation> location;
    // Only before and after need the target's position among its siblings. A target that is gone
    // leaves location empty, which leads to the end of the outline.
    if (request.target && (request.placement == AddItemPlacement::before ||
                           request.placement == AddItemPlacement::after)) {
        location = _findLocation(_outline, request.target);
    }
    if (request.placement == AddItemPlacement::top) {
        _outline.insert(_outline.begin(), item);
    } else if (request.placement == AddItemPlacement::under && request.target) {
        _expand(request.target);
        request.target->children.push_back(item);
    } else if (location) {
        OutlineList& list = *location->siblings;
        const std::size_t at =
            location->index + (request.placement == AddItemPlacement::after ? 1 : 0);
        list.insert(list.begin() + std::ptrdiff_t(at), item);
    } else {
        _outline.push_back(item);
    }
    _recordMove(tr("add item"), item, std::nullopt, _placeOf(item), _selectedItem);
    markDirty();
    _expandPathToItem(item);
    // The keyboard goes on with the new item, where a screen reader also says what was added.
    _fieldToFocus = {item, false, _fieldToFocus.request + 1};
    repaint();
    auto scrolling = _scrollOutlineItemIntoView(item);
}

// An item keeps its first key however often this is called and wherever it moves; the counter
// advances only when a key is handed out.
RowKey OutlineEditorPage::rowKeyFor(const OutlineItemPtr& item) {
    const auto [entry, added] = _rowKeys.try_emplace(item, _nextRowKey);
    if (added) {
        ++_nextRowKey;
    }
    return entry->second;
}

// Counts the rows above the item. With A open over A1 and A2, then B, B is at 3; with A closed, B
// is at 1 and A1 gives -1, as does an item not in the outline.
int OutlineEditorPage::flatOutlineIndex(const OutlineItemPtr& item) const {
    // Rows are shown for the items of expanded parents only.
    int passed = 0;
    int found = -1;
    walkOutline(_outline, [&](const OutlineItemPtr& candidate, const auto&...) {
        if (candidate == item) {
            found = passed;
            return OutlineWalk::stop;
        }
        ++passed;
        return _expandedItems.contains(candidate) ? OutlineWalk::into : OutlineWalk::past;
    });
    return found;
}

void OutlineEditorPage::_expandPathToItem(const OutlineItemPtr& item) {
    // Opening a path only ever adds to the set, so comparing sizes is enough to see a change.
    const std::size_t before = _expandedItems.size();
    _expandPathToItemIn(_outline, item);
    // Callers have repainted already; a path that was open leaves nothing new to show.
    if (_expandedItems.size() != before) {
        repaint();
    }
}

// Opens the ancestors while returning from the match, but not the item itself. When the item is
// not found, nothing is opened.
bool OutlineEditorPage::_expandPathToItemIn(const OutlineList& items, const OutlineItemPtr& item) {
    for (const auto& candidate : items) {
        if (candidate == item) {
            return true;
        }
        if (_expandPathToItemIn(candidate->children, item)) {
            _expandedItems.insert(candidate);
            return true;
        }
    }
    return false;
}

QCoro::Task<> OutlineEditorPage::_scrollOutlineItemIntoView(OutlineItemPtr item) {
    QPointer<OutlineEditorPage> self(this);
    // Lets the view take up the new rows first. The index is worked out after the wait, as the
    // outline may have changed meanwhile.
    co_await _host.nextFrame();
    if (!self) {
        co_return;
    }
    const int index = flatOutlineIndex(item);
    if (OutlineScrollTarget* list = _outlineScrollController->target(); list && index >= 0) {
        // Rows far away have no view yet: first scroll to where the row should be.
        const double offset = index * list->rowExtent() - 0.4 * list->viewportHeight();
        // Puts the row's top 40% down the viewport: row 50 at 40 a row in a viewport of 500 gives
        // 2000 - 200 = 1800. Row 2 would give -120, which becomes 0.
        list->animateScrollTo(std::clamp(offset, 0.0, list->maxScrollOffset()), 180);
    }
    // Up to eleven tries, with a frame between them, until the list can centre the row. Key and
    // list are looked up anew each time because either may change between frames.
    for (int retries = 10;; --retries) {
        const auto key = _rowKeys.find(item);
        OutlineScrollTarget* list = _outlineScrollController->target();
        if (key != _rowKeys.end() && list && list->centreRow(key->second, 220)) {
            co_return;
        }
        if (retries == 0) {
            co_return;
        }
        co_await _host.nextFrame();
        if (!self) {
            co_return;
        }
    }
}

} // namespace quirewell
