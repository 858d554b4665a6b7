#pragma once

#include "model/outline_item.h"
#include "model/page_labels.h"

#include <QString>
#include <QStringList>

#include <unordered_map>
#include <vector>

namespace quirewell {

// Added and removed items are only that; an item kept from the baseline may be modified (title
// or page), moved, or both, and its change then has the type moved.
enum class DraftChangeType { added, modified, moved, removed };

// Where an item stands: its index among its siblings and the item they are the children of,
// null at the top level.
struct DraftPlace {
    OutlineItemPtr parent;
    int index = 0;
};

// One difference between the baseline outline and the edited one.
class DraftNodeChange {
public:
    DraftNodeChange(DraftChangeType type, OutlineItemPtr before, OutlineItemPtr after)
        : _type(type), _before(std::move(before)), _after(std::move(after)) {}

    DraftChangeType type() const { return _type; }
    // The baseline node; null for an added node.
    const OutlineItemPtr& before() const { return _before; }
    // The edited node; null for a removed node.
    const OutlineItemPtr& after() const { return _after; }
    // Whether the title, the page, the target, the style or the open state differs; also for
    // a moved node.
    bool isModified() const { return _modified; }
    bool isMoved() const { return _type == DraftChangeType::moved; }
    // For a moved node: its place in the baseline (a parent there is a baseline node) and in
    // the edited outline.
    const DraftPlace& from() const { return _from; }
    const DraftPlace& to() const { return _to; }
    // For a removed node: how many nodes under it were removed with it.
    int removedBelow() const { return _removedBelow; }

    // "Title (page N)" for one node, "empty" for none; with the printed page number where the
    // labels give another, "Title (page 5, printed 1)".
    static QString describe(const OutlineItem* item, const PageLabels* labels = nullptr);
    static QString describe(const OutlineItemPtr& item, const PageLabels* labels = nullptr) {
        return describe(item.get(), labels);
    }
    // "position 2 at the top level", "position 1 under Title (page N)".
    static QString describe(const DraftPlace& place, const PageLabels* labels = nullptr);
    QString tooltip(const PageLabels* labels = nullptr) const;
    // What changed of how the item looks and lands: "style changed: plain → bold",
    // "target changed: top of page → this position at 150%", "opens in the PDF".
    QStringList lookChanges() const;

private:
    friend class DraftChangeSet;

    DraftChangeType _type;
    OutlineItemPtr _before;
    OutlineItemPtr _after;
    bool _modified = false;
    DraftPlace _from;
    DraftPlace _to;
    int _removedBelow = 0;
};

// How an edited outline differs from its baseline. Edited items are paired with the baseline
// items they came from by their origin, the baseline item's place in display order: an item
// moved, inserted or removed changes no other item. Computed whole from the two trees and never
// updated: replace it after either tree changes.
class DraftChangeSet {
public:
    using ChangeList = std::vector<DraftNodeChange>;

    static DraftChangeSet empty() { return {}; }
    static DraftChangeSet compare(const OutlineList& baseline, const OutlineList& edited);
    // compare of the baseline with an exact copy of it, at the cost of a walk over it.
    static DraftChangeSet unchanged(const OutlineList& baseline);

    int addedCount() const { return _addedCount; }
    int modifiedCount() const { return _modifiedCount; }
    int movedCount() const { return _movedCount; }
    // Every item removed, those under a removed item too.
    int removedCount() const { return _removedCount; }
    // The items the user removed, not counting those that went with them.
    int removedRoots() const { return _removedRoots; }
    int total() const { return _addedCount + _modifiedCount + _movedCount + _removedCount; }

    // After the title, page, target, style or open state of one item of `edited` changed, and
    // nothing else of either tree: says the item as a whole comparison would. Costs that item
    // alone, and a walk to find its place when it starts or stops being modified.
    void itemChanged(const OutlineList& edited, const OutlineItemPtr& item);

    // The added, modified or moved change of an edited node, or null.
    const DraftNodeChange* changeFor(const OutlineItemPtr& item) const;
    // The removed nodes that stood right after the given edited node, in their order. Nodes
    // removed with their parent are not listed: the parent's change stands for them.
    const ChangeList& removedAfter(const OutlineItemPtr& item) const;
    // The removed nodes that stood first among the children of the given edited node (of the
    // top level for null), before any node still there.
    const ChangeList& removedAtStart(const OutlineItemPtr& parent) const;
    // Whether something strictly below the node was added, modified, moved or removed, or
    // moved away from below it.
    bool hasChangedDescendant(const OutlineItemPtr& item) const;

    // "1 added, 2 modified, 1 moved, 1 removed".
    QString summary() const;

private:
    class Comparison;

    // Adds `change` to the count of changes below each ancestor of `item` in `edited`; false
    // when the item is not there.
    bool _countAbove(const OutlineList& edited, const OutlineItemPtr& item, int change);

    int _addedCount = 0;
    int _modifiedCount = 0;
    int _movedCount = 0;
    int _removedCount = 0;
    int _removedRoots = 0;
    std::unordered_map<OutlineItemPtr, DraftNodeChange> _changes;
    std::unordered_map<OutlineItemPtr, ChangeList> _removedAfter;
    std::unordered_map<OutlineItemPtr, ChangeList> _removedAtStart;
    // Edited nodes with changes below them, with how many (a change that moved counts where it
    // went and where it left).
    std::unordered_map<OutlineItemPtr, int> _changedBelow;
    // The baseline node each origin pairs with; null for an origin no baseline node has.
    std::vector<OutlineItemPtr> _baselineByOrigin;
};

} // namespace quirewell
