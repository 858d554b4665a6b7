// Operations on the edited outline and the view state that goes with it.
#include "editor/outline_editor_page.h"

namespace quirewell {

void OutlineEditorPage::selectOutlineItem(const OutlineItemPtr& item) {
    _selectedItem = _selectedItem == item ? nullptr : item;
    repaint();
}

void OutlineEditorPage::toggleExpanded(const OutlineItemPtr& item) {
    if (!_expandedItems.erase(item)) {
        _expandedItems.insert(item);
    }
    repaint();
}

} // namespace quirewell
