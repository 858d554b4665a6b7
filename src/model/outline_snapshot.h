#pragma once

#include "model/outline_item.h"

#include <vector>

namespace quirewell {

// An outline's values at one moment, for another thread to encode while the outline is
// edited: each item's own values in display order, its kept entry shared, not copied. Taking
// one costs a copy of those values alone; the items are made again where it is read.
class OutlineSnapshot {
public:
    OutlineSnapshot() = default;
    explicit OutlineSnapshot(const OutlineList& items);

    // The outline as it was, in new items.
    OutlineList items() const;

private:
    struct Values {
        QString title;
        std::optional<int> page;
        std::optional<OutlineTarget> target;
        OutlineStyle style;
        bool closed = false;
        SharedKept kept;
        std::optional<int> origin;
        std::size_t children = 0;
    };

    std::vector<Values> _values;
    std::size_t _top = 0; // how many items the top level has
};

} // namespace quirewell
