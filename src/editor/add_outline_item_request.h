#pragma once

#include "model/outline_item.h"

#include <QString>

#include <optional>

namespace quirewell {

// Where a new item goes: the ends of the top level need no target; the others place the item
// relative to a target item. Listed in the order the add dialog offers them.
enum class AddItemPlacement { bottom, top, after, before, under };

// The entry of the selected-text menu that opens the second menu; the other entries are
// placements.
enum class PdfSelectionAction { addElsewhere };

// What the add dialog answers.
struct AddOutlineItemRequest {
    QString title;           // trimmed; may be empty
    std::optional<int> page; // clamped to the document; none when the field held no integer
    AddItemPlacement placement = AddItemPlacement::bottom;
    OutlineItemPtr target; // the chosen item itself, or none
    // How the page opens: none is the top of the page.
    std::optional<OutlineTarget> opens = std::nullopt;
};

} // namespace quirewell
