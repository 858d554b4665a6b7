/*
 * Drives the editor page through selecting, editing, removing, moving, adding and undoing, and
 * compares the outline it ends up with against one written as indented text. The fixture's load()
 * builds a PDF from such text and opens it, which replaces the outline, so items have to be looked
 * up again by title after each load. tree_() prints the live outline and canonicalOutline() brings
 * the expected text into the same form. Most tests are tables whose cases load afresh, so that
 * selection, expansion and the unsaved mark of one case do not reach the next. Dialogs are
 * answered by the fake host from a queue filled beforehand.
 */
#include "editor/outline_editor_page.h"
#include "model/saved_values.h"

#include "editor/loaded_editor.h"

#include "support/fake_editor_host.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::parseOutline;
using testing::PdfBuilder;
using testing::printOutline;
using testing::runTask;

using EditorTree = testing::LoadedEditor;

TEST_F(EditorTree, SelectingTogglesAndMoves) {
    // Both items carry a page on purpose: load() takes the page off an item written without one
    // through updatePage(), and that alone would make the last check of this test fail.
    load("A @1\nB @2");
    editor.selectOutlineItem(item("A"));
    EXPECT_EQ(editor.selectedItem(), item("A"));
    editor.selectOutlineItem(item("A"));
    EXPECT_EQ(editor.selectedItem(), nullptr);
    editor.selectOutlineItem(item("A"));
    editor.selectOutlineItem(item("B"));
    EXPECT_EQ(editor.selectedItem(), item("B"));
    editor.toggleExpanded(item("A"));
    EXPECT_EQ(expanded(), QStringList{"A"});
    editor.toggleExpanded(item("A"));
    EXPECT_TRUE(expanded().empty());
    EXPECT_FALSE(editor.hasUnsavedChanges()) << "selection and expansion are no edits";
}

// The outline keeps the number exactly as typed, even out of range; only pageInstead() works out
// what a saved file would hold. That lets the user's input stand while the difference can still be
// told.
TEST_F(EditorTree, PagesAreStoredAsTypedAndTheSavedPageIsKnown) {
    struct Case {
        int pages;
        std::optional<int> typed;
        std::optional<int> written; // none when written as typed
    };
    // With 12 pages, -4 and INT_MIN become 1, 5000 becomes 12, and no page at all becomes 1; 7 and
    // 12 are in range and need no replacement. A document with no pages has no range to fit into,
    // so 7 stays 7.
    const Case cases[] = {
        {12, 0, 1},  {12, -4, 1},  {12, 7, {}}, {12, 5000, 12},
        {12, {}, 1}, {12, 12, {}}, {0, 7, {}},  {12, INT_MIN, 1},
    };
    for (const auto& c : cases) {
        load(c.pages > 0 ? "A @1" : "A", c.pages);
        ASSERT_EQ(editor.pageCount(), c.pages);
        editor.updatePage(editor.outline()[0], c.typed);
        EXPECT_EQ(editor.outline()[0]->page, c.typed) << c.pages << " pages";
        EXPECT_EQ(SavedValues::pageInstead(*editor.outline()[0], c.pages), c.written)
            << c.pages << " pages, typed " << c.typed.value_or(-999);
        EXPECT_TRUE(editor.hasUnsavedChanges());
    }
}

// Outer and double spaces survive, and so does an empty title: nothing is trimmed or refused on
// the way into the outline.
TEST_F(EditorTree, TitlesAreStoredAsTyped) {
    load("A @1");
    for (const QString& typed : {QStringLiteral("  Two  words "), QString()}) {
        editor.updateTitle(editor.outline()[0], typed);
        EXPECT_EQ(editor.outline()[0]->title, typed);
    }
    EXPECT_TRUE(editor.hasUnsavedChanges());
}

TEST_F(EditorTree, RemovingClearsASelectionInsideTheRemovedSubtree) {
    struct Case {
        const char* selected;
        const char* removedParent; // "" for the top level
        std::size_t index;
        const char* after;
        bool selectionKept;
    };
    // Removing A takes A1 and A1a with it, so a selection two levels down has to go as well, or it
    // would point at an item no longer shown. In the last case index 1 of the top level is B,
    // which leaves the selected A1 alone.
    const Case cases[] = {
        {"A1a", "", 0, "B @3", false},
        {"A1a", "A", 0, "A @1\nB @3", false},
        {"A1a", "A1", 0, "A @1\n  A1 @2\nB @3", false},
        {"B", "", 0, "B @3", true},
        {"A1", "", 1, "A @1\n  A1 @2\n    A1a @2", true},
    };
    for (const auto& c : cases) {
        load("A @1\n  A1 @2\n    A1a @2\nB @3");
        editor.selectOutlineItem(item(c.selected));
        // The list is taken by reference because removeItem() has to be given the outline's own
        // list; a copy with the same items would be a stranger to it, as the test of stale rows
        // shows.
        const OutlineList& list = *c.removedParent ? childrenOf(c.removedParent) : editor.outline();
        editor.removeItem(list, c.index);
        EXPECT_EQ(tree_(), canonicalOutline(c.after)) << c.selected << " / " << c.removedParent;
        EXPECT_EQ(editor.selectedItem() != nullptr, c.selectionKept) << c.selected;
        EXPECT_TRUE(editor.hasUnsavedChanges());
    }
}

TEST_F(EditorTree, StaleRowsChangeNothing) {
    load("A @1\n  A1 @2");
    // Same title and page as the loaded A but a different list, so the editor has to go by
    // identity and not by content. The index 5 below is the other kind of stale row: the right
    // list, but past its end.
    const OutlineList detached = parseOutline("A @1");
    editor.removeItem(editor.outline(), 5);
    editor.removeItem(detached, 0);
    editor.addChild(detached, 0);
    EXPECT_EQ(tree_(), canonicalOutline("A @1\n  A1 @2"));
    EXPECT_FALSE(editor.hasUnsavedChanges());
}

// A new child gets the highest page found in its parent's subtree, not the parent's own page: P is
// on 2, Q on 3, R on 7 and S has none, so the child starts on 7. It goes last among P's children
// with an empty title.
TEST_F(EditorTree, AddChildTakesTheHighestPageBelowAndIsShown) {
    load("Top @1\n  P @2\n    Q @3\n      R @7\n    S\nLone");
    editor.selectOutlineItem(item("Top"));
    // The list and index name the parent, here P as the first child of Top; they are not the place
    // of the new item.
    editor.addChild(childrenOf("Top"), 0);
    EXPECT_EQ(tree_(), canonicalOutline(R"(
        Top @1
          P @2
            Q @3
              R @7
            S
            "" @7
        Lone
    )"));
    EXPECT_EQ(expanded(), (QStringList{"P", "Top"})) << "the parent and its ancestors";
    EXPECT_EQ(editor.selectedItem(), item("Top")) << "the selection stays";
    EXPECT_TRUE(editor.hasUnsavedChanges());
    const OutlineItemPtr child = item("P")->children.back();
    // The rows shown are Top 0, P 1, Q 2, S 3 and the new child 4. R would push it to 5 if Q had
    // been expanded too.
    EXPECT_EQ(editor.flatOutlineIndex(child), 4) << "Q stays collapsed";
    // No list is attached, so each of the eleven attempts to centre the row finds none.
    EXPECT_EQ(host.frames, 11);

    // Index 1 is Lone, which has neither a page nor children, so there is no highest page to hand
    // on and the child is left without one.
    editor.addChild(editor.outline(), 1);
    EXPECT_EQ(editor.outline()[1]->children.at(0)->page, std::nullopt) << "no page below Lone";
}

TEST_F(EditorTree, MovesTakePositionsAfterTheItemIsOut) {
    struct Case {
        const char* dragged;
        const char* target;
        OutlineDropPlacement placement;
        const char* after;
        bool edited;
    };
    using P = OutlineDropPlacement;
    // Moving A before C shows why the order of steps matters: with A out, the top level is B, C
    // and C stands at 1, so A goes in at 1. The index 2 that C had before would put A behind it.
    // The last two cases are refused, because an item dropped on itself or inside its own subtree
    // would be cut off from the outline.
    const Case cases[] = {
        {"A", "C", P::after, "B @2\nC @3\n  C1 @4\nA @1\n  A1 @1", true},
        {"A", "C", P::before, "B @2\nA @1\n  A1 @1\nC @3\n  C1 @4", true},
        {"A", "B", P::before, "A @1\n  A1 @1\nB @2\nC @3\n  C1 @4", true}, // same order, an edit
        {"C1", "C", P::under, "A @1\n  A1 @1\nB @2\nC @3\n  C1 @4", true},
        {"A1", "C", P::under, "A @1\nB @2\nC @3\n  C1 @4\n  A1 @1", true},
        {"B", "C1", P::after, "A @1\n  A1 @1\nC @3\n  C1 @4\n  B @2", true},
        {"A", "A", P::under, "A @1\n  A1 @1\nB @2\nC @3\n  C1 @4", false},
        {"A", "A1", P::before, "A @1\n  A1 @1\nB @2\nC @3\n  C1 @4", false},
    };
    for (const auto& c : cases) {
        load("A @1\n  A1 @1\nB @2\nC @3\n  C1 @4");
        const OutlineItemPtr dragged = item(c.dragged);
        editor.selectOutlineItem(dragged);
        editor.moveDraggedItem({dragged}, item(c.target), c.placement);
        EXPECT_EQ(tree_(), canonicalOutline(c.after)) << c.dragged << " -> " << c.target;
        EXPECT_EQ(editor.hasUnsavedChanges(), c.edited) << c.dragged << " -> " << c.target;
        EXPECT_EQ(editor.selectedItem(), dragged) << "the moved item stays selected";
        // Only a drop under the target that went through expands it, so that the moved item can be
        // seen; a drop beside it, or a refused one, does not.
        EXPECT_EQ(expanded().contains(c.target), c.placement == P::under && c.edited);
    }
}

TEST_F(EditorTree, MoveOntoAnItemNoLongerInTheOutlineKeepsTheDraggedItem) {
    load("A @1\nB @2");
    // This pointer keeps B alive after its removal, as a drag would that began before it. The move
    // has to be refused before A is taken out, or A would vanish from the outline into the
    // children of an item nobody shows.
    const OutlineItemPtr gone = item("B");
    editor.removeItem(editor.outline(), 1);
    editor.moveDraggedItem({item("A")}, gone, OutlineDropPlacement::under);
    EXPECT_EQ(tree_(), canonicalOutline("A @1"));
    EXPECT_TRUE(gone->children.empty());
}

TEST_F(EditorTree, NewItemsArePlacedByPlacementOrPage) {
    struct Case {
        const char* tree;
        AddItemPlacement placement;
        const char* target; // nullptr: none
        int page;
        const char* after;
        QStringList expanded;
    };
    using P = AddItemPlacement;
    // Without a target the page decides: in these cases the new item lands just before the first
    // item in display order with a higher page, or at the end of the top level if there is none.
    // For page 5 that is before B1 @6, hence inside B; for page 3 it is before A1 @8, although B
    // @2 comes later. Top and bottom ignore the target they are given.
    const Case cases[] = {
        {"A @1\nB @5\nC @9", P::under, nullptr, 5, "A @1\nB @5\nN @5\nC @9", {}},
        {"A @1\nB @5\n  B1 @6\nC @9",
         P::before,
         nullptr,
         5,
         "A @1\nB @5\n  N @5\n  B1 @6\nC @9",
         {"B"}},
        {"A @1\nB @5\nC @9", P::after, nullptr, 10, "A @1\nB @5\nC @9\nN @10", {}},
        {"A\nB", P::under, nullptr, 3, "A\nB\nN @3", {}},
        {"A\n  A1 @8\nB @2", P::under, nullptr, 3, "A\n  N @3\n  A1 @8\nB @2", {"A"}},
        {"A @1\nB @5", P::bottom, "A", 1, "A @1\nB @5\nN @1", {}},
        {"A @1\nB @5", P::top, "B", 9, "N @9\nA @1\nB @5", {}},
        {"A @1\n  A1 @2\nB @5", P::before, "A1", 9, "A @1\n  N @9\n  A1 @2\nB @5", {}},
        {"A @1\n  A1 @2\nB @5", P::after, "A1", 1, "A @1\n  A1 @2\n  N @1\nB @5", {}},
        {"A @1\n  A1 @2\nB @5", P::under, "B", 1, "A @1\n  A1 @2\nB @5\n  N @1", {"B"}},
    };
    for (const auto& c : cases) {
        load(c.tree);
        const OutlineItemPtr added = OutlineItem::create(QStringLiteral("N"), c.page);
        editor.placeNewItem(added, c.placement, c.target ? item(c.target) : nullptr, c.page);
        EXPECT_EQ(tree_(), canonicalOutline(c.after)) << c.tree;
        EXPECT_EQ(expanded(), c.expanded) << c.tree;
        EXPECT_TRUE(editor.hasUnsavedChanges());
        // One step of the history, as every change of the outline.
        ASSERT_EQ(editor.undoText(), "add item");
        // One undo has to bring back the whole tree as loaded, so placing the item and any
        // expansion must not leave a second step behind.
        editor.undo();
        EXPECT_EQ(tree_(), canonicalOutline(c.tree)) << c.tree;
    }
}

// Rows count from 0 over what is visible: B is at 1 while A is collapsed and at 3 once A1 and A2
// show. An item that is hidden or not in this outline gives -1.
TEST_F(EditorTree, FlatIndexCountsTheRowsShown) {
    load("A @1\n  A1 @2\n  A2 @3\nB @4");
    const OutlineList stranger = parseOutline("X @1");
    EXPECT_EQ(editor.flatOutlineIndex(item("B")), 1);
    EXPECT_EQ(editor.flatOutlineIndex(item("A1")), -1) << "inside a collapsed item";
    EXPECT_EQ(editor.flatOutlineIndex(stranger[0]), -1);
    editor.toggleExpanded(item("A"));
    for (const auto& [title, index] : {std::pair{"A", 0}, {"A1", 1}, {"A2", 2}, {"B", 3}}) {
        EXPECT_EQ(editor.flatOutlineIndex(item(title)), index) << title;
    }
}

TEST_F(EditorTree, RowKeysFollowTheItem) {
    load("A @1\nB @2");
    // Holding the item keeps it alive through the second load, so the new A cannot come to lie at
    // the same address and be taken for the old one.
    const OutlineItemPtr a = item("A");
    const RowKey key = editor.rowKeyFor(a);
    EXPECT_NE(editor.rowKeyFor(item("B")), key);
    editor.removeItem(editor.outline(), 0);
    EXPECT_EQ(editor.rowKeyFor(a), key) << "kept after the item left the outline";
    load("A @1");
    EXPECT_NE(editor.rowKeyFor(editor.outline()[0]), key) << "a new item, a new key";
}

// Nothing is loaded here, so the refusal has to come before the host is asked for a dialog.
TEST_F(EditorTree, AddDialogNeedsADocument) {
    runTask(editor.openAddItemDialog());
    EXPECT_EQ(editor.errorMessage(), "Load a PDF before adding outline items.");
    EXPECT_TRUE(host.addDialogs.empty());
}

TEST_F(EditorTree, AddDialogPlacesTheNewItem) {
    struct Case {
        AddItemPlacement placement;
        const char* target; // nullptr: none
        const char* after;
        QStringList expanded;
    };
    using P = AddItemPlacement;
    // Unlike placeNewItem() with a target beside which the item goes, the dialog opens every
    // ancestor of the new item: after A1 expands A, and under A1 expands both A and A1.
    const Case cases[] = {
        {P::bottom, nullptr, "A @1\n  A1 @2\nB @5\nNew @3", {}},
        {P::top, nullptr, "New @3\nA @1\n  A1 @2\nB @5", {}},
        {P::before, "A", "New @3\nA @1\n  A1 @2\nB @5", {}},
        {P::after, "A1", "A @1\n  A1 @2\n  New @3\nB @5", {"A"}},
        {P::under, "B", "A @1\n  A1 @2\nB @5\n  New @3", {"B"}},
        {P::under, "A1", "A @1\n  A1 @2\n    New @3\nB @5", {"A", "A1"}},
        // Unlike placing by page, the dialog's fallback is the end of the top level.
        {P::before, nullptr, "A @1\n  A1 @2\nB @5\nNew @3", {}},
    };
    for (const auto& c : cases) {
        load("A @1\n  A1 @2\nB @5");
        editor.selectOutlineItem(item("B"));
        // The answer has to be queued before the task runs, and its target looked up after the
        // load, since items of an earlier case are no longer in the outline.
        host.addAnswers.push_back(AddOutlineItemRequest{QStringLiteral("New"), 3, c.placement,
                                                        c.target ? item(c.target) : nullptr});
        runTask(editor.openAddItemDialog());
        ASSERT_FALSE(host.addDialogs.empty());
        EXPECT_EQ(host.addDialogs.back().items, &editor.outline()) << "the live outline";
        EXPECT_EQ(host.addDialogs.back().pageCount, 12);
        EXPECT_EQ(host.addDialogs.back().selected, item("B")) << "the target offered first";
        EXPECT_EQ(tree_(), canonicalOutline(c.after));
        EXPECT_EQ(expanded(), c.expanded);
        EXPECT_EQ(editor.selectedItem(), item("B"));
        EXPECT_TRUE(editor.hasUnsavedChanges());
    }
}

TEST_F(EditorTree, CancelledAddDialogChangesNothing) {
    load("A @1");
    // An empty answer stands for the dialog being cancelled.
    host.addAnswers.push_back(std::nullopt);
    runTask(editor.openAddItemDialog());
    EXPECT_EQ(host.addDialogs.back().selected, nullptr) << "nothing selected";
    EXPECT_EQ(tree_(), canonicalOutline("A @1"));
    EXPECT_FALSE(editor.hasUnsavedChanges());
}

} // namespace
} // namespace quirewell
