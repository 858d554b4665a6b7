/*
 * Shows an outline as a scrolling list in which rows have widgets of their own, while drop zones
 * and removed items are painted. setInputs flattens the expanded part of the tree into _entries, a
 * top-to-bottom run of rows, zones and removed items with fixed tops; the growth of hovered zones
 * is kept apart in _zones and added whenever a position is asked for. _layoutRows then binds
 * OutlineRow widgets to the entries near the viewport, taking them from _spare before making new
 * ones, and paintEvent draws the rest from the same entries. Scrolling, resizing and new inputs
 * all end in _layoutRows, so it must find _entries and the scroll bar in agreement. Much of the
 * code refers to entries by index, and such an index holds only until _entries is next rebuilt.
 */
#include "ui/outline/outline_list_view.h"

#include "model/draft_change_set.h"
#include "ui/outline/drag_feedback.h"
#include "ui/outline/outline_row.h"
#include "ui/theme.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quirewell {

namespace {

constexpr int rowIndentPerLevel = OutlineRow::indentPerLevel;
// Deep outlines indent no further than leaves a row this wide.
constexpr int minRowWidth = 320;
// What a fully grown zone adds to the content's height: the taller box plus the gap kept free
// below it. entryRect leaves the gap out of the box it returns.
constexpr double zoneGrowth =
    OutlineListView::zoneHoverHeight - OutlineListView::zoneHeight + OutlineListView::zoneHoverGap;

} // namespace

OutlineListView::OutlineListView(const OutlinePanelActions& actions, QWidget* parent)
    : QAbstractScrollArea(parent), _actions(actions),
      _scrollAnimation(new QVariantAnimation(this)) {
    setFrameShape(QFrame::NoFrame);
    // Keeps Tab and clicks from giving the list itself the focus. A setFocus call still works, and
    // _layoutRows uses one to park the focus here.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("Outline items"));
    // One line of text or 20 pixels, whichever is taller, with 12 pixels of padding and the gap to
    // the next entry. A 24-pixel font gives a 36-pixel box; a 16-pixel font gives 32.
    _removedHeight = std::max(fontMetrics().height(), 20) + 12 + removedGap;

    _scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // The animation drives the scroll bar and not the rows, so an animated scroll takes the same
    // path through scrollContentsBy as one by hand.
    connect(_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        verticalScrollBar()->setValue(int(std::lround(v.toDouble())));
    });
    _autoScrollTimer.setInterval(16);
    connect(&_autoScrollTimer, &QTimer::timeout, this, &OutlineListView::_autoScroll);
    _zoneTimer.setInterval(16);
    connect(&_zoneTimer, &QTimer::timeout, this, &OutlineListView::_animateZones);
    // The signal covers the whole application, so _focusChanged also hears when the focus leaves
    // the list for some other widget.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { _focusChanged(now); });
}

OutlineListView::~OutlineListView() {
    // The controller holds on to its attached list, so it must let go before the list is gone.
    // Rows, spares and removed-row labels need no delete here: they are children of the viewport.
    if (_scrollController) {
        _scrollController->detach(this);
    }
    delete _feedback;
}

void OutlineListView::setScrollController(OutlineScrollController* controller) {
    // Detaching comes first, so the list is never attached to two controllers. A null controller
    // just leaves it detached.
    if (_scrollController) {
        _scrollController->detach(this);
    }
    _scrollController = controller;
    if (controller) {
        controller->attach(this);
    }
}

void OutlineListView::setInputs(const Inputs& inputs) {
    // This and sameShape compare against the old inputs, so both must be worked out before _inputs
    // is overwritten. A shapeRevision of 0 never counts as the same shape and forces a rebuild.
    const bool undone = inputs.historyRevision != _inputs.historyRevision;
    // A keystroke in a field must not cost a walk over every row of a big outline.
    const bool sameShape =
        inputs.shapeRevision != 0 && inputs.shapeRevision == _inputs.shapeRevision &&
        inputs.items == _inputs.items && inputs.expandedItems == _inputs.expandedItems &&
        inputs.changes == _inputs.changes;
    _inputs = inputs;
    if (undone) {
        // Fields show what was typed; after an undo or redo they show the items' values.
        for (const auto& [item, row] : _rows) {
            row->showItemValues();
        }
    }
    if (sameShape) {
        // The entries stand, but selection, matches, page count or labels may have changed, and
        // _layoutRows hands those to the rows.
        _layoutRows();
        return;
    }
    // The old entries are kept for the comparison below. The new ones replace them even when both
    // look the same, since entries hold pointers into the item lists and the change set.
    std::vector<Entry> previous = std::move(_entries);
    _entries.clear();
    _entries.reserve(previous.size());
    // _buildEntries calls back() on its list, so an empty outline must not reach it and simply has
    // no entries.
    if (_inputs.items && !_inputs.items->empty()) {
        _buildEntries(*_inputs.items, 0, nullptr);
    }
    _layoutEntries();
    const bool same = std::equal(previous.begin(), previous.end(), _entries.begin(), _entries.end(),
                                 [](const Entry& a, const Entry& b) {
                                     // A removed row is told by its item: the change it
                                     // points to may belong to a change set already gone.
                                     return a.kind == b.kind && a.item == b.item &&
                                            a.depth == b.depth && a.placement == b.placement &&
                                            a.top == b.top;
                                 });
    if (!same) {
        // Positions changed: growth kept by index would land on other zones.
        _zones.clear();
        _updateScrollRange();
        viewport()->update();
    }
    _layoutRows();
    // The drop target is stored as an entry index, which the rebuild may have shifted, so it is
    // looked up again from the last pointer position. _drag is tested after _layoutRows because
    // that may cancel the drag.
    if (_drag && !same) {
        _setTarget(_targetAt(_drag->pointer));
    }
}

// Appends one list of siblings and, depth first, the expanded lists below it. The list must not be
// empty. For A with an expanded child C, followed by B, the result is: zone before A, row A, zone
// before C, row C, zone after C, zone before B, row B, zone after B. So there is one zone ahead of
// each sibling and one more after the last.
void OutlineListView::_buildEntries(const OutlineList& items, int depth,
                                    const OutlineItemPtr& parent) {
    const auto removedRows = [&](const DraftChangeSet::ChangeList& removed, int level) {
        for (const DraftNodeChange& change : removed) {
            _entries.push_back(
                {Entry::Kind::removed, {}, level, change.before(), nullptr, 0, &change, 0});
        }
    };
    const DraftChangeSet* changes = _inputs.changes;
    if (changes) {
        removedRows(changes->removedAtStart(parent), depth);
    }
    for (std::size_t k = 0; k < items.size(); ++k) {
        const OutlineItemPtr& item = items[k];
        if (changes && k > 0) {
            // Added only now, after the previous sibling's whole subtree, so that a removed item
            // stands below the children of the one it followed.
            removedRows(changes->removedAfter(items[k - 1]), depth);
        }
        _entries.push_back(
            {Entry::Kind::zone, OutlineDropPlacement::before, depth, item, nullptr, 0, nullptr, 0});
        // Keeps the address of the sibling list and the position in it, which _placeRow passes on
        // to the row. The lists must therefore outlive the entries.
        _entries.push_back({Entry::Kind::row, {}, depth, item, &items, k, nullptr, 0});
        if (item->children.empty()) {
            // Children that were all removed have no list to stand in: they show under the row.
            if (changes) {
                removedRows(changes->removedAtStart(item), depth + 1);
            }
        } else if (_inputs.expandedItems && _inputs.expandedItems->contains(item)) {
            _buildEntries(item->children, depth + 1, item);
        }
    }
    if (changes) {
        removedRows(changes->removedAfter(items.back()), depth);
    }
    _entries.push_back({Entry::Kind::zone, OutlineDropPlacement::after, depth, items.back(),
                        nullptr, 0, nullptr, 0});
}

// Sets the tops as they are with no zone grown. Growth is left out so that hovering a zone need
// not rewrite every entry; _entryTop adds it.
void OutlineListView::_layoutEntries() {
    double y = margin;
    for (Entry& entry : _entries) {
        entry.top = y;
        switch (entry.kind) {
        case Entry::Kind::row:
            y += OutlineRow::rowHeight + rowGap;
            break;
        case Entry::Kind::zone:
            y += zoneHeight;
            break;
        case Entry::Kind::removed:
            y += _removedHeight;
            break;
        }
    }
    // Without the top margin; _contentHeight adds both margins back.
    _entriesHeight = y - margin;
}

// Top in content coordinates, before scrolling. A zone pushes down only what follows it: with zone
// 2 half grown, entry 3 and later ones move by half of zoneGrowth while entry 2 stays.
double OutlineListView::_entryTop(std::size_t index) const {
    double top = _entries[index].top;
    for (const auto& [zone, growth] : _zones) {
        if (zone < index) {
            top += growth.grown * zoneGrowth;
        }
    }
    return top;
}

// The full extent with the gap below, so that an entry's top plus this height is the next entry's
// top. The binary search relies on that; entryRect gives the smaller box that is seen.
double OutlineListView::_entryHeight(std::size_t index) const {
    const Entry& entry = _entries[index];
    switch (entry.kind) {
    case Entry::Kind::row:
        return OutlineRow::rowHeight + rowGap;
    case Entry::Kind::zone: {
        const auto growth = _zones.find(index);
        return zoneHeight + (growth == _zones.end() ? 0.0 : growth->second.grown * zoneGrowth);
    }
    case Entry::Kind::removed:
        return _removedHeight;
    }
    return 0;
}

double OutlineListView::_contentHeight() const {
    double growth = 0;
    for (const auto& [zone, g] : _zones) {
        growth += g.grown * zoneGrowth;
    }
    return 2 * margin + _entriesHeight + growth;
}

// An entry that ends exactly at y counts as above it. With ends at 10, 50 and 60 and y = 50, the
// search returns index 2. When y is past the last entry it returns the number of entries, so
// callers check the index before using it.
std::size_t OutlineListView::_firstEntryEndingBelow(double y) const {
    // Entry tops grow with the index, so a binary search finds the spot.
    std::size_t low = 0;
    std::size_t high = _entries.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (_entryTop(mid) + _entryHeight(mid) <= y) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

// Caps the indent at what the viewport can spare. With 50 pixels of room and 24 a level, depth 2
// gives 48, while depth 3 and deeper give 50. A viewport too narrow for the minimum row gets no
// indent.
int OutlineListView::_indent(int depth, int perLevel) const {
    const int room = std::max(0, viewport()->width() - 2 * margin - minRowWidth);
    return std::min(depth * perLevel, room);
}

void OutlineListView::_updateScrollRange() {
    const int height = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    // Rounded up, so that a fraction of a pixel at the end can still be reached. Content shorter
    // than the viewport gives a range of 0 to 0.
    bar->setRange(0, std::max(0, int(std::ceil(_contentHeight())) - height));
    bar->setPageStep(height);
    bar->setSingleStep(int(rowExtent()));
}

QString OutlineListView::removedRowText(const DraftNodeChange& change, const PageLabels* labels) {
    const QString text = tr("Removed: ") + DraftNodeChange::describe(change.before(), labels);
    const int below = change.removedBelow();
    return below == 0   ? text
           : below == 1 ? text + tr(", with 1 item under it")
                        : text + tr(", with %1 items under it").arg(below);
}

// The box as seen, in viewport coordinates and without the gap below. Rows, removed-row labels,
// painting and tooltips all use it, which keeps them lined up.
QRect OutlineListView::entryRect(std::size_t index) const {
    const Entry& entry = _entries.at(index);
    const int perLevel = entry.kind == Entry::Kind::zone ? zoneIndentPerLevel : rowIndentPerLevel;
    const int x = margin + _indent(entry.depth, perLevel);
    double height = _entryHeight(index);
    if (entry.kind == Entry::Kind::row) {
        height = OutlineRow::rowHeight;
    } else if (entry.kind == Entry::Kind::removed) {
        height = _removedHeight - removedGap;
    } else if (const auto growth = _zones.find(index); growth != _zones.end()) {
        height = zoneHeight + growth->second.grown * (zoneHoverHeight - zoneHeight);
    }
    const int top = int(std::lround(_entryTop(index))) - verticalScrollBar()->value();
    return {x, top, std::max(0, viewport()->width() - margin - x), int(std::lround(height))};
}

OutlineRow* OutlineListView::rowFor(const OutlineItemPtr& item) const {
    const auto row = _rows.find(item);
    return row == _rows.end() ? nullptr : row->second;
}

// Only row entries match, because zones and removed rows carry an item too. Finds nothing for an
// item that left the outline or lies under a collapsed parent.
std::optional<std::size_t> OutlineListView::_entryOf(const OutlineItemPtr& item) const {
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].kind == Entry::Kind::row && _entries[i].item == item) {
            return i;
        }
    }
    return std::nullopt;
}

bool OutlineListView::_pinned(const OutlineRow* row) const {
    // The row being dragged holds the pointer, and a focused row holds what is being typed.
    if (_drag && _drag->row == row) {
        return true;
    }
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && row->isAncestorOf(focus);
}

// Brings the row widgets in line with the entries: picks the entries near the viewport, releases
// rows no longer wanted, binds and places the wanted ones, trims the spares, and last of all
// settles tab order and focus. Releasing before binding lets a row that just scrolled out serve
// one that scrolls in.
void OutlineListView::_layoutRows() {
    const double offset = verticalScrollBar()->value();
    const double height = viewport()->height();
    // A quarter of the viewport is added above and below. At offset 1000 and height 600, rows are
    // kept for 850 to 1750, so a short scroll or a Tab step finds its row already there.
    const double start = offset - height / 4;
    const double end = offset + height + height / 4;
    std::vector<std::size_t> wanted;
    std::vector<std::size_t> removed;
    std::unordered_set<const OutlineItem*> shown;
    for (std::size_t i = _firstEntryEndingBelow(start); i < _entries.size() && _entryTop(i) < end;
         ++i) {
        if (_entries[i].kind == Entry::Kind::row) {
            wanted.push_back(i);
            shown.insert(_entries[i].item.get());
        } else if (_entries[i].kind == Entry::Kind::removed) {
            removed.push_back(i);
        }
    }
    // Where the focus was when its row's item went away, and which of the row's widgets had it.
    struct LostFocus {
        int y;
        std::size_t widget;
    };
    std::optional<LostFocus> lostFocus;
    // Rows that left the area become spares, except those that hold the pointer or the focus.
    for (auto it = _rows.begin(); it != _rows.end();) {
        OutlineRow* row = it->second;
        // A pinned row out of the area keeps its widget and is moved to its true place off screen.
        // If its item no longer has a row entry, it falls through and is released like the others.
        if (!shown.contains(row->item().get()) && _pinned(row)) {
            if (const auto entry = _entryOf(row->item())) {
                _placeRow(row, *entry);
                ++it;
                continue;
            }
        }
        if (shown.contains(row->item().get())) {
            ++it;
            continue;
        }
        // The row is about to be released and may be bound to another item, so a drag begun on it
        // cannot go on.
        if (_drag && _drag->row == row) {
            _cancelDrag();
        }
        if (_pinned(row)) {
            // Its item left the outline. Left to itself, Qt would hand the focus to the next
            // title field with its text selected, where the next key would replace a title.
            const auto chain = row->focusChain();
            const auto held = std::find_if(chain.begin(), chain.end(), [](const QWidget* w) {
                return w->isAncestorOf(QApplication::focusWidget()) ||
                       w == QApplication::focusWidget();
            });
            // The place in the focus chain is noted rather than the widget, since the focus will
            // go to another row's counterpart. The focus must leave before hide(), which would
            // make Qt move it.
            lostFocus = LostFocus{row->y(), std::size_t(held - chain.begin())};
            setFocus(Qt::OtherFocusReason);
        }
        row->hide();
        _spare.push_back(row);
        it = _rows.erase(it);
    }
    bool made = false;
    for (const std::size_t i : wanted) {
        const OutlineItemPtr& item = _entries[i].item;
        OutlineRow* row = rowFor(item);
        if (row == nullptr) {
            row = _takeRow(item);
            made = true;
        }
        _placeRow(row, i);
    }
    // Spares beyond twice what fits are let go; later, since one of them may be the row whose
    // button is being handled right now.
    const std::size_t fits = std::size_t(height / rowExtent()) + 1;
    while (!_spare.empty() && _rows.size() + _spare.size() > 2 * fits) {
        _spare.back()->deleteLater();
        _spare.pop_back();
    }
    const bool standInsChanged = _placeRemovedRows(removed);
    if (made || standInsChanged) {
        _chainTabOrder();
    }
    // Has to wait until the rows are in their new places, because the successor is chosen by its
    // y.
    if (lostFocus) {
        _passFocusOn(lostFocus->y, lostFocus->widget);
    }
}

void OutlineListView::_passFocusOn(int y, std::size_t widget) {
    // To the same control of the row that now stands where the gone one stood (or the last
    // row above it), so that the keyboard goes on from the same place.
    OutlineRow* next = nullptr;
    // _rows has no useful order, so the whole map is scanned. The nearest row at or below y wins,
    // otherwise the lowest one above it: for y = 100, rows at 60, 140 and 180 give 140, while rows
    // at 20 and 60 give 60.
    for (const auto& [item, row] : _rows) {
        const bool below = row->y() >= y;
        const bool better = next == nullptr || (below ? next->y() < y || row->y() < next->y()
                                                      : next->y() < y && row->y() > next->y());
        if (better) {
            next = row;
        }
    }
    if (next == nullptr) {
        return; // the list keeps it
    }
    // The index may lie past the end of this row's chain, so it is cut to the last control. A
    // hidden or disabled control cannot take the focus, and the remove button stands in for it.
    QWidget* target = next->focusChain().at(std::min(widget, next->focusChain().size() - 1));
    if (!target->isVisibleTo(next) || !target->isEnabled()) {
        target = next->removeButton();
    }
    target->setFocus(Qt::OtherFocusReason);
}

// Gives the painted removed rows a label each, without text, so that screen readers find a name
// and description in the same place. Labels are reused by position and the surplus is hidden.
// Returns whether a label was shown, hidden or renamed, which tells _layoutRows to put the widgets
// in order again.
bool OutlineListView::_placeRemovedRows(const std::vector<std::size_t>& entries) {
    bool changed = false;
    while (_removedRows.size() < entries.size()) {
        auto* label = new QLabel(viewport());
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setFocusPolicy(Qt::NoFocus);
        _removedRows.push_back(label);
    }
    for (std::size_t k = 0; k < _removedRows.size(); ++k) {
        QLabel* label = _removedRows[k];
        if (k >= entries.size()) {
            // isVisibleTo asks whether the label would show if the viewport did, so the answer
            // holds while the window itself is hidden.
            changed = changed || label->isVisibleTo(viewport());
            label->hide();
            continue;
        }
        const DraftNodeChange& change = *_entries[entries[k]].removed;
        const QString name = removedRowText(change, _inputs.pageLabels);
        if (label->accessibleName() != name || !label->isVisibleTo(viewport())) {
            changed = true;
            label->setAccessibleName(name);
            label->setAccessibleDescription(change.tooltip(_inputs.pageLabels));
            label->show();
        }
        label->setGeometry(entryRect(entries[k]));
    }
    return changed;
}

std::vector<const QLabel*> OutlineListView::removedRowLabels() const {
    std::vector<const QLabel*> shown;
    for (const QLabel* label : _removedRows) {
        if (label->isVisibleTo(viewport())) {
            shown.push_back(label);
        }
    }
    std::sort(shown.begin(), shown.end(),
              [](const QLabel* a, const QLabel* b) { return a->y() < b->y(); });
    return shown;
}

// The item must not have a row yet: emplace leaves an existing entry alone, and the row taken here
// would then be in neither _rows nor _spare. _layoutRows checks with rowFor first.
OutlineRow* OutlineListView::_takeRow(const OutlineItemPtr& item) {
    OutlineRow* row = nullptr;
    if (!_spare.empty()) {
        row = _spare.back();
        _spare.pop_back();
        row->rebind(item, _actions.rowKeyFor(item));
    } else {
        row = _makeRow(item);
    }
    _rows.emplace(item, row);
    row->show();
    return row;
}

OutlineRow* OutlineListView::_makeRow(const OutlineItemPtr& item) {
    auto* row = new OutlineRow(item, _actions.rowKeyFor(item), _actions, viewport());
    OutlineDragHandle* handle = row->handle();
    // The connections capture the row and not its item, because the row is bound to other items
    // later on. They are made once per widget and survive rebinding.
    connect(handle, &OutlineDragHandle::dragStarted, this,
            [this, row](QPoint grab, QPoint global) { _dragStarted(row, grab, global); });
    connect(handle, &OutlineDragHandle::dragMoved, this, &OutlineListView::_dragMoved);
    connect(handle, &OutlineDragHandle::dragEnded, this, &OutlineListView::_dragEnded);
    connect(row, &OutlineRow::fieldStepped, this,
            [this, row](int direction, bool pageField) { _stepField(row, direction, pageField); });
    return row;
}

OutlineItemPtr OutlineListView::focusedItem() const {
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        // The parent check accepts only this list's own rows.
        if (auto* row = qobject_cast<OutlineRow*>(w); row && row->parentWidget() == viewport()) {
            return row->item();
        }
    }
    return nullptr;
}

bool OutlineListView::focusField(const OutlineItemPtr& item, bool pageField) {
    const std::optional<std::size_t> entry = _entryOf(item);
    if (!entry) {
        return false;
    }
    // Brought into sight at once, so that the row exists now, without waiting for a frame.
    const double top = _entryTop(*entry);
    const double bottom = top + _entryHeight(*entry);
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value()) {
        bar->setValue(int(top) - rowGap);
    } else if (bottom > bar->value() + viewport()->height()) {
        bar->setValue(int(bottom) - viewport()->height() + rowGap);
    }
    // setValue lays out the rows only if the value really changes, so this call covers an item
    // that was already in sight.
    _layoutRows();
    OutlineRow* row = rowFor(item);
    if (row == nullptr) {
        return false;
    }
    QLineEdit* field = pageField ? row->pageField() : row->titleField();
    field->setFocus(Qt::OtherFocusReason);
    return true;
}

void OutlineListView::_stepField(OutlineRow* row, int direction, bool pageField) {
    const std::optional<std::size_t> entry = _entryOf(row->item());
    if (!entry) {
        return;
    }
    // Steps over zones and removed rows to the next row in the given direction. The index is
    // signed so that stepping up from the start ends the loop; at the first or last row the focus
    // stays where it is.
    for (std::ptrdiff_t i = std::ptrdiff_t(*entry) + direction;
         i >= 0 && i < std::ptrdiff_t(_entries.size()); i += direction) {
        if (_entries[std::size_t(i)].kind == Entry::Kind::row) {
            focusField(_entries[std::size_t(i)].item, pageField);
            return;
        }
    }
}

// Passes the row what it shows and puts it in its place. The index must belong to the current
// _entries.
void OutlineListView::_placeRow(OutlineRow* row, std::size_t index) {
    const Entry& entry = _entries[index];
    OutlineRowState state;
    state.siblings = entry.siblings;
    state.index = entry.index;
    state.depth = entry.depth;
    state.isExpanded = _inputs.expandedItems && _inputs.expandedItems->contains(entry.item);
    state.isSelected = entry.item == _inputs.selectedItem;
    state.isMatch = _inputs.findMatches && _inputs.findMatches->contains(entry.item);
    state.isCurrentMatch = state.isMatch && entry.item == _inputs.currentMatch;
    state.pageCount = _inputs.pageCount;
    state.pageLabels = _inputs.pageLabels;
    state.typePrinted = _inputs.typePrinted;
    if (_inputs.changes) {
        state.change = _inputs.changes->changeFor(entry.item);
        state.descendantChanged = _inputs.changes->hasChangedDescendant(entry.item);
    }
    row->setState(state);
    row->setDropHover(_drag && _drag->target && _drag->target->entry == index);
    const QRect rect = entryRect(index);
    if (row->geometry() != rect) {
        row->setGeometry(rect);
    }
}

void OutlineListView::_chainTabOrder() {
    // Rows are made in the order they scroll into view; Tab must follow the outline's order.
    std::vector<QWidget*> rows;
    rows.reserve(_rows.size() + _removedRows.size());
    for (const auto& [item, row] : _rows) {
        rows.push_back(row);
    }
    for (QLabel* label : _removedRows) {
        if (label->isVisibleTo(viewport())) {
            rows.push_back(label);
        }
    }
    std::sort(rows.begin(), rows.end(),
              [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    // Only focusable widgets can be ordered, so the rows' own widgets are chained one by one.
    // Raising them in order also puts them in order among the viewport's children, which is
    // the order screen readers present them in.
    QWidget* previous = nullptr;
    for (QWidget* shown : rows) {
        shown->raise();
        auto* row = qobject_cast<OutlineRow*>(shown);
        if (row == nullptr) {
            continue;
        }
        // Links the last control of one row to the first of the next. Removed-row labels take no
        // focus, so they are raised above but left out of the chain.
        for (QWidget* widget : row->focusChain()) {
            if (previous != nullptr) {
                setTabOrder(previous, widget);
            }
            previous = widget;
        }
    }
}

void OutlineListView::_focusChanged(QWidget* now) {
    // Runs on any change of focus, also one that ends outside the list, so typing is finished
    // before the user goes on elsewhere.
    if (_actions.onFinishTyping) {
        _actions.onFinishTyping();
    }
    for (QWidget* w = now; w != nullptr; w = w->parentWidget()) {
        auto* row = qobject_cast<OutlineRow*>(w);
        if (row == nullptr || row->parentWidget() != viewport()) {
            continue;
        }
        // Bring the focused row on screen, which also makes the rows around it.
        const int top = row->y();
        const int bottom = top + row->height();
        QScrollBar* bar = verticalScrollBar();
        // The row's y is relative to the viewport, so it is added to the scroll value: a row at
        // -30 with the bar at 200 scrolls to 170 less the gap.
        if (top < 0) {
            bar->setValue(bar->value() + top - rowGap);
        } else if (bottom > viewport()->height()) {
            bar->setValue(bar->value() + bottom - viewport()->height() + rowGap);
        }
        return;
    }
}

double OutlineListView::viewportHeight() const {
    return viewport()->height();
}

double OutlineListView::maxScrollOffset() const {
    return verticalScrollBar()->maximum();
}

// The distance from one idle row to the next at the same level. Zone growth, removed rows and the
// extra zone closing a list are not counted, so it suits step sizes and estimates, not positions.
double OutlineListView::rowExtent() const {
    return OutlineRow::rowHeight + rowGap + zoneHeight;
}

void OutlineListView::animateScrollTo(double offset, int milliseconds) {
    _scrollAnimation->stop();
    _scrollAnimation->setStartValue(double(verticalScrollBar()->value()));
    _scrollAnimation->setEndValue(std::clamp(offset, 0.0, maxScrollOffset()));
    _scrollAnimation->setDuration(milliseconds);
    _scrollAnimation->start();
}

// Finds only items that have a row widget now; false means the row is not laid out. For a row 40
// high at y 400, the bar at 100 and a viewport of 300, the target is 500 + 20 - 150 = 370, which
// puts the row's middle at 150.
bool OutlineListView::centreRow(RowKey key, int milliseconds) {
    for (const auto& [item, row] : _rows) {
        if (row->key() == key) {
            const double top = row->y() + verticalScrollBar()->value();
            animateScrollTo(top + row->height() / 2.0 - viewport()->height() / 2.0, milliseconds);
            return true;
        }
    }
    return false;
}

void OutlineListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    _updateScrollRange();
    // Width sets both the indent cap and the row widths, so rows already in sight need placing
    // again too.
    _layoutRows();
    _keepClear();
}

// The overlay must not be null and needs a parent, since _keepClear maps its position through the
// parent.
void OutlineListView::keepClearOf(QWidget* overlay) {
    _overlay = overlay;
    overlay->installEventFilter(this);
    _keepClear();
}

void OutlineListView::_keepClear() {
    // Room between the last row in sight and the overlay.
    constexpr int clearance = 8;
    int inset = 0;
    if (_overlay && _overlay->isVisible()) {
        const QRect cover(mapFrom(_overlay->parentWidget(), _overlay->pos()), _overlay->size());
        if (cover.intersects(rect())) {
            // Measured against the list's own height, which the inset does not change, and not the
            // viewport's. A list 500 high with the overlay's top at 450 gets 500 - 450 + 8 = 58.
            inset = std::clamp(height() - cover.top() + clearance, 0, height());
        }
    }
    if (inset == _bottomInset) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // Read before the margin changes: a shorter viewport raises the maximum, and a list that was
    // at its end would no longer seem to be.
    const bool atEnd = bar->value() >= bar->maximum();
    // Stored before setViewportMargins, which resizes the viewport and so comes back here through
    // resizeEvent. That inner call finds the inset unchanged and returns.
    _bottomInset = inset;
    setViewportMargins(0, 0, 0, inset);
    if (atEnd) {
        bar->setValue(bar->maximum());
    }
}

void OutlineListView::scrollContentsBy(int, int dy) {
    // Moves the painted entries and the rows together, then fills in what came into view.
    viewport()->scroll(0, dy);
    _layoutRows();
}

bool OutlineListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The event's position is relative to the viewport and the search works in content
        // coordinates, hence the scroll value. The labels let the mouse through, so hovering a
        // removed row ends up here.
        const std::size_t i =
            _firstEntryEndingBelow(help->pos().y() + verticalScrollBar()->value());
        if (i < _entries.size() && _entries[i].kind == Entry::Kind::removed &&
            entryRect(i).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), _entries[i].removed->tooltip(_inputs.pageLabels),
                               viewport());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void OutlineListView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& c = Theme::scheme();
    const QRect exposed = event->rect();
    const double offset = verticalScrollBar()->value();
    // Draws only the entries that cross the exposed strip. Row entries are passed over, as their
    // widgets paint themselves.
    for (std::size_t i = _firstEntryEndingBelow(offset + exposed.top());
         i < _entries.size() && _entryTop(i) - offset < exposed.bottom() + 1; ++i) {
        const Entry& entry = _entries[i];
        if (entry.kind == Entry::Kind::zone) {
            const auto growth = _zones.find(i);
            if (growth == _zones.end() || growth->second.grown <= 0) {
                continue; // an idle zone is transparent
            }
            const double g = growth->second.grown;
            const QRectF box = entryRect(i);
            QColor fill = c.primaryContainer;
            QColor line = c.primary;
            // Opacity follows the growth, so the zone fades in and out as it opens and closes.
            fill.setAlphaF(float(g));
            line.setAlphaF(float(g));
            p.setPen(QPen(line, 1));
            p.setBrush(fill);
            // The half-pixel inset centres the one-pixel border on whole pixels, which keeps it
            // sharp and inside the box.
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            const QRectF bar(box.left() + 10, box.center().y() - 1.5, box.width() - 20, 3);
            p.setPen(Qt::NoPen);
            p.setBrush(line);
            p.drawRoundedRect(bar, 1.5, 1.5);
        } else if (entry.kind == Entry::Kind::removed) {
            const QRectF box = entryRect(i);
            p.setPen(QPen(c.error, 1));
            p.setBrush(c.errorContainer);
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            const QPointF centre(box.left() + 10 + 9, box.center().y());
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(c.error, 1.6));
            p.drawEllipse(centre, 8, 8);
            p.drawLine(centre - QPointF(4, 0), centre + QPointF(4, 0));
            p.setPen(c.onErrorContainer);
            // The text starts 38 pixels in: 10 of padding, 18 for the circled minus and 10 between
            // them. It uses removedRowText like the label's accessible name, so what is seen and
            // what is read out agree.
            const QRectF text = box.adjusted(10 + 18 + 10, 0, -10, 0);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                       fontMetrics().elidedText(removedRowText(*entry.removed, _inputs.pageLabels),
                                                Qt::ElideRight, int(text.width())));
        }
    }
}

} // namespace quirewell
