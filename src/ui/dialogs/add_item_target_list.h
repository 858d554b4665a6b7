#pragma once

#include "model/page_labels.h"

#include "model/outline_item.h"

#include <QListView>
#include <QPersistentModelIndex>

#include <functional>
#include <unordered_set>

namespace quirewell {

// The add dialog's list of target rows: the outline flattened down through the dialog's own
// expanded items. The rows are painted, not widgets, so an outline of any size opens at once.
// It never changes the selection by itself: the dialog selects the chosen target, so a click on
// an expand button leaves the choice alone.
class AddItemTargetList : public QListView {
    Q_OBJECT
public:
    // What the rows hold besides their title (Qt::DisplayRole) and the text a screen reader
    // speaks (Qt::AccessibleTextRole).
    static constexpr int pageTextRole = Qt::UserRole + 1; // "Page N", or no value
    static constexpr int depthRole = Qt::UserRole + 2;    // 0 for the top level
    static constexpr int hasChildrenRole = Qt::UserRole + 3;
    static constexpr int expandedRole = Qt::UserRole + 4;

    // The expanded set and the printed page numbers are the dialog's; the list reads them.
    AddItemTargetList(const OutlineList& items, const std::unordered_set<OutlineItemPtr>& expanded,
                      const PageLabels& labels, QWidget* parent = nullptr);

    // A row was tapped or chosen from the keyboard.
    std::function<void(OutlineItemPtr)> onChoose;
    // A row's expand button was pressed, or the arrow keys asked to expand or collapse.
    std::function<void(OutlineItemPtr)> onToggle;

    // After the item entered or left the expanded set: shows or hides what lies below it,
    // leaving the other rows (and the current row) in place.
    void updateExpansion(const OutlineItemPtr& item);
    // Selects the chosen target's row; none, or a target in a collapsed part, selects nothing.
    void showChosen(const OutlineItemPtr& target);
    // Scrolls the item's row to the middle of the list, once the list has its size.
    void reveal(const OutlineItemPtr& item);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class RowModel;
    class RowDelegate;

    const OutlineItemPtr& _itemAt(const QModelIndex& index) const;

    const std::unordered_set<OutlineItemPtr>& _expanded;
    RowModel* _rows;
    QPersistentModelIndex _pressed;
    // Where the keyboard was when the focus left; restored when it comes back.
    QPersistentModelIndex _left;
    // The row to keep in the middle while the dialog lays the list out, until the user scrolls.
    QPersistentModelIndex _revealed;
};

} // namespace quirewell
