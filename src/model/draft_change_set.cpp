#include "model/draft_change_set.h"

#include <QStringList>

namespace quirewell {

// The state of one comparison, shared by every level of the walk.
class DraftChangeSet::Comparison {
public:
    explicit Comparison(DraftChangeSet& set) : _set(set) {}

    // Pairs the two lists by position. Also answers whether anything in the edited list or
    // below it changed, so that changed ancestors are marked in the same walk: a node counts as
    // changed when it is added, modified or the anchor of removed nodes.
    bool compareLists(const OutlineList& baseline, const OutlineList& edited) {
        bool changed = false;
        const std::size_t common = std::min(baseline.size(), edited.size());
        for (std::size_t j = 0; j < common; ++j) {
            const auto& before = baseline[j];
            const auto& after = edited[j];
            if (before->title != after->title || before->page != after->page) {
                _set._changes.try_emplace(after, DraftChangeType::modified, before, after);
                ++_set._modifiedCount;
                changed = true;
            }
            if (compareLists(before->children, after->children)) {
                _set._changedAncestors.insert(after);
                changed = true;
            }
        }
        for (std::size_t j = common; j < edited.size(); ++j) {
            markAdded(edited[j]);
            changed = true;
        }
        // Removed nodes filed under no anchor (the edited list is empty) flag no ancestor.
        const OutlineItemPtr anchor = edited.empty() ? nullptr : edited.back();
        for (std::size_t j = common; j < baseline.size(); ++j) {
            markRemoved(baseline[j], anchor);
            changed = changed || anchor != nullptr;
        }
        return changed;
    }

private:
    void markAdded(const OutlineItemPtr& item) {
        _set._changes.try_emplace(item, DraftChangeType::added, nullptr, item);
        ++_set._addedCount;
        if (!item->children.empty()) {
            _set._changedAncestors.insert(item);
        }
        for (const auto& child : item->children) {
            markAdded(child);
        }
    }

    void markRemoved(const OutlineItemPtr& item, const OutlineItemPtr& anchor) {
        _set._removedAfter[anchor].emplace_back(DraftChangeType::removed, item, nullptr);
        ++_set._removedCount;
        for (const auto& child : item->children) {
            markRemoved(child, item);
        }
    }

    DraftChangeSet& _set;
};

DraftChangeSet DraftChangeSet::compare(const OutlineList& baseline, const OutlineList& edited) {
    DraftChangeSet set;
    Comparison comparison(set);
    comparison.compareLists(baseline, edited);
    return set;
}

const DraftNodeChange* DraftChangeSet::changeFor(const OutlineItemPtr& item) const {
    const auto it = _changes.find(item);
    return it == _changes.end() ? nullptr : &it->second;
}

const DraftChangeSet::ChangeList& DraftChangeSet::removedAfter(const OutlineItemPtr& item) const {
    static const ChangeList none;
    const auto it = _removedAfter.find(item);
    return it == _removedAfter.end() ? none : it->second;
}

bool DraftChangeSet::hasChangedDescendant(const OutlineItemPtr& item) const {
    return _changedAncestors.contains(item);
}

QString DraftChangeSet::summary() const {
    QStringList parts;
    if (_addedCount > 0) {
        parts << QString::number(_addedCount) + QStringLiteral(" added");
    }
    if (_modifiedCount > 0) {
        parts << QString::number(_modifiedCount) + QStringLiteral(" modified");
    }
    if (_removedCount > 0) {
        parts << QString::number(_removedCount) + QStringLiteral(" removed");
    }
    return parts.isEmpty() ? QStringLiteral("No outline differences detected.")
                           : parts.join(QStringLiteral(", "));
}

QString DraftNodeChange::describe(const OutlineItem* item) {
    if (item == nullptr) {
        return QStringLiteral("empty");
    }
    const QString label =
        OutlineItem::isBlankTitle(item->title) ? QStringLiteral("Untitled item") : item->title;
    const QString pageText = item->page ? QStringLiteral("page ") + QString::number(*item->page)
                                        : QStringLiteral("no page");
    return label + QStringLiteral(" (") + pageText + QStringLiteral(")");
}

QString DraftNodeChange::tooltip() const {
    switch (_type) {
    case DraftChangeType::added:
        return QStringLiteral("Node added\nBefore: empty\nAfter: ") + describe(_after);
    case DraftChangeType::modified:
        return QStringLiteral("Node modified\nBefore: ") + describe(_before) +
               QStringLiteral("\nAfter: ") + describe(_after);
    case DraftChangeType::removed:
        return QStringLiteral("Node removed\nBefore: ") + describe(_before) +
               QStringLiteral("\nAfter: empty");
    }
    return {};
}

} // namespace quirewell
