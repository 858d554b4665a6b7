#pragma once

#include "model/outline_item.h"

#include <QString>

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quirewell {

enum class DraftChangeType { added, modified, removed };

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

    // "Title (page N)" for one node, "empty" for none.
    static QString describe(const OutlineItem* item);
    static QString describe(const OutlineItemPtr& item) { return describe(item.get()); }
    QString tooltip() const;

private:
    DraftChangeType _type;
    OutlineItemPtr _before;
    OutlineItemPtr _after;
};

// How an edited outline differs from its baseline, paired by position within each list.
// Computed whole from the two trees and never updated: replace it after either tree changes.
class DraftChangeSet {
public:
    using ChangeList = std::vector<DraftNodeChange>;

    static DraftChangeSet empty() { return {}; }
    static DraftChangeSet compare(const OutlineList& baseline, const OutlineList& edited);

    int addedCount() const { return _addedCount; }
    int modifiedCount() const { return _modifiedCount; }
    int removedCount() const { return _removedCount; }
    int total() const { return _addedCount + _modifiedCount + _removedCount; }

    // The added or modified change of an edited node, or null.
    const DraftNodeChange* changeFor(const OutlineItemPtr& item) const;
    // The removed nodes that belong after the given node (or at an empty list, for null).
    const ChangeList& removedAfter(const OutlineItemPtr& item) const;
    // Whether something strictly below the node was added, modified or removed after it.
    bool hasChangedDescendant(const OutlineItemPtr& item) const;

    QString summary() const;

private:
    class Comparison;

    int _addedCount = 0;
    int _modifiedCount = 0;
    int _removedCount = 0;
    std::unordered_map<OutlineItemPtr, DraftNodeChange> _changes;
    std::unordered_map<OutlineItemPtr, ChangeList> _removedAfter;
    std::unordered_set<OutlineItemPtr> _changedAncestors;
};

} // namespace quirewell
