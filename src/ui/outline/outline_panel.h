#pragma once

#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_panel_actions.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quirewell {

// The card in which the outline is edited: the header with "Add item" over the list of rows, or
// over a line that says why there is none.
class OutlinePanel : public QFrame {
    Q_OBJECT
public:
    struct Inputs {
        const OutlineList* items = nullptr;
        bool hasDocument = false;
        const std::unordered_set<OutlineItemPtr>* expandedItems = nullptr;
        OutlineItemPtr selectedItem;
        const DraftChangeSet* changes = nullptr; // while changes are shown
    };

    explicit OutlinePanel(OutlinePanelActions actions, QWidget* parent = nullptr);

    void setScrollController(OutlineScrollController* controller);
    void setInputs(const Inputs& inputs);

    QPushButton* addItemButton() const { return _addItem; }
    OutlineListView* list() const { return _list; }
    // The centred line shown instead of the list, empty while the list is shown.
    QString emptyText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OutlinePanelActions _actions;
    QPushButton* _addItem;
    QStackedWidget* _body;
    QLabel* _empty;
    OutlineListView* _list;
};

} // namespace quirewell
