/*
 * Checks how the editor works with the PDF viewer: jumping to an item's page, keeping the text
 * selection the viewer reports, and turning that text into an outline item through two menus. The
 * fixture plays the viewer, and the fake host plays the user by taking queued menu answers. A
 * right-click reports the text, queues the answers and runs the menu to its end; the tree, the
 * messages and the recorded menus are then compared. The host goes on collecting menus and
 * messages, so tests clear them before a round whose exact list matters.
 */
#include "editor/loaded_editor.h"

#include "support/qt_printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::runTask;

class EditorViewport : public testing::LoadedEditor {
protected:
    // Adding an item only asks the viewer to drop its selection; the editor forgets the text when
    // the viewer reports an empty one back. Without this reply selectedPdfText() would still hold
    // the text after an item was added.
    EditorViewport() {
        // What a viewer does when it is told to clear its selection.
        QObject::connect(editor.viewerController(), &ViewerController::clearSelectionRequested,
                         [this] { editor.onPdfTextSelectionChanged(QString()); });
    }

    // A right-click with the text selected; each answer chooses an entry by its text.
    void rightClick(const QString& selected, std::vector<std::optional<QString>> answers) {
        editor.onPdfTextSelectionChanged(selected);
        // Answers left over from an earlier click are replaced, so each click starts with its own.
        // An empty answer dismisses the menu it meets.
        host.menuAnswers.assign(answers.begin(), answers.end());
        runTask(editor.showPdfSelectionMenu(QPoint(300, 200)));
    }
};

TEST_F(EditorViewport, ShowPageJumpsWithinTheDocumentAndRepaintsOnChange) {
    load("A @1", 200);
    QSignalSpy jumps(editor.viewerController(), &ViewerController::jumpToPageRequested);
    int repaints = 0;
    QObject::connect(&editor, &OutlineEditorPage::changed, [&] { ++repaints; });
    const auto show = [&](std::optional<int> page) {
        // The item never enters the outline: the jump needs nothing but its page, and the document
        // stays unedited.
        editor.jumpViewportToOutlineItem(OutlineItem::create(QStringLiteral("X"), page));
    };

    show(7);
    EXPECT_EQ(jumps.count(), 0) << "nothing while the viewport is hidden";
    editor.toggleViewport();
    repaints = 0;
    struct Case {
        std::optional<int> page;
        int jumpedTo; // 0: no jump
        int repaints;
    };
    // The cases build on each other, so their order matters. 250 is held to the last page, 200,
    // and repaints once; the same again still jumps, as the user may have scrolled away, but the
    // page is unchanged and nothing is repainted. 0 goes to page 1, -5 ends there too without a
    // repaint, and an item without a page does neither.
    const Case cases[] = {{250, 200, 1}, {250, 200, 0}, {0, 1, 1}, {-5, 1, 0}, {{}, 0, 0}};
    for (const auto& c : cases) {
        jumps.clear();
        repaints = 0;
        show(c.page);
        EXPECT_EQ(jumps.isEmpty() ? 0 : jumps.front().front().toInt(), c.jumpedTo);
        EXPECT_EQ(repaints, c.repaints) << c.page.value_or(-999);
        if (c.jumpedTo > 0) {
            EXPECT_EQ(editor.viewportPage(), c.jumpedTo);
        }
    }
    EXPECT_FALSE(editor.hasUnsavedChanges());
}

// A selection of white space alone, the no-break space included, is dropped, but any other text is
// kept untouched with its outer spaces and line breaks. Tidying waits until a title is made from
// it.
TEST_F(EditorViewport, BlankSelectionsCountAsNone) {
    for (const auto& [reported, kept] :
         {std::pair<QString, std::optional<QString>>{" Heading\n", " Heading\n"},
          {QStringLiteral(" \t\u00A0"), std::nullopt},
          {QString(), std::nullopt}}) {
        editor.onPdfTextSelectionChanged(reported);
        EXPECT_EQ(editor.selectedPdfText(), kept);
    }
}

TEST_F(EditorViewport, SelectedTextBecomesAnItemWhereTheMenusSay) {
    struct Case {
        const char* selected; // the selected item's title, or nullptr
        std::vector<std::optional<QString>> answers;
        const char* after;
        QStringList expanded;
    };
    // With nothing selected the direct entry places by page: 5 lies between B1 @4 and C @9, so the
    // item goes before C. With B1 selected it goes after B1 instead, and B is expanded to show it.
    // The remaining cases reach their entry through the second menu, so they need two answers.
    const Case cases[] = {
        {nullptr, {"Add to outline"}, "A @1\nB @3\n  B1 @4\nHeading @5\nC @9", {}},
        {"B1", {"Add after selected"}, "A @1\nB @3\n  B1 @4\n  Heading @5\nC @9", {"B"}},
        {"B",
         {"Add elsewhere\u2026", "Add under selected"},
         "A @1\nB @3\n  B1 @4\n  Heading @5\nC @9",
         {"B"}},
        {"C",
         {"Add elsewhere\u2026", "Add before selected"},
         "A @1\nB @3\n  B1 @4\nHeading @5\nC @9",
         {}},
        {nullptr,
         {"Add elsewhere\u2026", "Add to top"},
         "Heading @5\nA @1\nB @3\n  B1 @4\nC @9",
         {}},
        {"A",
         {"Add elsewhere\u2026", "Add to bottom"},
         "A @1\nB @3\n  B1 @4\nC @9\nHeading @5",
         {}},
    };
    for (const auto& c : cases) {
        load("A @1\nB @3\n  B1 @4\nC @9");
        if (c.selected) {
            editor.selectOutlineItem(item(c.selected));
        }
        // Set after the load and before the click, because the new item takes the page that is
        // current when the menu runs.
        editor.viewerController()->setCurrentPage(5);
        host.messages.clear();
        rightClick(QStringLiteral("  Heading "), c.answers);
        EXPECT_EQ(tree_(), canonicalOutline(c.after)) << c.answers.back()->toStdString();
        EXPECT_EQ(expanded(), c.expanded);
        // Here the selection moves to the new item, whereas adding through the dialog leaves it
        // where it was.
        EXPECT_EQ(editor.selectedItem(), item("Heading")) << "the new item is selected";
        EXPECT_FALSE(editor.selectedPdfText().has_value()) << "the viewer's selection is cleared";
        EXPECT_TRUE(editor.hasUnsavedChanges());
        EXPECT_FALSE(editor.selectionMenuOpen());
        EXPECT_EQ(host.messages, std::vector<QString>{"Added outline item from selected text"});
    }
}

TEST_F(EditorViewport, MenusOfferWhatTheSelectionAllows) {
    load("A @1");
    // No text is selected, yet the menus open all the same: their entries depend on whether an
    // outline item is selected, not on the text. The second answer dismisses the submenu, so both
    // menus are recorded and nothing is added.
    rightClick(QString(), {"Add elsewhere\u2026", std::nullopt});
    ASSERT_EQ(host.menus.size(), 2U);
    EXPECT_EQ(host.menus[0].texts(), (QStringList{"Add to outline", "Add elsewhere\u2026 >"}));
    EXPECT_EQ(host.menus[0].at, QPoint(300, 200));
    EXPECT_EQ(host.menus[1].texts(), (QStringList{"Add to top", "Add to bottom"}));
    EXPECT_EQ(host.menus[1].at, QPoint(420, 200)) << "120 px to the right";
    EXPECT_EQ(host.menus[0].level, MenuLevel::top);
    EXPECT_EQ(host.menus[1].level, MenuLevel::submenu) << "opened by the entry before";

    host.menus.clear();
    editor.selectOutlineItem(item("A"));
    rightClick(QString(), {"Add elsewhere\u2026", std::nullopt});
    ASSERT_EQ(host.menus.size(), 2U);
    EXPECT_EQ(host.menus[0].texts(), (QStringList{"Add after selected", "Add elsewhere\u2026 >"}));
    EXPECT_EQ(host.menus[1].texts(), (QStringList{"Add under selected", "Add before selected",
                                                  "---", "Add to top", "Add to bottom"}));
}

TEST_F(EditorViewport, DismissedMenusAddNothing) {
    // The first round dismisses the main menu, the second goes on to the submenu and dismisses
    // that. Neither may clear the viewer's selection, so that the user can try again with the same
    // text.
    for (const auto& answers : {std::vector<std::optional<QString>>{std::nullopt},
                                {"Add elsewhere\u2026", std::nullopt}}) {
        load("A @1");
        host.messages.clear();
        rightClick(QStringLiteral("Heading"), answers);
        EXPECT_EQ(tree_(), canonicalOutline("A @1"));
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(editor.selectedPdfText(), "Heading") << "the viewer keeps its selection";
        EXPECT_FALSE(editor.selectionMenuOpen());
        EXPECT_FALSE(editor.hasUnsavedChanges());
    }
}

TEST_F(EditorViewport, TitleAndPageOfTheNewItem) {
    struct Case {
        const char16_t* selected;
        int currentPage;
        const char* item;
        const char* message;
    };
    // A line break with its indent shrinks to one space in the title. Blank text gives an empty
    // title and a message of its own, and a current page of 0 is raised to 1.
    const Case cases[] = {
        {u"Chapter 2\n    What comes next", 7, "Chapter 2 What comes next @7",
         "Added outline item from selected text"},
        {u"", 0, "\"\" @1", "Added empty outline item"},
        {u" \t ", 3, "\"\" @3", "Added empty outline item"},
    };
    for (const auto& c : cases) {
        load("A @1");
        host.messages.clear();
        editor.viewerController()->setCurrentPage(c.currentPage);
        rightClick(QString::fromUtf16(c.selected), {"Add elsewhere\u2026", "Add to bottom"});
        EXPECT_EQ(testing::outlineLine(*editor.outline().back()), c.item);
        EXPECT_EQ(host.messages, std::vector<QString>{c.message});
    }
}

// Each added item becomes the selected one, so the second click adds after First and the texts
// keep the order they were picked in. Had A stayed selected, Second would come before First.
TEST_F(EditorViewport, AfterTheNewItemComesTheNextOne) {
    load("A @1\nB @9");
    editor.selectOutlineItem(item("A"));
    editor.viewerController()->setCurrentPage(2);
    rightClick(QStringLiteral("First"), {"Add after selected"});
    rightClick(QStringLiteral("Second"), {"Add after selected"});
    EXPECT_EQ(tree_(), canonicalOutline("A @1\nFirst @2\nSecond @2\nB @9"));
}

} // namespace
} // namespace quirewell
