#pragma once

#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_row.h"

namespace quirewell {

// The first row widget wholly below the list's top edge: one a keystroke can be typed into.
inline OutlineRow* firstRowInView(OutlineListView* list) {
    for (const auto& e : list->entries()) {
        if (e.kind == OutlineListView::Entry::Kind::row && list->rowFor(e.item) != nullptr &&
            list->rowFor(e.item)->geometry().top() > 0) {
            return list->rowFor(e.item);
        }
    }
    return nullptr;
}

} // namespace quirewell
