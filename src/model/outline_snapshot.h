#pragma once

#include "model/outline_item.h"

#include <cstdint>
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
    // Most items look as their kept entry says (or, new, as new items do): only the others
    // keep their target, style and open state, beside the values.
    struct Values {
        QString title;
        SharedKept kept;
        std::optional<int> page;
        std::optional<int> origin;
        std::uint32_t children = 0;
        std::int32_t look = -1; // the place of its look in _looks, or -1
    };
    struct Look {
        std::optional<OutlineTarget> target;
        OutlineStyle style;
        bool closed = false;
    };

    std::vector<Values> _values;
    std::vector<Look> _looks;
    std::size_t _top = 0; // how many items the top level has
};

} // namespace quirewell
