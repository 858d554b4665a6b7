#pragma once

#include "model/outline_item.h"

#include <cstddef>
#include <vector>

namespace quirewell {

// What a visit tells the walk to do after an item.
enum class OutlineWalk { into, past, stop };

// Visits the items below `items` in display order: each item before its children, its subtree
// before its next sibling. Iterative, so no outline is deep enough to exhaust the stack.
// `visit(item, siblings, index, parent)` is given the list that holds the item, its place
// there and the item whose children that list is (none at the top), and answers whether to go
// into the item's children, past them, or to stop.
template <class List, class Visit> void walkOutline(List& items, Visit visit) {
    struct Frame {
        List* list;
        std::size_t next;
        OutlineItemPtr parent;
    };
    std::vector<Frame> stack{{&items, 0, nullptr}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.list->size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t index = frame.next++;
        const OutlineItemPtr& item = (*frame.list)[index];
        const OutlineWalk next = visit(item, *frame.list, index, frame.parent);
        if (next == OutlineWalk::stop) {
            return;
        }
        if (next == OutlineWalk::into && !item->children.empty()) {
            stack.push_back({&item->children, 0, item});
        }
    }
}

} // namespace quirewell
