// The outline from the keyboard, through QTest key input on the real window: adding, moving,
// walking the fields, undoing, finding, expanding and collapsing everything.
#include "ui/dialogs/keyboard_shortcuts_dialog.h"

#include "outline_window.h"
#include "support/thread_pool_gate.h"
#include "window_files.h"

#include <QTemporaryDir>

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::printOutline;

// Keys go to whichever widget holds the focus, so a test places the focus once and each later key
// lands where the one before it left the focus. The outcome is read from the editor's outline as
// printed text, not from the rows alone.
class OutlineKeyboard : public testing::OutlineWindow {
protected:
    OutlineKeyboard() : OutlineWindow({1000, 700}) {}

    OutlinePanel* panel() { return window.outlinePanel(); }
    QWidget* focus() { return QApplication::focusWidget(); }
    std::string tree() { return printOutline(editor().outline()); }

    // Puts the cursor at the end with nothing selected, so that text typed next is appended to the
    // title. The ASSERT leaves this helper but not the calling test, which goes on after the
    // failure.
    void focusTitle(const QString& title) {
        QLineEdit* field = row(title)->titleField();
        field->setFocus();
        field->end(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    }
    // The focus is looked up afresh at each call, because a key may have moved it to another row's
    // field.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focus(), key, modifiers);
    }
};

TEST_F(OutlineKeyboard, CtrlEnterAddsAnItemToTypeInto) {
    load("A @3\n  A1 @4\nB @5");
    focusTitle("A");
    press(Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(focus(), "New");
    // The row is looked up by the title just typed, so this also shows that the typing reached the
    // new item.
    focusTitle("New");
    press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(focus(), "Child");
    // New takes page 3 from A and stands behind A's whole subtree, not between A and A1. With
    // Shift the new item goes under the focused one, and Child takes page 3 from New.
    EXPECT_EQ(tree(), canonicalOutline("A @3\n  A1 @4\nNew @3\n  Child @3\nB @5"));
    EXPECT_EQ(focus(), row("Child")->titleField());
    // The four are adding New, its three letters as one step, adding Child and its five letters as
    // one step.
    EXPECT_EQ(editor().undoSteps(), 4) << "each addition and each title typed";
}

TEST_F(OutlineKeyboard, AltArrowsMoveTheFocusedItemAndKeepItsFocus) {
    // The cases share one tree, so each starts from the result of the one before and their order
    // matters.
    struct Case {
        Qt::Key key;
        const char* after;
    };
    // One item, moved step by step; where there is no place to go nothing changes.
    const Case cases[] = {
        {Qt::Key_Up, "A @1\n  A2 @3\n  A1 @2\nB @4"},
        {Qt::Key_Up, "A @1\n  A2 @3\n  A1 @2\nB @4"},
        {Qt::Key_Left, "A @1\n  A1 @2\nA2 @3\nB @4"},
        {Qt::Key_Left, "A @1\n  A1 @2\nA2 @3\nB @4"},
        {Qt::Key_Down, "A @1\n  A1 @2\nB @4\nA2 @3"},
        {Qt::Key_Down, "A @1\n  A1 @2\nB @4\nA2 @3"},
        {Qt::Key_Right, "A @1\n  A1 @2\nB @4\n  A2 @3"},
        {Qt::Key_Right, "A @1\n  A1 @2\nB @4\n  A2 @3"},
    };
    load("A @1\n  A1 @2\n  A2 @3\nB @4");
    // A2 lies under A and has no row to focus until A is expanded.
    editor().expandAll();
    focusTitle("A2");
    // Each key comes twice: the first press moves A2, the second finds no place to go. After Up it
    // is already the first child, after Left already at top level, after Down the last item, and
    // after Right it is B's first child, with no sibling above to go under.
    for (const auto& c : cases) {
        press(c.key, Qt::AltModifier);
        EXPECT_EQ(tree(), canonicalOutline(c.after))
            << QKeySequence(c.key).toString().toStdString();
        EXPECT_EQ(focus(), row("A2")->titleField());
    }
    // The focus is still in A2 after the loop, so A2 is what goes, leaving B without children.
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(tree(), canonicalOutline("A @1\n  A1 @2\nB @4"));
}

TEST_F(OutlineKeyboard, UpAndDownWalkTheFieldsThroughRowsNotYetMade) {
    std::string flat;
    for (int i = 1; i <= 300; ++i) {
        flat += "Item " + std::to_string(i) + " @1\n";
    }
    load(flat);
    ASSERT_EQ(list()->rowFor(item("Item 200")), nullptr) << "far below, no row yet";
    focusTitle("Item 1");
    // 199 presses lead from Item 1 to Item 200, and each needs a row below to exist by the time it
    // is handled.
    for (int i = 1; i < 200; ++i) {
        press(Qt::Key_Down);
    }
    EXPECT_EQ(focus(), row("Item 200")->titleField());
    QTest::keyClick(focus(), Qt::Key_Tab);
    ASSERT_EQ(focus(), row("Item 200")->pageField());
    // Up keeps to the page column: two presses from Item 200 give the page field of Item 198, not
    // a title.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(focus(), row("Item 198")->pageField()) << "the same field of the row above";
    // The walk passed 200 items, so a list that kept each row it made would hold far more than 60.
    EXPECT_LT(list()->rowWidgetCount(), 60u) << "the list stays virtualised";
}

TEST_F(OutlineKeyboard, CtrlZUndoesTheOutlineNotTheField) {
    load("Alpha @1\nB @2");
    focusTitle("Alpha");
    QTest::keyClicks(focus(), "xyz");
    EXPECT_EQ(panel()->undoButton()->toolTip(), "Undo rename");
    // A QLineEdit has an undo of its own for this key. Here the key has to reach the outline's
    // history, which takes back the three letters as one rename.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(tree(), canonicalOutline("Alpha @1\nB @2"));
    EXPECT_EQ(row("Alpha")->titleField()->text(), "Alpha");
    EXPECT_EQ(panel()->redoButton()->toolTip(), "Redo rename");
    // One undo emptied the history, so the three letters made a single step.
    EXPECT_FALSE(panel()->undoButton()->isEnabled());
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(row("Alphaxyz")->titleField()->text(), "Alphaxyz");
    // Ctrl+Shift+Z is a second key for redo. Taken for a plain undo it would bring back "Alpha",
    // which the next line would catch.
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tree(), canonicalOutline("Alphaxyz @1\nB @2")) << "nothing left to redo";
}

TEST_F(OutlineKeyboard, FindStepsThroughMatchesInCollapsedParts) {
    // The search ignores case and accents: "etude" is in Étude, Deep etude and Last ETUDE, in that
    // order, but not in Part or Other.
    load(R"(
        Étude @1
          Part @2
            Deep etude @3
        Other @4
          Last ETUDE @5
    )");
    focusTitle("Étude");
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(focus(), panel()->findField());
    QTest::keyClicks(focus(), "etude");
    EXPECT_EQ(panel()->findCount(), "1 of 3");
    press(Qt::Key_Return);
    EXPECT_EQ(panel()->findCount(), "2 of 3");
    ASSERT_TRUE(window.settle()) << "the match is brought into view over the next frames";
    ASSERT_NE(list()->rowFor(item("Deep etude")), nullptr) << "its path was expanded";
    EXPECT_TRUE(row("Deep etude")->state().isCurrentMatch);
    EXPECT_TRUE(row("Étude")->state().isMatch);
    EXPECT_FALSE(row("Part")->state().isMatch);
    press(Qt::Key_F3);
    EXPECT_EQ(panel()->findCount(), "3 of 3");
    // Back from the third match to the second with Shift+F3, then to the first with Shift+Enter.
    press(Qt::Key_F3, Qt::ShiftModifier);
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(panel()->findCount(), "1 of 3");
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(panel()->findCount(), "3 of 3") << "before the first comes the last";
    press(Qt::Key_Escape);
    EXPECT_FALSE(panel()->findField()->isVisible());
    EXPECT_EQ(focus(), row("Last ETUDE")->titleField()) << "the keyboard goes on from there";
    EXPECT_TRUE(editor().expandedItems().contains(item("Other")))
        << "the path to the match stopped on stays open";
    // Étude was opened just to show the second match. The search ended under Other, so Étude is
    // closed again.
    EXPECT_FALSE(editor().expandedItems().contains(item("Étude")));
}

TEST_F(OutlineKeyboard, ExpandAndCollapseAllFromKeysAndButtons) {
    load("A @1\n  A1 @2\n    A11 @3\nB @4\n  B1 @5");
    focusTitle("A");
    press(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    // The three are A, A1 and B; the leaves A11 and B1 are not counted.
    EXPECT_EQ(editor().expandedItems().size(), 3u);
    press(Qt::Key_Minus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(editor().expandedItems().empty());
    panel()->expandAllButton()->click();
    EXPECT_EQ(editor().expandedItems().size(), 3u);
    EXPECT_EQ(panel()->expandAllButton()->toolTip(), "Expand all (Ctrl+Shift+Plus)");
    panel()->collapseAllButton()->click();
    EXPECT_TRUE(editor().expandedItems().empty());
}

TEST_F(OutlineKeyboard, KeysChangeNothingWhileASaveRuns) {
    load("A @1\nB @2");
    focusTitle("A");
    // Gives Ctrl+Z an edit to take back, so that a working undo would show in the tree.
    QTest::keyClicks(focus(), "x");
    QTemporaryDir dir;
    testing::answerSaveDialog(dir.filePath("saved.pdf"));
    // Declared outside the block because the task has to outlive the gate: it is started under the
    // gate and run to its end after it.
    std::optional<QCoro::Task<bool>> saving;
    {
        testing::ThreadPoolGate gate;
        saving = editor().savePdf();
        ASSERT_TRUE(editor().isSaving());
        // The save writes the outline as it was when it began, then takes the saved file's:
        // an edit now would be lost without a word.
        for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
                 {Qt::Key_Z, Qt::ControlModifier},
                 {Qt::Key_Return, Qt::ControlModifier},
                 {Qt::Key_Down, Qt::AltModifier},
                 {Qt::Key_Delete, Qt::ControlModifier}}) {
            // Sent to the window itself, so the check does not depend on which widget has the
            // focus during a save.
            QTest::keyClick(&window, key, modifiers);
        }
        // Each of the four keys would show here: the title back to "A", an added item, Ax behind
        // B, or Ax gone.
        EXPECT_EQ(tree(), canonicalOutline("Ax @1\nB @2"));
    }
    EXPECT_TRUE(testing::runTask(std::move(*saving)));
}

TEST_F(OutlineKeyboard, F1ShowsEveryShortcut) {
    load("A @1");
    press(Qt::Key_F1);
    KeyboardShortcutsDialog* sheet = window.findChild<KeyboardShortcutsDialog*>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }));
    QStringList keys;
    for (int r = 0; r < sheet->table()->rowCount(); ++r) {
        keys << sheet->table()->item(r, 0)->text();
    }
    for (const char* key :
         {"Ctrl+Z", "Ctrl+Enter", "Alt+Right", "Ctrl+F", "Ctrl+Shift+Plus", "F1", "Ctrl+S"}) {
        // Compares whole cell texts, so the sheet has to write "Ctrl+Enter" and not "Ctrl+Return".
        EXPECT_TRUE(keys.contains(key)) << key;
    }
    sheet->reject();
}

} // namespace
} // namespace quirewell
