#pragma once

#include "model/outline_item.h"

namespace quirewell {

// Where a dropped item goes relative to the target: in front of it or behind it among its
// siblings (the insertion zones), or as its last child (the rows).
enum class OutlineDropPlacement { before, after, under };

// The payload of a drag in the outline list.
struct DraggedOutlineItem {
    OutlineItemPtr item;
};

} // namespace quirewell
