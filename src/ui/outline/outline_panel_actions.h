#pragma once

#include "editor/dragged_outline_item.h"
#include "editor/outline_scroll_controller.h"
#include "model/outline_item.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace quirewell {

// What the outline panel reports. The main window connects each to an editor operation; the
// lists handed over are lists of the edited outline, with the index of the row's item.
struct OutlinePanelActions {
    std::function<void(const OutlineItemPtr&)> onSelect;
    std::function<void()> onAddItem;
    std::function<void(const OutlineList&, std::size_t)> onAddChild;
    std::function<void(const OutlineItemPtr&)> onToggleExpanded;
    std::function<void(const OutlineList&, std::size_t)> onRemove;
    std::function<void(const DraggedOutlineItem&, const OutlineItemPtr&, OutlineDropPlacement)>
        onMove;
    std::function<void(const OutlineItemPtr&)> onShowPage;
    std::function<void(const OutlineItemPtr&, const QString&)> onTitleChanged;
    std::function<void(const OutlineItemPtr&, std::optional<int>)> onPageChanged;
    // Asked while the list is built; a row's view is known by its key.
    std::function<RowKey(const OutlineItemPtr&)> rowKeyFor;
};

} // namespace quirewell
