/*
 * Drives the add-outline-item dialog with real key and mouse events and checks both what it shows
 * and the request it gives back. The fixture keeps a window on screen and builds a fresh dialog
 * over it at every open(); its helpers read the target list through the model's roles and click in
 * the list's viewport. A usual test opens the dialog, types or chooses a placement, clicks a
 * target row and ends with submit(), which presses Add and hands over the request. The helpers
 * work on the dialog that open() made last, so open() has to come first. The last test goes
 * through the static ask() instead, with a timer acting inside the modal dialog.
 */
#include "ui/dialogs/add_item_target_list.h"
#include "ui/dialogs/add_outline_item_dialog.h"

#include "support/outline_text.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quirewell {
namespace {

using testing::parseOutline;
using testing::runTask;

// Kept in the order the segments stand from left to right: the first test walks this array
// expecting growing x positions, and checkedSegments() reports in the same order.
constexpr std::array allPlacements{AddItemPlacement::bottom, AddItemPlacement::top,
                                   AddItemPlacement::after, AddItemPlacement::before,
                                   AddItemPlacement::under};

// The dialog shown over a window, as the editor shows it.
class AddItemDialog : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT, because ASSERT's bare return is not allowed in a constructor. The
    // window is on screen before any dialog is opened over it, and its height of 1000 matters to
    // the target box, whose height follows the window's.
    AddItemDialog() {
        window.resize(900, 1000);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Replaces the dialog of an earlier call, so widget pointers and model indexes taken from that
    // one are dead afterwards. With selected given, that item is what the placements needing a
    // target offer first; labels carry the printed page numbers and typePrinted says that typed
    // numbers are meant as printed ones.
    AddOutlineItemDialog& open(const OutlineList& items, int pageCount = 12,
                               OutlineItemPtr selected = nullptr, PageLabels labels = {},
                               bool typePrinted = false) {
        dialog = std::make_unique<AddOutlineItemDialog>(items, pageCount, selected, &window,
                                                        std::move(labels), typePrinted);
        dialog->show();
        // Key events sent to focused() depend on this: until the dialog is the active window, the
        // application's focus widget may be none or one elsewhere.
        dialog->activateWindow();
        // qWaitForWindowActive can answer before the application has moved its focus there.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog.get(); }));
        return *dialog;
    }

    // Where keys go: the focused widget, or the dialog while nothing in it has the focus.
    QWidget* focused() const {
        QWidget* widget = QApplication::focusWidget();
        return widget ? widget : dialog.get();
    }

    // keyClicks knows ASCII only; other characters arrive as the text of a key event.
    static void type(QWidget* field, const QString& text) {
        // Goes by UTF-16 unit, which suits the blanks tested here (U+00A0 and U+2003); a character
        // beyond the basic plane would arrive as two separate events.
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(field, QString(c));
            } else {
                // No key code matches such a character, so the key is given as unknown and the
                // line edit inserts the event's text.
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            }
        }
    }

    // Clicks the segment instead of setting a value, so the focus, the check mark, the target box
    // and the Add button all change the way they do for a user.
    void choose(AddItemPlacement placement) {
        QTest::mouseClick(dialog->segment(placement), Qt::LeftButton);
    }

    // Numbers count the rows shown at the moment, not the items of the outline. With "Intro"
    // holding "Part A" and followed by "Outro", row 1 is "Outro" while Intro is collapsed and
    // "Part A" once it is expanded.
    QModelIndex row(int number) const { return dialog->targetList()->model()->index(number, 0); }

    // The target rows as the user reads them: indented by depth, title, and page when shown.
    QStringList rows() const {
        // Two spaces stand for one level of depth, so a child on page 2 reads "  Part A | Page 2",
        // while an item without a page gives its title alone.
        QStringList lines;
        for (int r = 0; r < dialog->targetList()->model()->rowCount(); ++r) {
            const QModelIndex index = row(r);
            QString line = QString(index.data(AddItemTargetList::depthRole).toInt() * 2, ' ') +
                           index.data().toString();
            // An invalid variant means the row shows no page, which differs from a page text that
            // happens to be empty.
            if (const QVariant page = index.data(AddItemTargetList::pageTextRole); page.isValid()) {
                line += " | " + page.toString();
            }
            lines << line;
        }
        return lines;
    }

    // Reads the view's selection, which is not the same as dialog->target(): a chosen row hidden
    // by collapsing its parent leaves this list empty while the target stays.
    QList<int> selectedRows() const {
        QList<int> numbers;
        for (const QModelIndex& index : dialog->targetList()->selectionModel()->selectedRows()) {
            numbers << index.row();
        }
        return numbers;
    }

    // visualRect() answers in viewport coordinates, hence the click on the viewport and not on the
    // list. The row has to be scrolled into sight, or the point lies outside what can be clicked.
    void clickRow(int number) {
        QListView* list = dialog->targetList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(row(number)).center());
    }

    // The middle of the row's expand button, which moves right with the row's depth.
    QPoint expandButtonAt(int number) const {
        const QRect rect = dialog->targetList()->visualRect(row(number));
        const int depth = row(number).data(AddItemTargetList::depthRole).toInt();
        // Measured from the row's left edge this is 28 pixels at depth 0, 52 at depth 1 and 76 at
        // depth 2. The figures have to agree with where the list takes clicks for the button;
        // elsewhere in the row a click chooses the row.
        return {rect.left() + depth * 24 + 12 + 16, rect.center().y()};
    }

    // Toggles the row's expansion, which renumbers the rows below it. The click goes to the
    // button's place even when the row has no children and so no button.
    void clickExpandButton(int number) {
        QTest::mouseClick(dialog->targetList()->viewport(), Qt::LeftButton, {},
                          expandButtonAt(number));
    }

    // Sends the help event straight to the viewport instead of resting the mouse there for the
    // hover delay. sendEvent() returns after the event was handled, so the tooltip can be read at
    // once; an empty string means that none is showing.
    QString tooltipAt(QPoint at) {
        QWidget* viewport = dialog->targetList()->viewport();
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // Needs an enabled Add button, as a click on a disabled one does nothing and both checks then
    // fail. ASSERT cannot be used in a function that returns a value, so a missing request falls
    // back to an empty one and the test goes on to report its other failures.
    AddOutlineItemRequest submit() {
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(dialog->request().has_value());
        return dialog->request().value_or(AddOutlineItemRequest{});
    }

    // Searches all levels below the widget. isVisible() also requires visible ancestors, so labels
    // inside a hidden target box are left out.
    QStringList visibleLabels(QWidget* inside) const {
        QStringList texts;
        for (QLabel* label : inside->findChildren<QLabel*>()) {
            if (label->isVisible()) {
                texts << label->text();
            }
        }
        return texts;
    }

    // Returns a list, not a single placement, so that two checked segments or none would show up
    // in a comparison. Along the way it checks that a segment has an icon exactly when it is
    // checked.
    QList<AddItemPlacement> checkedSegments() const {
        QList<AddItemPlacement> checked;
        for (AddItemPlacement placement : allPlacements) {
            QToolButton* button = dialog->segment(placement);
            EXPECT_EQ(button->isChecked(), !button->icon().isNull())
                << button->text().toStdString();
            if (button->isChecked()) {
                checked << placement;
            }
        }
        return checked;
    }

    // Declared before the dialog on purpose: members are destroyed in reverse order, so the dialog
    // goes while the window it was opened over still exists.
    QWidget window;
    std::unique_ptr<AddOutlineItemDialog> dialog;
};

// Bottom needs no target, so Add is enabled from the start and gives a request with an empty
// title, no page and no target, even though the outline has an item.
TEST_F(AddItemDialog, OpensOnBottomWithEmptyFieldsAndAddsAtOnce) {
    open(parseOutline("Intro @1"));
    EXPECT_EQ(dialog->windowTitle(), "Add outline item");
    EXPECT_TRUE(visibleLabels(dialog.get()).contains("Add outline item"));

    QStringList segments;
    // Starts below zero so that a first button at x = 0 passes; from there on, each button must
    // lie strictly to the right of the one before.
    int lastX = -1;
    for (AddItemPlacement placement : allPlacements) {
        QToolButton* button = dialog->segment(placement);
        segments << button->text();
        EXPECT_GT(button->x(), lastX);
        lastX = button->x();
    }
    EXPECT_EQ(segments, (QStringList{"Bottom", "Top", "After", "Before", "Under"}));
    EXPECT_EQ(checkedSegments(), QList{AddItemPlacement::bottom});

    EXPECT_EQ(dialog->titleField()->text(), "");
    EXPECT_EQ(dialog->pageField()->text(), "");
    EXPECT_EQ(dialog->titleField()->accessibleName(), "Title");
    EXPECT_EQ(dialog->pageField()->accessibleName(), "Page");
    EXPECT_FALSE(dialog->targetBox()->isVisible());
    EXPECT_EQ(dialog->cancelButton()->text(), "Cancel");
    EXPECT_EQ(dialog->addButton()->text(), "Add");
    EXPECT_TRUE(dialog->addButton()->isDefault());
    EXPECT_TRUE(dialog->addButton()->isEnabled());

    EXPECT_TRUE(dialog->titleField()->hasFocus());

    const AddOutlineItemRequest request = submit();
    EXPECT_EQ(request.title, "");
    EXPECT_EQ(request.page, std::nullopt);
    EXPECT_EQ(request.placement, AddItemPlacement::bottom);
    EXPECT_EQ(request.target, nullptr);
}

// Opens a new dialog for each of the three placements that need a target, so that no choice
// carries over from the round before.
TEST_F(AddItemDialog, PlacementsWithATargetWaitForAChosenRow) {
    const OutlineList items = parseOutline("Intro @1\n  Part A @2\nOutro @9");
    for (AddItemPlacement placement :
         {AddItemPlacement::after, AddItemPlacement::before, AddItemPlacement::under}) {
        SCOPED_TRACE(int(placement));
        open(items);
        choose(placement);
        EXPECT_EQ(checkedSegments(), QList{placement});
        EXPECT_TRUE(dialog->targetBox()->isVisible());
        // "Part A" is missing because the rows start collapsed, which makes row 1 "Outro", that is
        // items[1].
        EXPECT_EQ(rows(), (QStringList{"Intro | Page 1", "Outro | Page 9"}));
        EXPECT_FALSE(dialog->addButton()->isEnabled());

        clickRow(1);
        EXPECT_TRUE(dialog->addButton()->isEnabled());
        EXPECT_EQ(selectedRows(), QList{1});
        // Among the placements that need one, the target stays.
        for (AddItemPlacement other :
             {AddItemPlacement::under, AddItemPlacement::after, AddItemPlacement::before}) {
            choose(other);
            EXPECT_EQ(dialog->target(), items[1]);
            EXPECT_TRUE(dialog->addButton()->isEnabled());
        }
        // The ends of the top level drop it.
        for (AddItemPlacement end : {AddItemPlacement::top, AddItemPlacement::bottom}) {
            // Puts a target in place before moving to an end, so that finding none afterwards
            // shows that it was dropped. The second round needs this again, since the first one
            // left nothing chosen.
            clickRow(0);
            choose(end);
            EXPECT_FALSE(dialog->targetBox()->isVisible());
            EXPECT_TRUE(dialog->addButton()->isEnabled());
            // Coming back also makes the list visible again, which the next clickRow() relies on.
            choose(placement);
            EXPECT_EQ(dialog->target(), nullptr);
            EXPECT_EQ(selectedRows(), QList<int>{});
            EXPECT_FALSE(dialog->addButton()->isEnabled());
        }

        clickRow(1);
        const AddOutlineItemRequest request = submit();
        EXPECT_EQ(request.placement, placement);
        EXPECT_EQ(request.target, items[1]);
    }
}

TEST_F(AddItemDialog, EmptyOutlineHasNoTargets) {
    open({});
    choose(AddItemPlacement::under);
    EXPECT_TRUE(dialog->targetBox()->isVisible());
    // With nothing to list, the list gives way to a message inside the box, and the placement can
    // never be completed: Add stays disabled.
    EXPECT_FALSE(dialog->targetList()->isVisible());
    EXPECT_EQ(visibleLabels(dialog->targetBox()), QStringList{"No outline items yet."});
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    // Enter does not get past the disabled button either.
    QTest::keyClick(dialog->pageField(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->request(), std::nullopt);
}

// Numbers outside the document are moved to its nearest page, while text that is not a whole
// number gives no page at all.
TEST_F(AddItemDialog, PageIsReadAsAnIntegerAndClampedToTheDocument) {
    struct Case {
        const char* typed;
        int pageCount;
        std::optional<int> page;
    };
    // Of 12 pages, "0" and "-3" become 1 and "13" becomes 12; "99999999999" does not fit a 32-bit
    // int and must still end at 12, not count as unreadable. "0x1A" is read as hexadecimal, 16 +
    // 10 = 26, within its 30 pages. With a page count of 0 the result is still 1, never 0.
    const Case cases[] = {
        {"  7  ", 12, 7},        {"0", 12, 1},    {"-3", 12, 1}, {"13", 12, 12},
        {"99999999999", 12, 12}, {"12a", 12, {}}, {"", 12, {}},  {"0x1A", 30, 26},
        {"+5", 12, 5},           {"5", 0, 1},     {"-4", 0, 1},  {"7.5", 12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\" of " + std::to_string(c.pageCount));
        open({}, c.pageCount);
        QTest::keyClicks(dialog->pageField(), c.typed);
        EXPECT_EQ(submit().page, c.page);
    }
}

TEST_F(AddItemDialog, TitleLosesOuterBlanksOnly) {
    // The double space inside "Chapter  one" stays. The no-break space and the em space count as
    // blanks too, and a title made of blanks alone becomes empty.
    const std::pair<QString, QString> cases[] = {
        {"  Chapter  one  ", "Chapter  one"},
        {QString::fromUtf16(u"\u00A0Notes\u2003"), "Notes"},
        {"   ", ""},
    };
    for (const auto& [typed, title] : cases) {
        SCOPED_TRACE(typed.toStdString());
        open({});
        // Goes through type() because keyClicks() could not deliver the two non-ASCII blanks.
        type(dialog->titleField(), typed);
        EXPECT_EQ(submit().title, title);
    }
}

TEST_F(AddItemDialog, PageRangeUnderThePageField) {
    open({}, 12);
    EXPECT_TRUE(visibleLabels(dialog.get()).contains("1-12"));
    EXPECT_EQ(dialog->pageField()->accessibleDescription(), "1-12");

    open({}, 0);
    // Without pages there is no range to offer, so no visible label may begin like one.
    for (const QString& text : visibleLabels(dialog.get())) {
        EXPECT_FALSE(text.startsWith("1-")) << text.toStdString();
    }
}

TEST_F(AddItemDialog, TargetBoxTakesAThirdOfTheWindowUpTo260) {
    // A window 1000 high would give a third of about 333, so there the limit of 260 decides; at
    // 500 the box is below the limit, at 160.
    for (const auto& [windowHeight, boxHeight] : {std::pair{500, 160}, std::pair{1000, 260}}) {
        window.resize(900, windowHeight);
        open(parseOutline("Intro @1"));
        choose(AddItemPlacement::after);
        EXPECT_EQ(dialog->targetBox()->height(), boxHeight) << windowHeight;
    }
}

// A page printed otherwise shows its printed number after it.
TEST_F(AddItemDialog, TargetPagesShowTheirPrintedNumbers) {
    using Style = PageLabelRange::Style;
    // The ranges start at PDF pages 1, 5 and 9. Page 2 is the second roman page, "ii"; page 5
    // starts again at 1; page 9 is numbered from 9, so its printed number equals its PDF number
    // and is not repeated in brackets.
    open(parseOutline("Preface @2\nOne @5\nFive @9"), 12, nullptr,
         PageLabels({{1, Style::lowerRoman, {}, 1},
                     {5, Style::decimal, {}, 1},
                     {9, Style::decimal, {}, 9}}));
    choose(AddItemPlacement::after);
    EXPECT_EQ(rows(), (QStringList{"Preface | Page 2 (ii)", "One | Page 5 (1)", "Five | Page 9"}));
    EXPECT_EQ(row(1).data(Qt::AccessibleTextRole).toString(), "One, page 5 (1)");
}

// The page field reads what is typed as the rows' page fields do, and says under it which page
// that is, or why the item will have another page or none.
TEST_F(AddItemDialog, ThePageFieldReadsPrintedPageNumbersAsTheRowsDo) {
    using Style = PageLabelRange::Style;
    // i-iii, then 1-6, then 1-3 again: "1" is printed twice.
    const PageLabels labels(
        {{1, Style::lowerRoman, {}, 1}, {4, Style::decimal, {}, 1}, {10, Style::decimal, {}, 1}});
    // With the labels, PDF pages 4 to 9 are printed 1 to 6 and pages 10 to 12 are printed 1 to 3.
    // So "5" is PDF page 5 (printed 2) by default, but page 8 when printed numbers are typed.
    // Printed "1" fits pages 4 and 10, and the first wins. "iii" is no number, so it is looked up
    // as printed in either mode. "99999" is held to page 12 as a PDF page but matches nothing as a
    // printed one.
    const struct {
        bool labelled;
        bool printed; // "Type printed page numbers"
        const char* text;
        std::optional<int> page;
        const char* note;
    } cases[] = {
        {true, false, "5", 5, "PDF page 5, printed page 2"},
        {true, true, "5", 8, "Printed page 5 is PDF page 8"},
        {true, true, "1", 4, "Printed page 1 is PDF page 4, the first of 2 pages printed so"},
        {true, false, "iii", 3, "Printed page iii is PDF page 3"},
        {true, false, "xxx", std::nullopt,
         "No page is printed \"xxx\": the item will have no page"},
        {true, true, "99999", std::nullopt,
         "No page is printed \"99999\": the item will have no page"},
        {true, false, "99999", 12, "Page 99999 is past the end: added as 12"},
        {false, false, "2xyz", std::nullopt, "Not a page number: the item will have no page"},
        {false, false, "0", 1, "Page 0 is before the first page: added as 1"},
        {false, false, "", std::nullopt, "1-12"},
        {true, true, "", std::nullopt, "As printed on the pages: i to 3"},
        {true, false, "", std::nullopt, "1-12, or a printed number"},
    };
    for (const auto& c : cases) {
        open({}, 12, nullptr, c.labelled ? labels : PageLabels(), c.printed);
        QTest::keyClicks(dialog->titleField(), "New");
        QTest::keyClicks(dialog->pageField(), c.text);
        // Read before Add is clicked, while the dialog is still open. The accessible description
        // has to say the same as the visible note, so that screen readers get the warning too.
        EXPECT_EQ(dialog->pageNote()->text().toStdString(), c.note) << c.text;
        EXPECT_EQ(dialog->pageField()->accessibleDescription().toStdString(), c.note);
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        // Stops the test here if there is no request, as the next line dereferences it.
        ASSERT_TRUE(dialog->request().has_value()) << c.text;
        EXPECT_EQ(dialog->request()->page, c.page) << c.text << " " << c.printed;
    }
}

// Expanding and collapsing is the dialog's own state: it changes the rows shown, never the target
// or the outline that was passed in.
TEST_F(AddItemDialog, TargetRowsExpandInTheDialogOnly) {
    const OutlineList items = parseOutline(R"(
        Intro @1
          Part A @2
            Detail @3
          "  " @4
        Outro
    )");
    open(items);
    choose(AddItemPlacement::under);
    EXPECT_EQ(dialog->targetList()->accessibleName(), "Target item");
    EXPECT_EQ(rows(), (QStringList{"Intro | Page 1", "Outro"}));
    EXPECT_EQ(row(0).data(Qt::AccessibleTextRole).toString(), "Intro, page 1");
    EXPECT_EQ(row(1).data(Qt::AccessibleTextRole).toString(), "Outro");
    EXPECT_EQ(tooltipAt(expandButtonAt(0)), "Expand");

    clickExpandButton(0);
    EXPECT_EQ(rows(), (QStringList{"Intro | Page 1", "  Part A | Page 2",
                                   "  Untitled item | Page 4", "Outro"}));
    EXPECT_EQ(tooltipAt(expandButtonAt(0)), "Collapse");
    // The click on the button must not count as choosing the row it stands in.
    EXPECT_EQ(dialog->target(), nullptr);
    EXPECT_FALSE(dialog->addButton()->isEnabled());

    clickExpandButton(1);
    EXPECT_EQ(rows(), (QStringList{"Intro | Page 1", "  Part A | Page 2", "    Detail | Page 3",
                                   "  Untitled item | Page 4", "Outro"}));

    // Where a childless row has no button, a click chooses the row.
    clickExpandButton(2);
    EXPECT_EQ(dialog->target(), items[0]->children[0]->children[0]);
    clickRow(2);
    EXPECT_EQ(dialog->target(), items[0]->children[0]->children[0]);
    EXPECT_EQ(selectedRows(), QList{2});

    // Collapsing hides the chosen row without dropping it; the inner expansion is remembered.
    clickExpandButton(0);
    EXPECT_EQ(rows(), (QStringList{"Intro | Page 1", "Outro"}));
    EXPECT_EQ(selectedRows(), QList<int>{});
    // Add goes by the target, which is still held, and not by the selection, which is empty while
    // the row is hidden.
    EXPECT_TRUE(dialog->addButton()->isEnabled());
    clickExpandButton(0);
    // Five rows and not four, because Part A comes back expanded; the chosen "Detail" is then row
    // 2 again and selected.
    EXPECT_EQ(rows().size(), 5);
    EXPECT_EQ(selectedRows(), QList{2});

    const AddOutlineItemRequest request = submit();
    EXPECT_EQ(request.placement, AddItemPlacement::under);
    // Compares pointers: the request names the very item of the outline, not a copy with the same
    // title.
    EXPECT_EQ(request.target, items[0]->children[0]->children[0]);
    // The outline itself is untouched.
    EXPECT_EQ(
        testing::printOutline(items),
        testing::canonicalOutline("Intro @1\n  Part A @2\n    Detail @3\n  \"  \" @4\nOutro"));
}

// Walks the whole dialog without the mouse, in the tab order title, page, the field for how the
// page opens, placement, targets.
TEST_F(AddItemDialog, WorksFromTheKeyboard) {
    const OutlineList items = parseOutline("Intro @1\n  Part A @2\nOutro @9");
    open(items);
    // Typed straight after opening.
    QTest::keyClicks(focused(), "Notes");
    EXPECT_EQ(dialog->titleField()->text(), "Notes");
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_TRUE(dialog->pageField()->hasFocus());
    QTest::keyClicks(focused(), "2");
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_TRUE(dialog->opensField()->hasFocus());
    EXPECT_EQ(dialog->opensField()->currentText(), "Top of page");
    // Two steps down from "Top of page" reach "Fit width", which the request later reports as
    // fitH.
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(dialog->opensField()->currentText(), "Fit width");

    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_TRUE(dialog->segment(AddItemPlacement::bottom)->hasFocus());
    // Bottom is the first segment, and Left stays on it without wrapping round to Under.
    QTest::keyClick(focused(), Qt::Key_Left);
    EXPECT_EQ(dialog->placement(), AddItemPlacement::bottom);
    // Four steps lead from Bottom through Top, After and Before to Under; the focus moves along
    // with the check mark.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(focused(), Qt::Key_Right);
    }
    EXPECT_EQ(checkedSegments(), QList{AddItemPlacement::under});
    EXPECT_TRUE(dialog->segment(AddItemPlacement::under)->hasFocus());
    QTest::keyClick(focused(), Qt::Key_Left);
    EXPECT_EQ(checkedSegments(), QList{AddItemPlacement::before});

    QTest::keyClick(focused(), Qt::Key_Tab);
    QListView* list = dialog->targetList();
    ASSERT_TRUE(list->hasFocus());
    // Row 0 becomes current when the list gets the focus, so the arrow keys have a place to start
    // from.
    EXPECT_EQ(list->currentIndex().row(), 0);
    // Right expands the current row. Further down, Left on a child goes up to its parent, and a
    // second Left collapses that parent.
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(rows(), (QStringList{"Intro | Page 1", "  Part A | Page 2", "Outro | Page 9"}));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(dialog->target(), items[0]->children[0]);
    EXPECT_TRUE(dialog->isVisible()) << "Space only chooses";
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(rows(), (QStringList{"Intro | Page 1", "Outro | Page 9"}));
    // Moves from Intro to Outro, now row 1 again. Return then replaces Part A, chosen earlier with
    // Space, so the request must hold items[1].
    QTest::keyClick(list, Qt::Key_Down);
    // Return chooses the row and adds.
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(dialog->request().has_value());
    EXPECT_EQ(dialog->request()->title, "Notes");
    EXPECT_EQ(dialog->request()->page, 2);
    ASSERT_TRUE(dialog->request()->opens.has_value());
    EXPECT_EQ(dialog->request()->opens->fit, OutlineTarget::Fit::fitH);
    EXPECT_EQ(dialog->request()->placement, AddItemPlacement::before);
    EXPECT_EQ(dialog->request()->target, items[1]);
}

TEST_F(AddItemDialog, ReturnAddsFromEveryField) {
    const OutlineList items = parseOutline("Intro @1\nOutro @9");
    // Functions and not widget pointers, because the loop opens a new dialog for each field and
    // pointers taken here would not belong to it.
    const std::pair<const char*, std::function<QWidget*()>> fields[] = {
        {"title", [&] { return dialog->titleField(); }},
        {"page", [&] { return dialog->pageField(); }},
        {"placement", [&] { return dialog->segment(AddItemPlacement::after); }},
        {"targets", [&] { return dialog->targetList(); }},
    };
    for (const auto& [name, field] : fields) {
        SCOPED_TRACE(name);
        // Outro is passed as the selected item, so After has a target at once and Return can add
        // from any of these fields.
        open(items, 12, items[1]);
        QTest::keyClicks(focused(), "Notes");
        choose(AddItemPlacement::after);
        // Has to follow choose(): the target list is hidden until a placement needs it, and a
        // hidden widget cannot take the focus.
        field()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused(), Qt::Key_Return);
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
        ASSERT_TRUE(dialog->request().has_value());
        EXPECT_EQ(dialog->request()->title, "Notes");
        EXPECT_EQ(dialog->request()->placement, AddItemPlacement::after);
        EXPECT_EQ(dialog->request()->target, items[1]);
    }
}

// Without a target to place the item by, Return goes to the list to choose one.
TEST_F(AddItemDialog, ReturnWithoutATargetGoesToTheTargets) {
    const OutlineList items = parseOutline("Intro @1\nOutro @9");
    open(items);
    choose(AddItemPlacement::under);
    dialog->titleField()->setFocus(Qt::TabFocusReason);
    // The first Return leaves the dialog open and moves the focus to the list, where row 0 becomes
    // current. Down then goes to row 1, and the second Return chooses it and adds.
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->request(), std::nullopt);
    ASSERT_TRUE(dialog->targetList()->hasFocus());
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(dialog->request().has_value());
    EXPECT_EQ(dialog->request()->target, items[1]);
}

TEST_F(AddItemDialog, SelectedRowIsTheTargetOfferedAndInSight) {
    QString tree;
    // Forty top-level items, more than the list can show at once, so that reaching the selected
    // one takes scrolling. Item 30 gets two children, the second with a child of its own.
    for (int i = 1; i <= 40; ++i) {
        tree += QStringLiteral("Item %1 @%1\n").arg(i);
        if (i == 30) {
            tree += "  Child A\n  Child B\n    Grandchild\n";
        }
    }
    const OutlineList items = parseOutline(tree.toStdString());
    const OutlineItemPtr selected = items[29]->children[1]->children[0];
    open(items, 50, selected);
    EXPECT_EQ(checkedSegments(), QList{AddItemPlacement::bottom}) << "opens as always";
    EXPECT_EQ(dialog->target(), nullptr);

    choose(AddItemPlacement::after);
    EXPECT_EQ(dialog->target(), selected);
    EXPECT_TRUE(dialog->addButton()->isEnabled());
    const QStringList shown = rows();
    // 40 top-level rows, the 2 children of Item 30 and 1 grandchild. Item 30 is row 29, so the
    // grandchild is row 32 and Item 31 is row 33.
    ASSERT_EQ(shown.size(), 43) << "the path down to it is open, and only that";
    EXPECT_EQ(shown.mid(29, 5), (QStringList{"Item 30 | Page 30", "  Child A", "  Child B",
                                             "    Grandchild", "Item 31 | Page 31"}));
    EXPECT_EQ(selectedRows(), QList{32});
    QListView* list = dialog->targetList();
    // Runs events until the row is wholly inside the viewport, so the check does not depend on the
    // scrolling being finished when choose() returns.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return list->viewport()->rect().contains(list->visualRect(row(32)));
    })) << "scrolled into sight";

    // The ends of the top level drop it; the placements that need a target offer it again.
    for (AddItemPlacement placement : {AddItemPlacement::top, AddItemPlacement::before}) {
        choose(placement);
    }
    EXPECT_EQ(dialog->target(), selected);
    // A row the user chose stays chosen among those placements.
    ASSERT_TRUE(list->viewport()->rect().contains(list->visualRect(row(33)).center()));
    clickRow(33);
    choose(AddItemPlacement::under);
    // Row 33 is Item 31, so items[30]. The selected item was only an offer and does not replace
    // the user's own choice.
    EXPECT_EQ(dialog->target(), items[30]);

    // An item the outline does not hold is offered nothing.
    open(items, 50, OutlineItem::create(QStringLiteral("Elsewhere"), 1));
    choose(AddItemPlacement::after);
    EXPECT_EQ(dialog->target(), nullptr);
    EXPECT_FALSE(dialog->addButton()->isEnabled());
}

// The segments are tool buttons, yet assistive technology must meet them as radio buttons, with a
// name, a checked state and a press action that works like a click.
TEST_F(AddItemDialog, ScreenReadersHearRadioButtonsAndTheCurrentRow) {
    const OutlineList items = parseOutline("Intro @1\nOutro @9");
    open(items);
    QAccessibleInterface* under =
        QAccessible::queryAccessibleInterface(dialog->segment(AddItemPlacement::under));
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->role(), QAccessible::RadioButton);
    EXPECT_EQ(under->text(QAccessible::Name), "Under");
    EXPECT_FALSE(under->state().checked);
    under->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(dialog->placement(), AddItemPlacement::under);
    EXPECT_TRUE(under->state().checked);

    // Only the list's row under the keyboard counts as current, and only while it has the focus.
    QListView* list = dialog->targetList();
    // The list can take the focus here because the press above chose Under, which made the target
    // box visible.
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), 1);
    dialog->titleField()->setFocus(Qt::TabFocusReason);
    // The current index is withdrawn when the focus leaves, but the row is remembered: on return
    // it is row 1 again and not the first row.
    EXPECT_FALSE(list->currentIndex().isValid());
    list->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(list->currentIndex().row(), 1);
}

TEST_F(AddItemDialog, AskAnswersTheRequestOrNone) {
    const OutlineList items = parseOutline("Intro @1");
    enum class Close { add, cancel, escape };
    for (Close close : {Close::add, Close::cancel, Close::escape}) {
        SCOPED_TRACE(int(close));
        // Set up before ask() is called, since runTask() does not return until the dialog is
        // closed. The timer fires once the event loop runs and finds the dialog as the active
        // modal widget.
        QTimer::singleShot(0, [close] {
            auto* shown = qobject_cast<AddOutlineItemDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            QTest::keyClicks(shown->titleField(), "Notes");
            QTest::mouseClick(shown->segment(AddItemPlacement::after), Qt::LeftButton);
            QListView* list = shown->targetList();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(0, 0)).center());
            // By now the title and the target are filled in whichever way the dialog closes, so
            // Cancel and Escape are shown to discard input that could have been added.
            switch (close) {
            case Close::add:
                QTest::mouseClick(shown->addButton(), Qt::LeftButton);
                break;
            case Close::cancel:
                QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
                break;
            case Close::escape:
                QTest::keyClick(shown, Qt::Key_Escape);
                break;
            }
        });
        const std::optional<AddOutlineItemRequest> request =
            runTask(AddOutlineItemDialog::ask(&window, items, 12, nullptr));
        // Both ways of giving up must answer with no request at all, not with an empty one, which
        // would be a valid item to add.
        if (close != Close::add) {
            EXPECT_EQ(request, std::nullopt);
            continue;
        }
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->title, "Notes");
        EXPECT_EQ(request->placement, AddItemPlacement::after);
        EXPECT_EQ(request->target, items[0]);
    }
}

} // namespace
} // namespace quirewell
