#pragma once

#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_panel_actions.h"

#include <QCheckBox>
#include <QFrame>

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace quirewell {

// The card in which the outline is edited: the header with find, expand and collapse all, undo,
// redo and "Add item" over the list of rows, or over a line that says why there is none. The
// outline's keyboard shortcuts live here.
class OutlinePanel : public QFrame {
    Q_OBJECT
public:
    struct Inputs {
        const OutlineList* items = nullptr;
        bool hasDocument = false;
        const std::unordered_set<OutlineItemPtr>* expandedItems = nullptr;
        OutlineItemPtr selectedItem;
        const DraftChangeSet* changes = nullptr; // while changes are shown
        // A load or a save runs: the keyboard changes nothing until it ends, or the save
        // would replace what it changed.
        bool busy = false;
        // Undo: what the next step would undo or redo; empty when there is none.
        QString undoText;
        QString redoText;
        int historyRevision = 0;
        // Find, while it is open.
        bool findOpen = false;
        QString findText;
        const OutlineList* findMatches = nullptr;
        const std::unordered_set<OutlineItemPtr>* findMatchSet = nullptr; // the same, to look up
        int currentMatch = -1;
        int pageCount = 0;
        const PageLabels* pageLabels = nullptr;
        bool typePrinted = false;
        bool pageLabelsChanged = false;  // said while changes are shown
        bool showOutlineChanged = false; // so is the document's page mode
        bool showOutline = false;
        // Set anew to have a field of the item take the keyboard, scrolled into view.
        struct FieldToFocus {
            OutlineItemPtr item;
            bool pageField = false;
            int request = 0; // a new number for each request
        } fieldToFocus;
        // OutlineEditorPage::outlineShapeRevision: the same, the rows stand where they stood.
        std::uint64_t shapeRevision = 0;
    };

    explicit OutlinePanel(OutlinePanelActions actions, QWidget* parent = nullptr);

    void setScrollController(OutlineScrollController* controller);
    void setInputs(const Inputs& inputs);

    QPushButton* addItemButton() const { return _addItem; }
    QCheckBox* typePrintedBox() const { return _typePrinted; }
    QLabel* pageLabelsChangedLabel() const { return _labelsChanged; }
    QToolButton* undoButton() const { return _undo; }
    QToolButton* redoButton() const { return _redo; }
    QToolButton* expandAllButton() const { return _expandAll; }
    QToolButton* collapseAllButton() const { return _collapseAll; }
    QToolButton* findButton() const { return _find; }
    QLineEdit* findField() const { return _findField; }
    // "3 of 41", "No matches", or empty before anything is searched for.
    QString findCount() const;
    OutlineListView* list() const { return _list; }
    // The centred line shown instead of the list, empty while the list is shown.
    QString emptyText() const;

    // The shortcuts of the outline, as the shortcuts sheet lists them: keys and what they do.
    static std::vector<std::pair<QString, QString>> shortcuts();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The title with the header's buttons; the find bar under it; the list, or the line that
    // stands in for it.
    QLayout* _makeHeader();
    QWidget* _makeFindBar();
    QWidget* _makeBody();
    void _addShortcuts();
    // The item the keyboard works on: the focused row's, or the selected one.
    OutlineItemPtr _currentItem() const;
    void _shortcut(const QList<QKeySequence>& keys, std::function<void()> run);
    void _addNextTo(bool asChild);
    void _keyMove(OutlineKeyMove move);

    OutlinePanelActions _actions;
    Inputs _inputs;
    QPushButton* _addItem;
    QCheckBox* _typePrinted;
    QLabel* _labelsChanged;
    QToolButton* _find;
    QToolButton* _expandAll;
    QToolButton* _collapseAll;
    QToolButton* _undo;
    QToolButton* _redo;
    QWidget* _findBar;
    QLineEdit* _findField;
    QLabel* _findCount;
    QToolButton* _findClose;
    QStackedWidget* _body;
    QLabel* _empty;
    OutlineListView* _list;
    OutlineItemPtr _lastMatch; // the match gone to while find is open
    // The row whose field had the keyboard last, while the focus has gone nowhere but to the
    // "Add item" button since: the add dialog offers it first, as it offers a selected row.
    OutlineItemPtr _keyboardItem;
    int _focusRequest = 0; // the last field-to-focus request carried out
};

} // namespace quirewell
