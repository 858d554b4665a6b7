#pragma once

#include "editor/add_outline_item_request.h"
#include "model/page_labels.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>
#include <unordered_set>

class QButtonGroup;
class QFrame;
class QLabel;
class QLayout;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace quirewell {

class AddItemTargetList;

// The dialog that makes a new outline item: title, page, and where it goes in the tree.
class AddOutlineItemDialog : public QDialog {
    Q_OBJECT
public:
    // items is the outline the new item goes into; its items are listed as targets, never
    // changed. Only the list's elements are copied, so targets are the outline's own items.
    // `selected`, the row selected in the outline or none, is the target offered first.
    // `labels`, the document's printed page numbers, follow the targets' pages, and the page
    // field reads them as the rows' page fields do: with `typePrinted`, a plain number too.
    AddOutlineItemDialog(const OutlineList& items, int pageCount, OutlineItemPtr selected,
                         QWidget* parent = nullptr, PageLabels labels = {},
                         bool typePrinted = false);

    // Shows the dialog modally over parent; none when it closes without a request.
    static QCoro::Task<std::optional<AddOutlineItemRequest>>
    ask(QWidget* parent, const OutlineList& items, int pageCount, OutlineItemPtr selected,
        PageLabels labels = {}, bool typePrinted = false);

    const std::optional<AddOutlineItemRequest>& request() const { return _request; }

    AddItemPlacement placement() const { return _placement; }
    const OutlineItemPtr& target() const { return _target; }
    // Bottom and top need no target, the others do; the text fields never stop a request.
    bool canSubmit() const;

    QLineEdit* titleField() const { return _titleField; }
    QLineEdit* pageField() const { return _pageField; }
    // How the item's page opens: top of page, fit page, fit width, fit height.
    QComboBox* opensField() const { return _opens; }
    // Under the page field: what its text gives.
    QLabel* pageNote() const { return _pageNote; }
    QToolButton* segment(AddItemPlacement placement) const;
    // The bordered box around the target list; shown only for placements that need a target.
    QFrame* targetBox() const { return _targetBox; }
    AddItemTargetList* targetList() const { return _targetList; }
    QPushButton* addButton() const { return _addButton; }
    QPushButton* cancelButton() const { return _cancelButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The title and page fields over the placement and the targets, in the area that scrolls
    // them; the buttons under it.
    QWidget* _makeFields();
    QScrollArea* _makeScrollArea(QWidget* content, int scrollBarWidth);
    QLayout* _makeButtons(int scrollBarWidth);
    void _chainTabOrder();
    QWidget* _makePlacementControl();
    // The box of target rows, with the gap above it.
    QWidget* _makeTargetArea();
    void _choosePlacement(AddItemPlacement placement);
    // Expands the dialog's rows down to the item selected in the outline.
    void _openPathToSelected();
    void _chooseTarget(const OutlineItemPtr& item);
    void _toggleTargetExpanded(const OutlineItemPtr& item);
    // The page the field's text gives, within the document; none for text that is no page.
    std::optional<int> _typedPage() const;
    void _showPageNote();
    void _submit();
    // Return: adds, or when a target is still missing, goes to the list to choose one.
    void _submitFromKeyboard();
    // Brings the widgets in line with the placement and the target.
    void _refresh();
    int _targetBoxHeight() const;
    void _fitToContent();

    OutlineList _items;
    int _pageCount = 0;
    PageLabels _labels;
    bool _typePrinted = false;
    std::unordered_set<OutlineItemPtr> _expandedTargets;
    AddItemPlacement _placement = AddItemPlacement::bottom;
    OutlineItemPtr _target;
    OutlineItemPtr _selected;       // none when the outline holds no such item
    OutlineList _selectedAncestors; // from the top level down
    std::optional<AddOutlineItemRequest> _request;

    QScrollArea* _scroll = nullptr;
    QLineEdit* _titleField = nullptr;
    QLineEdit* _pageField = nullptr;
    QComboBox* _opens = nullptr;
    QLabel* _pageNote = nullptr;
    QButtonGroup* _segmentGroup = nullptr;
    std::array<QToolButton*, 5> _segments{};
    QWidget* _targetArea = nullptr; // the box and the gap above it
    QFrame* _targetBox = nullptr;
    AddItemTargetList* _targetList = nullptr;
    QLabel* _noTargets = nullptr;
    QPushButton* _addButton = nullptr;
    QPushButton* _cancelButton = nullptr;
};

} // namespace quirewell
