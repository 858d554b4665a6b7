// The undo history of the outline's edits, keyboard editing, find, and expanding everything.
#include "editor/outline_editor_page.h"

#include "model/page_number.h"

#include "editor/editor_host.h"
#include "model/outline_walk.h"

#include <QPointer>
#include <QUndoStack>

#include <utility>

namespace quirewell {

// One edit. It is recorded after the editor made it, so the first redo, which the stack asks
// for on push, has nothing to do. Items keep their identity through undo and redo: the views,
// row keys and change tracking go on seeing the same objects.
class OutlineEditorPage::EditCommand : public QUndoCommand {
public:
    // The value doubles as the merge id. `none` marks an edit that adds, moves or removes one
    // item, described by `from` and `to` instead of by values before and after.
    enum class Field { none, title, page, pageLabels, children, looks, showOutline };

    EditCommand(OutlineEditorPage& owner, const QString& text) : editor(owner) { setText(text); }

    OutlineEditorPage& editor;
    Field field = Field::none;
    OutlineItemPtr item;
    QString titleBefore;
    QString titleAfter;
    std::optional<int> pageBefore;
    std::optional<int> pageAfter;
    PageLabels labelsBefore;
    PageLabels labelsAfter;
    // For looks: each item with its look before and after.
    struct LookChange {
        OutlineItemPtr item;
        Look before;
        Look after;
    };
    std::vector<LookChange> looks;
    bool showOutlineAfter = false;
    // For children: the list under `item` (the outline itself when none), before and after.
    OutlineList childrenBefore;
    OutlineList childrenAfter;
    std::optional<Place> from; // where the item stood before, for an item moved or removed
    std::optional<Place> to;   // where it stands after, for an item moved or added
    OutlineItemPtr selectedBefore;
    OutlineItemPtr selectedAfter;
    std::vector<OutlineItemPtr> expanded; // items the edit expanded
    bool typing = true;                   // keystrokes in the same field still join it
    // Starts true because the edit is already made when the command is built. Undo clears it, so a
    // later redo does real work.
    bool done = true;

    // An id of -1 tells QUndoStack not to try merging, so adds, moves and removals stay separate
    // steps.
    int id() const override { return field == Field::none ? -1 : int(field); }

    // The stack asks the older command to absorb the newer one after a push with an equal id. Only
    // the after values are taken over, so the before values stay those of the first keystroke: "A"
    // to "AB" and then "AB" to "ABC" become one step from "A" to "ABC". The equal id is also what
    // makes the cast valid, as long as the stack holds nothing but EditCommands.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const EditCommand*>(other);
        if (!typing || next->item != item || next->field != field) {
            return false;
        }
        titleAfter = next->titleAfter;
        pageAfter = next->pageAfter;
        selectedAfter = next->selectedAfter;
        return true;
    }

    void redo() override {
        if (done) {
            return;
        }
        done = true;
        apply(true);
    }

    void undo() override {
        done = false;
        apply(false);
    }

private:
    // Puts the after state (forward) or the before state into the editor and leaves two notes for
    // `_afterStep`: the items whose values changed in `_valuesChangedByStep`, and the item to
    // bring into view in `_shownAfterStep`. It marks nothing dirty itself, because the stack has
    // not moved its index yet.
    void apply(bool forward) {
        OutlineEditorPage& e = editor;
        if (field == Field::pageLabels) {
            e._pageLabels = forward ? labelsAfter : labelsBefore;
            // An engaged but empty list says that a value changed which belongs to no item. Left
            // disengaged, it would make `_afterStep` treat the step as a change of structure.
            e._valuesChangedByStep.emplace();
            return;
        }
        if (field == Field::showOutline) {
            e._showOutlineOnOpen = forward ? showOutlineAfter : !showOutlineAfter;
            e._valuesChangedByStep.emplace();
            return;
        }
        if (field == Field::looks) {
            e._valuesChangedByStep.emplace();
            for (const LookChange& change : looks) {
                _setLook(*change.item, forward ? change.after : change.before);
                e._valuesChangedByStep->push_back(change.item);
            }
            // Only a change of a single item has one obvious place to show. With several, the view
            // stays where it is.
            e._shownAfterStep =
                looks.size() == 1 && containsItem(e._outline, item) ? item : nullptr;
            return;
        }
        if (field == Field::children) {
            // Swaps the whole list at once. Both lists hold pointers to the items, so the same
            // objects come back, not copies of them.
            OutlineList& list = e._listOf(item);
            list = forward ? childrenAfter : childrenBefore;
            const OutlineItemPtr& selected = forward ? selectedAfter : selectedBefore;
            // Checked after the list is swapped, because the remembered selection may have been in
            // the list that just went away.
            e._selectedItem = selected && containsItem(e._outline, selected) ? selected : nullptr;
            e._shownAfterStep = e._selectedItem ? e._selectedItem
                                : list.empty()  ? item
                                                : list.front();
            return;
        }
        if (field == Field::title) {
            item->title = forward ? titleAfter : titleBefore;
            e._valuesChangedByStep.emplace(1, item);
        } else if (field == Field::page) {
            item->page = forward ? pageAfter : pageBefore;
            e._valuesChangedByStep.emplace(1, item);
        } else {
            // Undo is the same move with the two places exchanged. An added item has no `from` and
            // a removed one no `to`, so one of the two halves below is then skipped.
            const std::optional<Place>& out = forward ? from : to;
            const std::optional<Place>& in = forward ? to : from;
            if (out) {
                OutlineList& list = e._listOf(out->parent);
                // The recorded index is tried first. If another item stands there, the list is
                // searched, and if the item is not in it, nothing is erased.
                const auto at = out->index < list.size() && list[out->index] == item
                                    ? list.begin() + std::ptrdiff_t(out->index)
                                    : std::find(list.begin(), list.end(), item);
                if (at != list.end()) {
                    list.erase(at);
                }
            }
            if (in) {
                OutlineList& list = e._listOf(in->parent);
                // The index counts positions with the item already taken out, so erasing has to
                // come first. Moving B down in [A, B, C] has `to` at 2: [A, C] becomes [A, C, B].
                // Undo erases at 2 and inserts at 1, which gives [A, B, C] again.
                list.insert(list.begin() + std::ptrdiff_t(std::min(in->index, list.size())), item);
            }
        }
        // `expanded` holds just the items that the edit itself opened, so undo does not close one
        // that was open before.
        for (const auto& expandedItem : expanded) {
            if (forward) {
                e._expandedItems.insert(expandedItem);
            } else {
                e._expandedItems.erase(expandedItem);
            }
        }
        const OutlineItemPtr& selected = forward ? selectedAfter : selectedBefore;
        e._selectedItem = selected && containsItem(e._outline, selected) ? selected : nullptr;
        // Shows what changed: the item, or where it was when it left the outline.
        OutlineItemPtr shown = item;
        if (!containsItem(e._outline, item)) {
            const std::optional<Place>& gone = forward ? from : to;
            shown = gone ? gone->parent : nullptr;
            if (gone) {
                const OutlineList& list = e._listOf(gone->parent);
                if (!list.empty()) {
                    // The neighbour that moved into the gap is shown, or the last one when the gap
                    // was at the end: with index 2 gone from three items, index 1 is shown. An
                    // empty list leaves the parent, which is null at the top level, and then
                    // nothing is brought into view.
                    shown = list[std::min(gone->index, list.size() - 1)];
                }
            }
        }
        e._shownAfterStep = shown;
    }
};

bool OutlineEditorPage::canUndo() const {
    return _history->canUndo();
}

bool OutlineEditorPage::canRedo() const {
    return _history->canRedo();
}

QString OutlineEditorPage::undoText() const {
    return _history->undoText();
}

QString OutlineEditorPage::redoText() const {
    return _history->redoText();
}

// The stack's position, not a count of keystrokes: merged typing counts as one step, and undoing
// lowers the number.
int OutlineEditorPage::undoSteps() const {
    return _history->index();
}

// `finishTyping` comes first, while the command to be undone is still on top. When it is redone
// later, new keystrokes then start a step of their own instead of joining it.
void OutlineEditorPage::undo() {
    if (_history->canUndo()) {
        finishTyping();
        _history->undo();
        _afterStep();
    }
}

void OutlineEditorPage::redo() {
    if (_history->canRedo()) {
        finishTyping();
        _history->redo();
        _afterStep();
    }
}

void OutlineEditorPage::_afterStep() {
    // After the stack moved its index, so that the views read where the history stands.
    ++_historyRevision;
    // Taking the note also empties it, so a later step that leaves none does not show this item
    // again.
    if (const OutlineItemPtr shown = std::exchange(_shownAfterStep, nullptr)) {
        _bringIntoView(shown);
    }
    // A list, even an empty one, means that only values changed. No list means that items were
    // added, moved or removed, and the whole outline is marked.
    if (const auto changed = std::exchange(_valuesChangedByStep, std::nullopt)) {
        markItemsDirty(*changed);
    } else {
        markDirty();
    }
    // Undone back to what the file holds, the document is unchanged again.
    if (_draftChanges.total() < 1 && !pageLabelsChanged() && !showOutlineOnOpenChanged() &&
        _replaceExistingOutlines && !_typePrintedPageNumbers) {
        _hasUnsavedChanges = false;
        repaint();
    }
}

// Closes the newest step, so the next keystroke in the same field begins a new one. Edits that are
// not typing call this before they push.
void OutlineEditorPage::finishTyping() {
    if (_history->index() > 0) {
        // The stack hands out its commands as const, but `typing` has to change in place. The
        // second cast relies on every command in this stack being an EditCommand.
        auto* top = const_cast<QUndoCommand*>(_history->command(_history->index() - 1));
        static_cast<EditCommand*>(top)->typing = false;
    }
}

void OutlineEditorPage::_clearHistory() {
    _history->clear();
    // Items waiting here belong to an edit not yet recorded. Left in place, they would be attached
    // to the first edit of the new history.
    _expandedByEdit.clear();
}

// Returns the list itself, not a copy, so callers edit the outline through it. A null parent
// stands for the top level.
OutlineList& OutlineEditorPage::_listOf(const OutlineItemPtr& parent) {
    return parent ? parent->children : _outline;
}

// Empty when the item is not in the outline, which the callers use as their test for a stale item.
std::optional<OutlineEditorPage::Place> OutlineEditorPage::_placeOf(const OutlineItemPtr& item) {
    const std::optional<SiblingLocation> location = _findLocation(_outline, item);
    return location ? std::optional<Place>(Place{location->parent, location->index}) : std::nullopt;
}

// Notes the item only if it was closed until now. The note is collected by the next command
// recorded, so this must be called before `_recordMove`.
void OutlineEditorPage::_expand(const OutlineItemPtr& item) {
    if (_expandedItems.insert(item).second) {
        _expandedByEdit.push_back(item);
    }
}

// Call this after the outline has changed: the selection at this moment is taken as the one after
// the edit, while the earlier one has to be passed in. `field` stays `none`, which marks the
// command as a move, an add or a removal.
void OutlineEditorPage::_recordMove(const QString& text, const OutlineItemPtr& item,
                                    std::optional<Place> from, std::optional<Place> to,
                                    OutlineItemPtr selectedBefore) {
    auto* command = new EditCommand(*this, text);
    command->item = item;
    command->from = std::move(from);
    command->to = std::move(to);
    command->selectedBefore = std::move(selectedBefore);
    command->selectedAfter = _selectedItem;
    command->expanded = std::move(_expandedByEdit);
    // A moved-from vector is only promised to be valid, not empty, so it is cleared before the
    // next edit collects into it.
    _expandedByEdit.clear();
    // The stack owns the command from here on and may delete it during the push, so it must not be
    // used afterwards.
    _history->push(command);
}

// Expects the item to hold its new value already and the caller to pass the old ones. Both title
// and page are stored, but `field` decides which of them undo and redo write back.
void OutlineEditorPage::_recordField(bool title, const OutlineItemPtr& item,
                                     const QString& titleBefore, std::optional<int> pageBefore) {
    auto* command = new EditCommand(*this, title ? tr("rename") : tr("change page"));
    command->field = title ? EditCommand::Field::title : EditCommand::Field::page;
    command->item = item;
    command->titleBefore = titleBefore;
    command->titleAfter = item->title;
    command->pageBefore = pageBefore;
    command->pageAfter = item->page;
    command->selectedBefore = _selectedItem;
    command->selectedAfter = _selectedItem;
    // If the step on top is still open for typing in the same field of the same item, this command
    // is merged into it and deleted.
    _history->push(command);
}

// Setting equal labels returns early, so it adds no step and leaves a running typing step open.
void OutlineEditorPage::setPageLabels(PageLabels labels) {
    if (!_pdfBytes || labels == _pageLabels) {
        return;
    }
    finishTyping();
    auto* command = new EditCommand(*this, tr("change page numbers"));
    command->field = EditCommand::Field::pageLabels;
    command->typing = false;
    command->labelsBefore = _pageLabels;
    // Copied here because `labels` is moved into the editor a few lines below.
    command->labelsAfter = labels;
    command->selectedBefore = _selectedItem;
    command->selectedAfter = _selectedItem;
    _pageLabels = std::move(labels);
    _history->push(command);
    ++_historyRevision;
    markItemsDirty({});
}

// Applies the looks and records the ones that really change. Items that are null, no longer in the
// outline or already have the look are left out, so a request of five with two such items becomes
// one step of three changes.
void OutlineEditorPage::_changeLooks(const QString& text,
                                     std::vector<std::pair<OutlineItemPtr, Look>> looks) {
    auto* command = new EditCommand(*this, text);
    command->field = EditCommand::Field::looks;
    command->typing = false;
    for (auto& [item, look] : looks) {
        if (!item || !containsItem(_outline, item) || _lookOf(*item) == look) {
            continue;
        }
        command->looks.push_back({item, _lookOf(*item), look});
        _setLook(*item, look);
    }
    if (command->looks.empty()) {
        // The stack never received this command, so it has to be deleted here.
        delete command;
        return;
    }
    // Called only once a change is certain, so a request without effect does not end a typing
    // step.
    finishTyping();
    command->item = command->looks.front().item;
    command->selectedBefore = _selectedItem;
    command->selectedAfter = _selectedItem;
    // Collected before the push, because the command belongs to the stack afterwards.
    std::vector<OutlineItemPtr> changed;
    for (const auto& change : command->looks) {
        changed.push_back(change.item);
    }
    _history->push(command);
    ++_historyRevision;
    markItemsDirty(changed);
}

void OutlineEditorPage::toggleShowOutlineOnOpen() {
    if (!_pdfBytes) {
        return;
    }
    finishTyping();
    auto* command = new EditCommand(*this, tr("show the outline when the PDF opens"));
    command->field = EditCommand::Field::showOutline;
    command->typing = false;
    // Only the new value is stored. Undo gets the old one by negating it, which works because this
    // edit always flips the setting.
    command->showOutlineAfter = !_showOutlineOnOpen;
    command->selectedBefore = _selectedItem;
    command->selectedAfter = _selectedItem;
    _showOutlineOnOpen = !_showOutlineOnOpen;
    _history->push(command);
    ++_historyRevision;
    markItemsDirty({});
}

QCoro::Task<> OutlineEditorPage::editPageLabels() {
    if (!_pdfBytes) {
        co_return;
    }
    // The page may be destroyed while the dialog is open. The guarded pointer then becomes null,
    // and nothing of the page is touched after the wait.
    QPointer<OutlineEditorPage> self(this);
    std::optional<PageLabels> labels = co_await _host.askForPageLabels(_pageLabels, _pageCount);
    if (self && labels) {
        setPageLabels(std::move(*labels));
    }
}

// Adds the items at the end of a list, or in place of the whole outline, as a single step, then
// selects and shows the first of them. The lists before and after are stored whole, so undo needs
// no places: importing [X, Y] into [A, B] stores [A, B] and [A, B, X, Y], or just [X, Y] when
// replacing.
void OutlineEditorPage::importItems(OutlineList items, ImportPlacement placement,
                                    const QString& what) {
    if (!_pdfBytes || items.empty()) {
        return;
    }
    finishTyping();
    // Placing under the selection without a valid selection falls back to the end of the top
    // level. When replacing, the parent is null as well, so the list cleared below is the outline
    // itself.
    const OutlineItemPtr parent = placement == ImportPlacement::under && _selectedItem &&
                                          containsItem(_outline, _selectedItem)
                                      ? _selectedItem
                                      : nullptr;
    auto* command = new EditCommand(*this, what.isEmpty() ? tr("import outline") : what);
    command->field = EditCommand::Field::children;
    command->typing = false;
    command->item = parent;
    OutlineList& list = _listOf(parent);
    command->childrenBefore = list;
    if (placement == ImportPlacement::replace) {
        list.clear();
    }
    for (const OutlineItemPtr& item : items) {
        rowKeyFor(item);
    }
    list.insert(list.end(), items.begin(), items.end());
    command->childrenAfter = list;
    command->selectedBefore = _selectedItem;
    if (parent) {
        _expand(parent);
    }
    _selectedItem = items.front();
    command->selectedAfter = _selectedItem;
    command->expanded = std::move(_expandedByEdit);
    _expandedByEdit.clear();
    _history->push(command);
    ++_historyRevision;
    _bringIntoView(items.front());
    markDirty();
}

// Needs a loaded PDF, since `_pdfBytes` is dereferenced without a test. Both callers return early
// when there is none.
OutlineImportRequest OutlineEditorPage::_importRequest() const {
    OutlineImportRequest request;
    request.pdf = *_pdfBytes;
    request.password = _pdfPassword;
    request.pageCount = _pageCount;
    request.labels = _pageLabels;
    request.hasSelection = _selectedItem && containsItem(_outline, _selectedItem);
    request.selectedTitle = request.hasSelection ? _selectedItem->title : QString();
    request.outlineEmpty = _outline.empty();
    return request;
}

QCoro::Task<> OutlineEditorPage::outlineFromHeadings() {
    if (!_pdfBytes) {
        co_return;
    }
    QPointer<OutlineEditorPage> self(this);
    OutlineImportRequest request = _importRequest();
    // The item under the pointer shows in the viewport, when there is one.
    request.showPlace = [controller = QPointer<ViewerController>(_viewerController),
                         self](int page, double top) {
        if (controller && self && self->showViewport()) {
            controller->jumpToPlace({page, top, std::nullopt});
        }
    };
    // Remembered before the dialog can move the viewport, so that cancelling can return to it.
    const std::optional<ViewerController::Place> before = _viewerController->currentView();
    std::optional<OutlineImport> suggested =
        co_await _host.askForOutlineFromHeadings(std::move(request));
    if (self && !suggested && before && showViewport()) {
        // What the preview showed goes with the dialog.
        _viewerController->jumpToPlace(*before);
    }
    if (self && suggested) {
        importItems(std::move(suggested->items), suggested->placement, tr("outline from headings"));
    }
}

QCoro::Task<> OutlineEditorPage::importOutlineFromText() {
    if (!_pdfBytes) {
        co_return;
    }
    QPointer<OutlineEditorPage> self(this);
    std::optional<OutlineImport> imported = co_await _host.askForOutlineFromText(_importRequest());
    if (self && imported) {
        importItems(std::move(imported->items), imported->placement);
    }
}

// The new item has an empty title and takes over the page of the item beside it. As a child it
// goes last under that item, and as a sibling directly after it, so next to index 1 it gets index
// 2. Returns null when the given item is not in the outline.
OutlineItemPtr OutlineEditorPage::addItemNextTo(const OutlineItemPtr& item, bool asChild) {
    const std::optional<Place> place = _placeOf(item);
    if (!place) {
        return nullptr;
    }
    const OutlineItemPtr selectedBefore = _selectedItem;
    const OutlineItemPtr added = OutlineItem::create(QString(), item->page);
    rowKeyFor(added);
    Place to;
    if (asChild) {
        _expand(item);
        to = {item, item->children.size()};
    } else {
        to = {place->parent, place->index + 1};
    }
    OutlineList& list = _listOf(to.parent);
    list.insert(list.begin() + std::ptrdiff_t(to.index), added);
    _selectedItem = added;
    _recordMove(asChild ? tr("add child") : tr("add item"), added, std::nullopt, to,
                selectedBefore);
    _bringIntoView(added);
    markDirty();
    return added;
}

// `from` must be where the item stands now, since it is erased by index without a search. `to`
// counts positions after that removal, as it does in the recorded command.
void OutlineEditorPage::_moveTo(const OutlineItemPtr& item, const Place& from, const Place& to,
                                const QString& text) {
    const OutlineItemPtr selectedBefore = _selectedItem;
    OutlineList& out = _listOf(from.parent);
    out.erase(out.begin() + std::ptrdiff_t(from.index));
    OutlineList& in = _listOf(to.parent);
    in.insert(in.begin() + std::ptrdiff_t(std::min(to.index, in.size())), item);
    _recordMove(text, item, from, to, selectedBefore);
    _bringIntoView(item);
    markDirty();
}

bool OutlineEditorPage::moveItemUp(const OutlineItemPtr& item) {
    const std::optional<Place> place = _placeOf(item);
    if (!place || place->index == 0) {
        return false;
    }
    _moveTo(item, *place, {place->parent, place->index - 1}, tr("move"));
    return true;
}

// The target is index + 1, not + 2, because the item is taken out first: from index 0 in [A, B],
// removing A leaves [B], and inserting at 1 gives [B, A]. The last item has nowhere to go and
// returns false.
bool OutlineEditorPage::moveItemDown(const OutlineItemPtr& item) {
    const std::optional<Place> place = _placeOf(item);
    if (!place || place->index + 1 >= _listOf(place->parent).size()) {
        return false;
    }
    _moveTo(item, *place, {place->parent, place->index + 1}, tr("move"));
    return true;
}

// The sibling just above becomes the parent and gets the item as its last child, so a first item
// cannot be indented.
bool OutlineEditorPage::indentItem(const OutlineItemPtr& item) {
    const std::optional<Place> place = _placeOf(item);
    if (!place || place->index == 0) {
        return false;
    }
    // A copy of the pointer, not a reference into the list, because `_moveTo` changes that list
    // while the new parent is still needed.
    const OutlineItemPtr newParent = _listOf(place->parent)[place->index - 1];
    _expand(newParent);
    _moveTo(item, *place, {newParent, newParent->children.size()}, tr("move"));
    return true;
}

// Places the item directly after its former parent. Siblings that followed it stay under that
// parent. A top-level item has no parent to leave and returns false.
bool OutlineEditorPage::outdentItem(const OutlineItemPtr& item) {
    const std::optional<Place> place = _placeOf(item);
    if (!place || !place->parent) {
        return false;
    }
    const std::optional<Place> parentPlace = _placeOf(place->parent);
    if (!parentPlace) {
        return false;
    }
    _moveTo(item, *place, {parentPlace->parent, parentPlace->index + 1}, tr("move"));
    return true;
}

void OutlineEditorPage::removeOutlineItem(const OutlineItemPtr& item) {
    if (const std::optional<Place> place = _placeOf(item)) {
        removeItem(_listOf(place->parent), place->index);
    }
}

// Inserts directly instead of through `_expand`, so this is a matter of view only: it is not
// undoable and does not get attached to the next edit.
void OutlineEditorPage::expandAll() {
    walkOutline(_outline, [this](const OutlineItemPtr& item, const auto&...) {
        if (!item->children.empty()) {
            _expandedItems.insert(item);
        }
        return OutlineWalk::into;
    });
    repaint();
}

void OutlineEditorPage::collapseAll() {
    _expandedItems.clear();
    repaint();
}

void OutlineEditorPage::_bringIntoView(const OutlineItemPtr& item) {
    _expandPathToItemIn(_outline, item);
    auto scrolling = _scrollOutlineItemIntoView(item);
}

// Makes titles and search text comparable regardless of accents and case. Compatibility
// decomposition splits "É" into "E" and a combining accent, the accent is dropped, and "Élan" ends
// as "elan". It also turns the ligature "ﬁ" into "fi".
QString OutlineEditorPage::foldedForFind(const QString& text) {
    QString folded;
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            folded += c;
        }
    }
    return folded.toCaseFolded();
}

void OutlineEditorPage::openFind() {
    // The expansion is saved only on the first opening. Opening again while find is open would
    // otherwise replace it with the state that the search itself has produced.
    if (!_findOpen) {
        _findOpen = true;
        _expandedBeforeFind = _expandedItems;
    }
    repaint();
}

void OutlineEditorPage::setFindText(const QString& text) {
    _findText = text;
    _findMatchesNow();
    // The old position refers to the previous matches and may lie beyond the new ones.
    _currentMatch = -1;
    if (!_findMatches.empty()) {
        _goToMatch(0);
    } else {
        repaint();
    }
}

void OutlineEditorPage::_findMatchesNow() {
    _findMatches.clear();
    _findMatchSet.clear();
    const QString needle = foldedForFind(_findText);
    // A search text may fold to nothing, for instance when it is a lone combining accent. Every
    // title contains an empty string, so going on would match the whole outline.
    if (needle.isEmpty()) {
        return;
    }
    walkOutline(_outline, [&](const OutlineItemPtr& item, const auto&...) {
        if (foldedForFind(item->title).contains(needle)) {
            // The vector keeps the matches in walking order for stepping, and the set holds the
            // same items for lookup.
            _findMatches.push_back(item);
            _findMatchSet.insert(item);
        }
        return OutlineWalk::into;
    });
}

// The index must lie within `_findMatches`. It is not checked here, so callers handle an empty
// result first.
void OutlineEditorPage::_goToMatch(int index) {
    _currentMatch = index;
    _bringIntoView(_findMatches[std::size_t(index)]);
    repaint();
}

void OutlineEditorPage::findNext() {
    _stepMatch(1);
}

void OutlineEditorPage::findPrevious() {
    _stepMatch(-1);
}

void OutlineEditorPage::_stepMatch(int direction) {
    // Edits since the search may have changed what matches.
    _findMatchesNow();
    if (_findMatches.empty()) {
        _currentMatch = -1;
        repaint();
        return;
    }
    const int count = int(_findMatches.size());
    if (_currentMatch < 0) {
        _goToMatch(direction > 0 ? 0 : count - 1);
    } else {
        // From the last comes the first, and before the first the last.
        _goToMatch(((std::min(_currentMatch, count - 1) + direction) % count + count) % count);
    }
}

void OutlineEditorPage::closeFind() {
    if (!_findOpen) {
        return;
    }
    // Read before the matches are cleared below, and kept as a pointer of its own so that it
    // outlives them.
    const OutlineItemPtr stoppedOn = _currentMatch >= 0 && _currentMatch < int(_findMatches.size())
                                         ? _findMatches[std::size_t(_currentMatch)]
                                         : nullptr;
    _findOpen = false;
    // Returns to the expansion from before the search, which drops whatever stepping through
    // matches had opened.
    _expandedItems = std::move(_expandedBeforeFind);
    _expandedBeforeFind.clear();
    _findMatches.clear();
    _findMatchSet.clear();
    _currentMatch = -1;
    // Must follow the restoring above, which would otherwise undo the expansion that shows this
    // item. The item may have been removed since the last search, hence the test.
    if (stoppedOn && containsItem(_outline, stoppedOn)) {
        _bringIntoView(stoppedOn);
    }
    repaint();
}

} // namespace quirewell
