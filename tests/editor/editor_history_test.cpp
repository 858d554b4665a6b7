// Undo and redo of the outline's edits, keyboard editing, find, and expanding everything.
#include "editor/outline_editor_page.h"

#include "editor/loaded_editor.h"

#include "support/outline_text.h"
#include "support/run_task.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::runTask;

// The number after each @ is the item's page and the indent is its depth. The shape gives the
// cases below their edges: A has two children that can swap, B has an only child, and C is last
// and childless. The expected trees are written out from this text, so a change here has to be
// carried into each of them.
constexpr std::string_view kBook = R"(
    A @1
      A1 @2
      A2 @3
    B @4
      B1 @5
    C @6
)";

// Dialogs are answered from queues on the host, so each helper pushes its answer first and only
// then runs the editor's task. The host also records what each dialog was asked, which the helpers
// check and then clear.
class EditorHistory : public testing::LoadedEditor {
protected:
    // "Import outline from text…" answered with three items.
    void importText(ImportPlacement placement) {
        host.importAnswers.push_back(
            OutlineImport{testing::parseOutline("X @7\n  X1 @8\nY @9"), placement});
        runTask(editor.importOutlineFromText());
        // Guards the [0] below from an empty list. A failed ASSERT leaves only this helper, not
        // the test that called it.
        ASSERT_EQ(host.importDialogs.size(), 1U);
        EXPECT_EQ(host.importDialogs[0].pageCount, 12);
        // The caller must have selected A2 before calling.
        EXPECT_EQ(host.importDialogs[0].selectedTitle, "A2");
        EXPECT_EQ(host.importDialogs[0].pdf, *editor.pdfBytes());
        // Several cases run against the same host, so a request left here would make the next size
        // check see 2.
        host.importDialogs.clear();
        EXPECT_EQ(editor.selectedItem(), item("X")) << "the first item imported is selected";
    }

    // "Outline from headings…" answered with two items at their headings' lines.
    void outlineFromHeadings() {
        OutlineList items = testing::parseOutline("H @2\n  H1 @3");
        // Only H gets an exact position. The 700 is read back below as the target's top.
        items[0]->target = OutlineTarget::position(std::nullopt, 700, std::nullopt);
        host.importAnswers.push_back(OutlineImport{items, ImportPlacement::after});
        runTask(editor.outlineFromHeadings());
        ASSERT_EQ(host.headingsDialogs.size(), 1U);
        EXPECT_EQ(host.headingsDialogs[0].pageCount, 12);
        EXPECT_EQ(host.headingsDialogs[0].pdf, *editor.pdfBytes());
        EXPECT_FALSE(host.headingsDialogs[0].outlineEmpty);
        EXPECT_TRUE(host.headingsDialogs[0].showPlace) << "for the viewport";
        host.headingsDialogs.clear();
        EXPECT_EQ(editor.selectedItem()->title, "H");
        EXPECT_EQ(editor.selectedItem()->target->top, 700) << "at its heading's line";
    }

    // The items of a tree with a page everywhere: loading leaves no step in the history.
    void loadBook() {
        // The check for no steps lets a test take any later count as its own edits.
        load(kBook);
        ASSERT_EQ(editor.undoSteps(), 0);
    }
};

TEST_F(EditorHistory, EachEditUndoesAndRedoesExactly) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        const char* after;
        const char* step; // as the undo button names it
    };
    // The lambdas look items up when they run, not when the table is built, because nothing is
    // loaded yet and each case loads the book afresh.
    const Case cases[] = {
        {"rename", [this] { editor.updateTitle(item("B1"), "Bee one"); },
         "A @1\n  A1 @2\n  A2 @3\nB @4\n  \"Bee one\" @5\nC @6", "rename"},
        {"re-page", [this] { editor.updatePage(item("C"), 9); },
         "A @1\n  A1 @2\n  A2 @3\nB @4\n  B1 @5\nC @9", "change page"},
        {"remove with children", [this] { editor.removeItem(editor.outline(), 0); },
         "B @4\n  B1 @5\nC @6", "remove"},
        {"add child", [this] { editor.addChild(editor.outline(), 2); },
         "A @1\n  A1 @2\n  A2 @3\nB @4\n  B1 @5\nC @6\n  \"\" @6", "add child"},
        {"add item by dialog",
         [this] {
             host.addAnswers.push_back(
                 AddOutlineItemRequest{"New", 4, AddItemPlacement::under, item("A")});
             runTask(editor.openAddItemDialog());
         },
         "A @1\n  A1 @2\n  A2 @3\n  New @4\nB @4\n  B1 @5\nC @6", "add item"},
        {"drag",
         [this] { editor.moveDraggedItem({item("A2")}, item("C"), OutlineDropPlacement::after); },
         "A @1\n  A1 @2\nB @4\n  B1 @5\nC @6\nA2 @3", "move"},
        {"drop under",
         [this] { editor.moveDraggedItem({item("C")}, item("B1"), OutlineDropPlacement::under); },
         "A @1\n  A1 @2\n  A2 @3\nB @4\n  B1 @5\n    C @6", "move"},
        {"Ctrl+Enter", [this] { editor.addItemNextTo(item("A1"), false); },
         "A @1\n  A1 @2\n  \"\" @2\n  A2 @3\nB @4\n  B1 @5\nC @6", "add item"},
        {"Ctrl+Shift+Enter", [this] { editor.addItemNextTo(item("C"), true); },
         "A @1\n  A1 @2\n  A2 @3\nB @4\n  B1 @5\nC @6\n  \"\" @6", "add child"},
        {"Alt+Up", [this] { editor.moveItemUp(item("A2")); },
         "A @1\n  A2 @3\n  A1 @2\nB @4\n  B1 @5\nC @6", "move"},
        {"Alt+Down", [this] { editor.moveItemDown(item("A")); },
         "B @4\n  B1 @5\nA @1\n  A1 @2\n  A2 @3\nC @6", "move"},
        {"Alt+Right", [this] { editor.indentItem(item("C")); },
         "A @1\n  A1 @2\n  A2 @3\nB @4\n  B1 @5\n  C @6", "move"},
        {"Alt+Left", [this] { editor.outdentItem(item("A1")); },
         "A @1\n  A2 @3\nA1 @2\nB @4\n  B1 @5\nC @6", "move"},
        {"Ctrl+Delete", [this] { editor.removeOutlineItem(item("B1")); },
         "A @1\n  A1 @2\n  A2 @3\nB @4\nC @6", "remove"},
        // Imported items, however many, are one step.
        {"import in place of the outline", [this] { importText(ImportPlacement::replace); },
         "X @7\n  X1 @8\nY @9", "import outline"},
        {"import after the outline", [this] { importText(ImportPlacement::after); },
         "A @1\n  A1 @2\n  A2 @3\nB @4\n  B1 @5\nC @6\nX @7\n  X1 @8\nY @9", "import outline"},
        {"import under the selected item", [this] { importText(ImportPlacement::under); },
         "A @1\n  A1 @2\n  A2 @3\n    X @7\n      X1 @8\n    Y @9\nB @4\n  B1 @5\nC @6",
         "import outline"},
        {"outline from headings", [this] { outlineFromHeadings(); },
         "A @1\n  A1 @2\n  A2 @3\nB @4\n  B1 @5\nC @6\nH @2\n  H1 @3", "outline from headings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadBook();
        const std::string before = tree_();
        // The import cases depend on this selection: placing under the selected item puts X at the
        // third level, below A2.
        const OutlineItemPtr selected = item("A2");
        editor.selectOutlineItem(selected);
        // Taken after the selection, so that only what the edit itself expands counts as new
        // further down.
        const QStringList expandedBefore = expanded();
        c.edit();
        const std::string after = tree_();
        const QStringList expandedAfter = expanded();
        EXPECT_EQ(after, canonicalOutline(c.after));
        // The load left 0 steps, so exactly 1 means that the edit was recorded and not split, even
        // where three items came in.
        EXPECT_EQ(editor.undoSteps(), 1);
        EXPECT_EQ(editor.undoText(), c.step);

        editor.undo();
        EXPECT_EQ(tree_(), before);
        EXPECT_EQ(editor.redoText(), c.step);
        EXPECT_FALSE(editor.canUndo());
        // This compares pointers, so undo must bring back the same item and not a copy with the
        // same title, even after an import replaced the whole outline.
        EXPECT_EQ(editor.selectedItem(), selected);
        EXPECT_EQ(editor.draftChanges().total(), 0) << "back to what the file holds";
        EXPECT_FALSE(editor.hasUnsavedChanges()) << "and so unchanged";

        editor.redo();
        EXPECT_EQ(tree_(), after);
        EXPECT_TRUE(editor.hasUnsavedChanges());
        // The exact total differs from edit to edit, so only a lower bound is asked for.
        EXPECT_GE(editor.draftChanges().total(), 1);
        // An expansion the edit made comes back with it, and goes with its undo.
        for (const QString& title : expandedAfter) {
            // Titles that were already expanded before the edit tell nothing about it and are
            // passed over.
            if (!expandedBefore.contains(title)) {
                EXPECT_TRUE(expanded().contains(title)) << title.toStdString();
            }
        }
    }
}

TEST_F(EditorHistory, TypingInOneFieldIsOneStepTwoFieldsAreTwo) {
    loadBook();
    // "C" becomes "Chapter" a keystroke at a time.
    const OutlineItemPtr c = item("C");
    // Six updates of the same field with no finishTyping between them join into one step.
    for (const QString& typed : QStringList{"Ch", "Cha", "Chap", "Chapt", "Chapte", "Chapter"}) {
        editor.updateTitle(c, typed);
    }
    EXPECT_EQ(editor.undoSteps(), 1);
    editor.updatePage(item("Chapter"), 7);
    editor.updatePage(item("Chapter"), 8);
    EXPECT_EQ(editor.undoSteps(), 2) << "the page field is another step";
    editor.finishTyping();
    // Same item and same field as the 8 before it, yet a new step, because finishTyping closed the
    // earlier one.
    editor.updatePage(item("Chapter"), 9);
    EXPECT_EQ(editor.undoSteps(), 3) << "the focus left the field between them";

    // The first undo takes 9 back to 8. The second takes back 7 and 8 together, which gives the 6
    // the book was loaded with.
    editor.undo();
    editor.undo();
    EXPECT_EQ(item("Chapter")->page, 6);
    editor.undo();
    EXPECT_EQ(tree_(), canonicalOutline(kBook));
    // Three undos bring the revision to 3, so the nine field updates before them did not raise it.
    EXPECT_EQ(editor.historyRevision(), 3);
}

TEST_F(EditorHistory, KeyboardMovesWithNowhereToGoAreRefused) {
    struct Case {
        const char* title;
        bool (OutlineEditorPage::*move)(const OutlineItemPtr&);
    };
    // A and A1 are first among their siblings, C and A2 last, and moving up or down does not leave
    // the parent. Indenting needs a sibling above to go under, which A and B1 lack. Outdenting
    // needs a parent, which A and C lack.
    const Case cases[] = {
        {"A", &OutlineEditorPage::moveItemUp},  {"C", &OutlineEditorPage::moveItemDown},
        {"A1", &OutlineEditorPage::moveItemUp}, {"A2", &OutlineEditorPage::moveItemDown},
        {"A", &OutlineEditorPage::indentItem},  {"B1", &OutlineEditorPage::indentItem},
        {"A", &OutlineEditorPage::outdentItem}, {"C", &OutlineEditorPage::outdentItem},
    };
    loadBook();
    // One load serves all the cases, since a refused move must leave the tree as it was.
    for (const auto& c : cases) {
        // The inner parentheses are needed: a call binds tighter than .* does.
        EXPECT_FALSE((editor.*c.move)(item(c.title))) << c.title;
    }
    EXPECT_EQ(tree_(), canonicalOutline(kBook));
    EXPECT_EQ(editor.undoSteps(), 0);
    EXPECT_FALSE(editor.hasUnsavedChanges());
}

TEST_F(EditorHistory, LoadingAndSavingClearTheHistory) {
    loadBook();
    editor.updateTitle(item("C"), "Changed");
    ASSERT_TRUE(editor.canUndo());
    loadBook();
    EXPECT_FALSE(editor.canUndo());

    QTemporaryDir dir;
    // Gives the history a step again, or the check after saving would pass without the save
    // clearing anything.
    editor.updateTitle(item("C"), "Changed");
    host.saveAnswers.push_back(dir.filePath("saved.pdf"));
    ASSERT_TRUE(runTask(editor.savePdf()));
    EXPECT_FALSE(editor.canUndo());
    EXPECT_FALSE(editor.canRedo());
}

TEST_F(EditorHistory, UndoGivesBackAPageBeforeOneOutsideTheDocument) {
    load("A @1", 12);
    editor.updatePage(item("A"), 5);
    // Without this, 5 and 5000 would be one step and undo would go back to page 1.
    editor.finishTyping();
    editor.updatePage(item("A"), 5000);
    // The document has 12 pages, but the number is kept as typed and not clamped.
    EXPECT_EQ(item("A")->page, 5000);
    const int revision = editor.historyRevision();
    editor.undo();
    EXPECT_EQ(item("A")->page, 5);
    EXPECT_GT(editor.historyRevision(), revision) << "the fields are told to show it";
}

TEST_F(EditorHistory, FindGoesThroughCollapsedPartsAndGivesTheExpansionBack) {
    load(R"(
        Étude @1
          Part etude @2
            Deep ÉTUDE @3
        Other @4
          Study @5
    )");
    // Expanded by hand before the search, so it must still be expanded after the search closes.
    editor.toggleExpanded(item("Other"));
    editor.openFind();
    editor.setFindText("etude");
    // Case and accents are ignored, so Étude, Part etude and Deep ÉTUDE match, while Study does
    // not.
    ASSERT_EQ(editor.findMatches().size(), 3u);
    EXPECT_EQ(editor.currentMatch(), 0);
    editor.findNext();
    editor.findNext();
    EXPECT_EQ(editor.currentMatch(), 2);
    // Showing match 2, Deep ÉTUDE, needs both of its ancestors expanded.
    EXPECT_EQ(expanded(), (QStringList{"Other", "Part etude", "Étude"}));
    editor.findNext();
    EXPECT_EQ(editor.currentMatch(), 0) << "after the last comes the first";
    editor.findPrevious();
    EXPECT_EQ(editor.currentMatch(), 2);
    editor.findPrevious();
    EXPECT_EQ(editor.currentMatch(), 1);
    editor.closeFind();
    EXPECT_FALSE(editor.findOpen());
    // The search stopped on match 1, Part etude, which needs only Étude expanded. Part etude was
    // itself expanded just to show match 2, so it collapses again.
    EXPECT_EQ(expanded(), (QStringList{"Other", "Étude"})) << "the path to the match stopped on";

    editor.openFind();
    editor.setFindText("nothing like it");
    EXPECT_TRUE(editor.findMatches().empty());
    // With no matches there is no current one, and -1 stands for that.
    EXPECT_EQ(editor.currentMatch(), -1);
    editor.closeFind();
    EXPECT_EQ(expanded(), (QStringList{"Other", "Étude"}));
    // Expanding and searching change only the view, so there is nothing to save.
    EXPECT_FALSE(editor.hasUnsavedChanges());
}

TEST_F(EditorHistory, ExpandAndCollapseAll) {
    loadBook();
    editor.expandAll();
    EXPECT_EQ(expanded(), (QStringList{"A", "B"})) << "only items with children";
    editor.collapseAll();
    EXPECT_TRUE(expanded().empty());
    EXPECT_FALSE(editor.hasUnsavedChanges());
    // Expansion on its own adds no undo step. It is restored only along with an edit.
    EXPECT_EQ(editor.undoSteps(), 0);
}

} // namespace
} // namespace quirewell
