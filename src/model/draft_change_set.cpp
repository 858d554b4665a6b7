/*
 * Compares a baseline outline with an edited copy and records which items were added, modified,
 * moved or removed, for lookup by item and for display as text. Both trees are flattened into
 * arrays, nodes are paired through the origin number an item carries, and moves, kept nodes and
 * removals are then worked out in that order, since each step reads what the one before it stored.
 * Counts of the changes below an item are kept beside the changes. After a single item's values
 * are edited, itemChanged adjusts the stored result instead of comparing again; an edit to the
 * tree's shape needs a new comparison.
 */
#include "model/draft_change_set.h"

#include "model/outline_walk.h"

#include <QStringList>

#include <algorithm>

namespace quirewell {

namespace {

// Both markers are negative, so a climb up the parents ends at either one, yet they differ, so a
// node under an added parent never looks like one at the top level.
constexpr int topLevel = -1; // the parent of a top-level node
constexpr int unpaired = -2; // the pair of a node the other outline does not have

// Holds a pointer into the outline's own list, so the lists must stay alive and unaltered while
// the nodes are in use.
struct Node {
    const OutlineItemPtr* item;
    int parent; // a node index, or topLevel
    int index;  // among its siblings
    int pair = unpaired;
};

// The nodes of an outline list by list, each list's nodes one after another and every parent
// before its children: walks over a level and up the parents need no recursion.
struct FlatOutline {
    // One sibling list: it occupies nodes[first] up to nodes[first + count - 1], and parent is the
    // index of the node that owns it, or topLevel.
    struct List {
        int parent;
        int first;
        int count;
    };
    std::vector<Node> nodes;
    std::vector<List> lists;

    // Works breadth first through a growing queue. For A (with children x and y) and B, the nodes
    // become A, B, x, y, and the lists {topLevel, 0, 2} and {0, 2, 2}. An empty outline still
    // gives one list, with count 0.
    explicit FlatOutline(const OutlineList& items) {
        std::vector<std::pair<const OutlineList*, int>> pending{{&items, topLevel}};
        for (std::size_t p = 0; p < pending.size(); ++p) {
            // Copied, not bound by reference: the emplace_back below may reallocate the queue
            // while this list is still being read.
            const auto [list, parent] = pending[p];
            const int first = int(nodes.size());
            for (std::size_t k = 0; k < list->size(); ++k) {
                const OutlineItemPtr& item = (*list)[k];
                nodes.push_back({&item, parent, int(k)});
                if (!item->children.empty()) {
                    // The node just pushed sits at first + k, because nothing but this list's
                    // items is pushed until the loop ends.
                    pending.emplace_back(&item->children, first + int(k));
                }
            }
            lists.push_back({parent, first, int(list->size())});
        }
    }

    OutlineItemPtr itemAt(int node) const {
        return node == topLevel ? nullptr : *nodes[std::size_t(node)].item;
    }
};

// Which of the values form a longest strictly increasing run (not necessarily adjacent).
std::vector<bool> longestIncreasing(const std::vector<int>& values) {
    // tails[n] is the index of the smallest value found so far that ends a run of n + 1, so the
    // values it points at stay sorted and can be searched by halving.
    std::vector<int> tails;                     // per run length, the index ending the best run
    std::vector<int> before(values.size(), -1); // the index before each in its run
    for (int i = 0; i < int(values.size()); ++i) {
        // Finds the first run whose end is not below this value; the value extends the run before
        // it and becomes the new end here. For 0, 2, 1, 3 the 1 replaces the 2 as the end of the
        // runs of two, 3 then follows 1, and the result marks 0, 1 and 3.
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[std::size_t(i)],
                                         [&](int t, int v) { return values[std::size_t(t)] < v; });
        if (at != tails.begin()) {
            before[std::size_t(i)] = *(at - 1);
        }
        if (at == tails.end()) {
            tails.push_back(i);
        } else {
            *at = i;
        }
    }
    std::vector<bool> inRun(values.size(), false);
    // Walks back from the end of the longest run; with no values at all, the start of -1 skips the
    // loop.
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = before[std::size_t(i)]) {
        inRun[std::size_t(i)] = true;
    }
    return inRun;
}

// Compares an item's own values only. Position is left to findMoves, and children are compared as
// nodes of their own.
bool differs(const OutlineItem& before, const OutlineItem& after) {
    return before.title != after.title || before.page != after.page ||
           before.target != after.target || before.style != after.style ||
           before.closed != after.closed;
}

// The items from the top of `items` down to `item`'s parent; false when `item` is not there.
// Walked without recursion: the tree may be as deep as the depth limit.
bool findAncestors(const OutlineList& items, const OutlineItem* item,
                   std::vector<OutlineItemPtr>& path) {
    // Each stack entry is a list and the position of the next item to visit in it. The path holds
    // the owners of the lists above the first, so it is one shorter than the stack.
    std::vector<std::pair<const OutlineList*, std::size_t>> stack{{&items, 0}};
    path.clear();
    while (!stack.empty()) {
        auto& [list, next] = stack.back();
        if (next == list->size()) {
            stack.pop_back();
            // The top list has no owner on the path, so when it runs out there is nothing to pop.
            if (!path.empty()) {
                path.pop_back();
            }
            continue;
        }
        // The position advances before the descent, so the walk goes on with the next sibling when
        // it comes back. The emplace_back below may invalidate the reference to it, which is not
        // used again in that round.
        const OutlineItemPtr& at = (*list)[next++];
        if (at.get() == item) {
            return true;
        }
        if (!at->children.empty()) {
            path.push_back(at);
            stack.emplace_back(&at->children, 0);
        }
    }
    return false;
}

} // namespace

// The state of one comparison.
class DraftChangeSet::Comparison {
public:
    Comparison(DraftChangeSet& set, const OutlineList& baseline, const OutlineList& edited)
        : _set(set), _baseline(baseline), _edited(edited), _moved(_edited.nodes.size(), false),
          _below(_edited.nodes.size(), 0) {}

    void run() {
        // The order matters: findMoves needs the pairs, recordKept and recordRemoved read _moved,
        // and both of them add to _below, which is copied to the set only when they are done.
        pair();
        findMoves();
        recordKept();
        recordRemoved();
        for (std::size_t e = 0; e < _edited.nodes.size(); ++e) {
            if (_below[e] > 0) {
                _set._changedBelow.emplace(*_edited.nodes[e].item, _below[e]);
            }
        }
    }

private:
    // Each edited node takes the baseline node its origin names, unless another took it.
    void pair() {
        const std::size_t count = _baseline.nodes.size();
        // Maps an origin number to the baseline node that carries it. Where two carry the same
        // number, the first in flat order keeps the slot.
        std::vector<int> byOrigin(count, unpaired);
        for (std::size_t b = 0; b < count; ++b) {
            const auto& origin = (*_baseline.nodes[b].item)->origin;
            // A negative origin turns into a huge unsigned value here and fails the range test.
            if (origin && std::size_t(*origin) < count && byOrigin[std::size_t(*origin)] < 0) {
                byOrigin[std::size_t(*origin)] = int(b);
            }
        }
        // Kept in the set for itemChanged, which has no flattened baseline to search. A slot stays
        // null where no baseline item has that origin.
        _set._baselineByOrigin.resize(count);
        for (std::size_t o = 0; o < count; ++o) {
            if (byOrigin[o] >= 0) {
                _set._baselineByOrigin[o] = *_baseline.nodes[std::size_t(byOrigin[o])].item;
            }
        }
        for (std::size_t e = 0; e < _edited.nodes.size(); ++e) {
            const auto& origin = (*_edited.nodes[e].item)->origin;
            if (!origin || *origin < 0 || std::size_t(*origin) >= count) {
                continue;
            }
            const int b = byOrigin[std::size_t(*origin)];
            // The pairing is one to one: a second edited node with the same origin finds the
            // baseline node taken, stays unpaired and is recorded as added.
            if (b >= 0 && _baseline.nodes[std::size_t(b)].pair == unpaired) {
                _baseline.nodes[std::size_t(b)].pair = int(e);
                _edited.nodes[e].pair = b;
            }
        }
    }

    // The baseline node of an edited node's parent: topLevel for the top level, unpaired for
    // an added parent.
    int baselineParent(const Node& node) const {
        return node.parent == topLevel ? topLevel : _edited.nodes[std::size_t(node.parent)].pair;
    }

    // A node moved when its parent changed, or when it is out of the longest run of its
    // siblings that kept their order: siblings added or removed around it move nothing.
    void findMoves() {
        std::vector<int> stayed;
        std::vector<int> order;
        for (const FlatOutline::List& list : _edited.lists) {
            stayed.clear();
            order.clear();
            for (int e = list.first; e < list.first + list.count; ++e) {
                const Node& node = _edited.nodes[std::size_t(e)];
                if (node.pair == unpaired) {
                    continue;
                }
                const Node& was = _baseline.nodes[std::size_t(node.pair)];
                // Parents are compared through their pairs, so the children of a moved chapter do
                // not count as moved themselves, while a kept node put under an added parent does.
                if (baselineParent(node) != was.parent) {
                    _moved[std::size_t(e)] = true;
                } else {
                    stayed.push_back(e);
                    order.push_back(was.index);
                }
            }
            // The order holds old sibling positions in their new sequence. A, B, C, D edited to B,
            // C, D, A gives 1, 2, 3, 0: the run is 1, 2, 3 and only A has moved. If A is removed
            // instead, 1, 2, 3 is already rising and nothing has moved. Of two swapped siblings,
            // the one now first is marked.
            const std::vector<bool> inOrder = longestIncreasing(order);
            for (std::size_t k = 0; k < stayed.size(); ++k) {
                _moved[std::size_t(stayed[k])] = !inOrder[k];
            }
        }
    }

    void recordKept() {
        for (std::size_t e = 0; e < _edited.nodes.size(); ++e) {
            const Node& node = _edited.nodes[e];
            const OutlineItemPtr& after = *node.item;
            if (node.pair == unpaired) {
                // Children of an added item that are unpaired too get their own entries and
                // counts, so adding a chapter with two new sections counts three.
                _set._changes.try_emplace(after, DraftChangeType::added, nullptr, after);
                ++_set._addedCount;
                markFrom(node.parent);
                continue;
            }
            const Node& was = _baseline.nodes[std::size_t(node.pair)];
            const OutlineItemPtr& before = *was.item;
            const bool modified = differs(*before, *after);
            if (!modified && !_moved[e]) {
                continue;
            }
            // Moved takes precedence as the type; _modified tells separately that the values
            // differ as well, and such an item adds to both counts.
            DraftNodeChange change(_moved[e] ? DraftChangeType::moved : DraftChangeType::modified,
                                   before, after);
            change._modified = modified;
            _set._modifiedCount += modified ? 1 : 0;
            if (_moved[e]) {
                // Positions are counted from zero in their own outlines: the old one in the
                // baseline list, the new one in the edited list.
                change._from = {_baseline.itemAt(was.parent), was.index};
                change._to = {_edited.itemAt(node.parent), node.index};
                ++_set._movedCount;
                // The place it left changed too.
                if (was.parent != topLevel) {
                    // Where the old parent was itself removed, its pair is unpaired and markFrom
                    // does nothing.
                    markFrom(_baseline.nodes[std::size_t(was.parent)].pair);
                }
            }
            _set._changes.try_emplace(after, std::move(change));
            markFrom(node.parent);
        }
    }

    // A removed node is shown where it stood: after the nearest sibling before it that is
    // still there under the same parent and did not move, or first in that list. Nodes under
    // it that went with it are counted in its change.
    void recordRemoved() {
        struct Removed {
            int node;
            int editedParent;
            int anchor;
        };
        std::vector<Removed> removed;
        // For a removed node, the topmost removed node it went with, or itself when its parent is
        // still there. Parents come before children in the flat order, so the parent's entry is
        // set by the time its list is reached.
        std::vector<int> removedWith(_baseline.nodes.size(), unpaired);
        std::vector<int> below(_baseline.nodes.size(), 0);
        for (const FlatOutline::List& list : _baseline.lists) {
            const int parentPair =
                list.parent == topLevel ? topLevel : _baseline.nodes[std::size_t(list.parent)].pair;
            // Starts afresh for each list. Removed siblings in a row share one anchor: with A, B,
            // C, D and B and C gone, both hang after A, in baseline order.
            int anchor = unpaired;
            for (int b = list.first; b < list.first + list.count; ++b) {
                const Node& node = _baseline.nodes[std::size_t(b)];
                if (node.pair != unpaired) {
                    const Node& now = _edited.nodes[std::size_t(node.pair)];
                    if (parentPair != unpaired && now.parent == parentPair &&
                        !_moved[std::size_t(node.pair)]) {
                        anchor = node.pair;
                    }
                    continue;
                }
                ++_set._removedCount;
                // The parent was removed too, so this node gets no entry of its own. A child that
                // was moved out before its chapter was removed is paired, was skipped above and is
                // not counted here.
                if (parentPair == unpaired) {
                    const int root = removedWith[std::size_t(list.parent)];
                    removedWith[std::size_t(b)] = root;
                    ++below[std::size_t(root)];
                } else {
                    removedWith[std::size_t(b)] = b;
                    removed.push_back({b, parentPair, anchor});
                }
            }
        }
        _set._removedRoots = int(removed.size());
        // Recorded only now because the counts in below are complete only after the deeper lists
        // have been walked.
        for (const Removed& r : removed) {
            DraftNodeChange change(DraftChangeType::removed,
                                   *_baseline.nodes[std::size_t(r.node)].item, nullptr);
            change._removedBelow = below[std::size_t(r.node)];
            if (r.anchor == unpaired) {
                // A null key stands for the top level, which is also how removedAtStart is asked
                // for it.
                _set._removedAtStart[_edited.itemAt(r.editedParent)].push_back(std::move(change));
                markFrom(r.editedParent);
            } else {
                const Node& anchor = _edited.nodes[std::size_t(r.anchor)];
                _set._removedAfter[*anchor.item].push_back(std::move(change));
                // The removal lies beside the anchor, not beneath it, so counting starts at the
                // anchor's parent.
                markFrom(anchor.parent);
            }
        }
    }

    // Counts one change below the edited node and each of its ancestors: an edit that undoes
    // one change can then tell whether another is still below them.
    void markFrom(int node) {
        // Starts with the node given, so callers pass the parent of what changed; either negative
        // marker ends the climb at once.
        for (; node >= 0; node = _edited.nodes[std::size_t(node)].parent) {
            ++_below[std::size_t(node)];
        }
    }

    DraftChangeSet& _set;
    FlatOutline _baseline;
    // Must stay declared before _moved and _below, which the constructor sizes from its nodes:
    // members are initialized in the order of declaration.
    FlatOutline _edited;
    std::vector<bool> _moved;
    std::vector<int> _below;
};

DraftChangeSet DraftChangeSet::compare(const OutlineList& baseline, const OutlineList& edited) {
    DraftChangeSet set;
    Comparison(set, baseline, edited).run();
    return set;
}

// Gives a set with no changes but with the origin table filled, so that itemChanged can work from
// it. The first walk counts the items, since the count bounds the origins accepted by the second.
DraftChangeSet DraftChangeSet::unchanged(const OutlineList& baseline) {
    DraftChangeSet set;
    std::size_t count = 0;
    walkOutline(baseline,
                [&](const OutlineItemPtr&, const OutlineList&, std::size_t, const OutlineItemPtr&) {
                    ++count;
                    return OutlineWalk::into;
                });
    set._baselineByOrigin.resize(count);
    walkOutline(baseline, [&](const OutlineItemPtr& item, const OutlineList&, std::size_t,
                              const OutlineItemPtr&) {
        if (item->origin && *item->origin >= 0 && std::size_t(*item->origin) < count &&
            !set._baselineByOrigin[std::size_t(*item->origin)]) {
            set._baselineByOrigin[std::size_t(*item->origin)] = item;
        }
        return OutlineWalk::into;
    });
    return set;
}

// To be called after an item's values were edited in place. It compares them with the baseline
// again and updates the entry, the modified count and the counts above the item.
void DraftChangeSet::itemChanged(const OutlineList& edited, const OutlineItemPtr& item) {
    if (const auto it = _changes.find(item); it != _changes.end()) {
        DraftNodeChange& change = it->second;
        // An added item has no earlier values to differ from, so it stays added whatever is
        // edited.
        if (change._type == DraftChangeType::added) {
            return;
        }
        const bool modified = differs(*change._before, *item);
        if (modified == change._modified) {
            return;
        }
        change._modified = modified;
        _modifiedCount += modified ? 1 : -1;
        // An item back at its baseline values loses its entry, and its ancestors one count. A
        // moved item keeps both, since it is still out of place.
        if (change._type == DraftChangeType::modified && !modified) {
            _changes.erase(it);
            _countAbove(edited, item, -1);
        }
        return;
    }
    // Unchanged until now, so paired with the baseline item its origin names: an item that was
    // not is added, or not in the outline the set was made for.
    if (!item->origin || *item->origin < 0 ||
        std::size_t(*item->origin) >= _baselineByOrigin.size()) {
        return;
    }
    const OutlineItemPtr& before = _baselineByOrigin[std::size_t(*item->origin)];
    // _countAbove stands last because it alters the counts: it runs only when there is a real
    // difference, and its false result, for an item not in this outline, leaves the set untouched.
    if (!before || !differs(*before, *item) || !_countAbove(edited, item, 1)) {
        return;
    }
    DraftNodeChange change(DraftChangeType::modified, before, item);
    change._modified = true;
    _changes.try_emplace(item, std::move(change));
    ++_modifiedCount;
}

// Adds change, 1 or -1, to the count of each ancestor of the item, not the item itself. A
// top-level item has none, and the result is still true.
bool DraftChangeSet::_countAbove(const OutlineList& edited, const OutlineItemPtr& item,
                                 int change) {
    std::vector<OutlineItemPtr> ancestors;
    if (!findAncestors(edited, item.get(), ancestors)) {
        return false;
    }
    for (const OutlineItemPtr& ancestor : ancestors) {
        const auto it = _changedBelow.try_emplace(ancestor, 0).first;
        it->second += change;
        // Entries at zero are erased because hasChangedDescendant tests only whether an entry
        // exists.
        if (it->second <= 0) {
            _changedBelow.erase(it);
        }
    }
    return true;
}

// Null means unchanged. Removed items are not found here, only through removedAfter and
// removedAtStart. The pointer leads into the set and dies when itemChanged erases the entry.
const DraftNodeChange* DraftChangeSet::changeFor(const OutlineItemPtr& item) const {
    const auto it = _changes.find(item);
    return it == _changes.end() ? nullptr : &it->second;
}

// The shared empty list lets a reference be returned when nothing was removed there.
const DraftChangeSet::ChangeList& DraftChangeSet::removedAfter(const OutlineItemPtr& item) const {
    static const ChangeList none;
    const auto it = _removedAfter.find(item);
    return it == _removedAfter.end() ? none : it->second;
}

const DraftChangeSet::ChangeList&
DraftChangeSet::removedAtStart(const OutlineItemPtr& parent) const {
    static const ChangeList none;
    const auto it = _removedAtStart.find(parent);
    return it == _removedAtStart.end() ? none : it->second;
}

// Says nothing of a change to the item itself; that is what changeFor answers.
bool DraftChangeSet::hasChangedDescendant(const OutlineItemPtr& item) const {
    return _changedBelow.contains(item);
}

// An item both moved and modified appears under both words, so the numbers may add up to more than
// the items changed.
QString DraftChangeSet::summary() const {
    QStringList parts;
    const auto count = [&](int n, const char* what) {
        if (n > 0) {
            parts << QString::number(n) + QLatin1Char(' ') + QLatin1String(what);
        }
    };
    count(_addedCount, "added");
    count(_modifiedCount, "modified");
    count(_movedCount, "moved");
    // What the user removed, with what went with it: one removal of a chapter is not 52.
    if (_removedCount > 0) {
        const int roots = std::max(1, _removedRoots);
        // Two removed chapters with three sections between them make a count of 5 and 2 roots,
        // which reads "2 removed, with 3 items under them".
        const int below = _removedCount - roots;
        QString removed = QString::number(roots) + QStringLiteral(" removed");
        if (below > 0) {
            removed += (below == 1 ? QStringLiteral(", with 1 item under ")
                                   : QStringLiteral(", with %1 items under ").arg(below)) +
                       (roots == 1 ? QStringLiteral("it") : QStringLiteral("them"));
        }
        parts << removed;
    }
    return parts.isEmpty() ? QStringLiteral("No outline differences detected.")
                           : parts.join(QStringLiteral(", "));
}

// Null gives "empty", which is how a tooltip shows the missing side of an added or removed item.
QString DraftNodeChange::describe(const OutlineItem* item, const PageLabels* labels) {
    if (item == nullptr) {
        return QStringLiteral("empty");
    }
    const QString label =
        OutlineItem::isBlankTitle(item->title) ? QStringLiteral("Untitled item") : item->title;
    QString pageText = item->page ? QStringLiteral("page ") + QString::number(*item->page)
                                  : QStringLiteral("no page");
    // The printed number is added only when there is a page and shownBeside returns text, as in
    // "Intro (page 5, printed iii)".
    if (const QString printed =
            item->page ? PageLabels::shownBeside(labels, *item->page) : QString();
        !printed.isEmpty()) {
        pageText += QStringLiteral(", printed ") + printed;
    }
    return label + QStringLiteral(" (") + pageText + QStringLiteral(")");
}

// The stored index counts from zero, so index 2 reads "position 3"; a place without a parent is at
// the top level.
QString DraftNodeChange::describe(const DraftPlace& place, const PageLabels* labels) {
    const QString position = QStringLiteral("position ") + QString::number(place.index + 1);
    return place.parent ? position + QStringLiteral(" under ") + describe(place.parent, labels)
                        : position + QStringLiteral(" at the top level");
}

// Covers the differences that describe leaves out: style, target and closed state. An added or
// removed item lacks one side and gives an empty list.
QStringList DraftNodeChange::lookChanges() const {
    QStringList said;
    if (!_before || !_after) {
        return said;
    }
    if (_before->style != _after->style) {
        said << QStringLiteral("style changed: ") + _before->style.describe() +
                    QStringLiteral(" \u2192 ") + _after->style.describe();
    }
    if (_before->target != _after->target) {
        // Two targets can differ and still be described in the same words; the text is then given
        // once, without an arrow.
        const QString from = OutlineTarget::describe(_before->target);
        const QString to = OutlineTarget::describe(_after->target);
        said << QStringLiteral("target changed: ") +
                    (from == to ? to : from + QStringLiteral(" \u2192 ") + to);
    }
    if (_before->closed != _after->closed) {
        said << (_after->closed ? QStringLiteral("closed in the PDF")
                                : QStringLiteral("opens in the PDF"));
    }
    return said;
}

// The before and after lines are built first and shared by the cases below; the look changes
// follow them, each with its first letter raised.
QString DraftNodeChange::tooltip(const PageLabels* labels) const {
    QString values = QStringLiteral("\nBefore: ") + describe(_before, labels) +
                     QStringLiteral("\nAfter: ") + describe(_after, labels);
    for (const QString& look : lookChanges()) {
        values += QStringLiteral("\n") + look.left(1).toUpper() + look.mid(1);
    }
    switch (_type) {
    case DraftChangeType::added:
    case DraftChangeType::modified:
        return (_type == DraftChangeType::added ? QStringLiteral("Item added")
                                                : QStringLiteral("Item modified")) +
               values;
    case DraftChangeType::moved: {
        // An item that only moved shows its two places and no values, since before and after would
        // read the same.
        const QString move = QStringLiteral("\nMoved from ") + describe(_from, labels) +
                             QStringLiteral(" to ") + describe(_to, labels);
        return _modified ? QStringLiteral("Item moved and modified") + move + values
                         : QStringLiteral("Item moved") + move;
    }
    case DraftChangeType::removed: {
        QString tip = QStringLiteral("Item removed") + values;
        if (_removedBelow > 0) {
            tip += _removedBelow == 1
                       ? QStringLiteral("\nWith 1 item under it")
                       : QStringLiteral("\nWith %1 items under it").arg(_removedBelow);
        }
        return tip;
    }
    }
    return {};
}

} // namespace quirewell
