#pragma once

#include "editor/dragged_outline_item.h"
#include "editor/outline_scroll_controller.h"
#include "model/outline_item.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace quirewell {

enum class OutlineKeyMove { up, down, indent, outdent };

// What the outline panel reports. The main window connects each to an editor operation; the
// lists handed over are lists of the edited outline, with the index of the row's item.
struct OutlinePanelActions {
    std::function<void(const OutlineItemPtr&)> onSelect;
    // The add dialog, offering first the row the keyboard was on, else the selected one.
    std::function<void(const OutlineItemPtr& current)> onAddItem;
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

    // The keyboard's and the header's; the item is the one whose row has the focus, or the
    // selected one.
    std::function<OutlineItemPtr(const OutlineItemPtr&, bool asChild)> onAddNextTo;
    // Up, down, indent, outdent: false when there is no place to go.
    std::function<bool(const OutlineItemPtr&, OutlineKeyMove)> onKeyMove;
    std::function<void(const OutlineItemPtr&)> onRemoveItem;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    // The focus left a field: the next keystroke starts a new undo step.
    std::function<void()> onFinishTyping;
    std::function<void()> onExpandAll;
    std::function<void()> onCollapseAll;
    std::function<void()> onOpenFind;
    std::function<void(const QString&)> onFindTextChanged;
    std::function<void()> onFindNext;
    std::function<void()> onFindPrevious;
    std::function<void()> onCloseFind;
    std::function<void()> onToggleTypePrinted;
    // How an item looks in a PDF reader, and whether its children show when the PDF opens.
    std::function<void(const OutlineItemPtr&, const OutlineStyle&)> onSetStyle;
    std::function<void(const OutlineItemPtr&)> onToggleBold;
    std::function<void(const OutlineItemPtr&)> onToggleItalic;
    std::function<void(const OutlineItemPtr&, bool open)> onSetOpenInPdf;
};

} // namespace quirewell
