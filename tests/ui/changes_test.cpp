/*
 * Drives a real window through edits of a loaded outline and checks how those edits are shown once
 * the changes toggle is on: row fills and markers, tooltips, rows for removed items, and what a
 * screen reader is told. A test loads a tree written as text, edits it through the editor or by
 * typed keys, then presses the toggle; the edit has to come first, because without a change the
 * toggle is disabled. The parametrised cases turn the list into plain text with shown() and
 * compare it with the expected lines. Other tests look at pixels, geometry and accessible
 * descriptions, or scroll a long list to see that reused rows carry the state of the item they
 * show now.
 */
#include "ui/icons.h"
#include "ui/main_window.h"
#include "ui/outline/change_marker.h"
#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_panel.h"
#include "ui/outline/outline_row.h"
#include "ui/theme.h"
#include "ui/top_bar.h"

#include "outline_window.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "window_files.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::PdfBuilder;
using testing::printOutline;
using testing::runTask;
using Kind = OutlineListView::Entry::Kind;

// QIcon has no comparison of its own, so two icons are compared by the pixels they draw at one
// fixed size.
QImage imageOf(const QIcon& icon) {
    return icon.pixmap(20, 20).toImage();
}

// The real window with a real document, as the user sees the changes in it.
class Changes : public testing::OutlineWindow {
protected:
    Changes() : OutlineWindow({1100, 760}) {}

    QPushButton* toggle() { return window.topBar()->changesToggle(); }

    // The tooltip that hovering the point of the widget brings up, delivered as the window
    // system delivers it: to the widget under the pointer, and on to its parents.
    QString tooltipAt(QWidget* widget, QPoint at) {
        // Qt's tooltip label is a private class, so it is found by its class name among the
        // top-level widgets. Hiding it first means that a tip seen below was brought up by this
        // call and not by the one before.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->inherits("QTipLabel")) {
                top->hide(); // a fading tip would still read as shown
            }
        }
        // The receiver is looked up from the window, not taken to be the widget passed in: a child
        // lying over the point gets the event first, as it would under a real pointer.
        const QPoint inWindow = widget->mapTo(&window, at);
        QWidget* target = window.childAt(inWindow);
        // A point with nothing under it gives a null string, which compares equal to "", just like
        // a widget that shows no tip.
        if (target == nullptr) {
            return {};
        }
        // The event carries the point twice: in the target's own coordinates, which a widget uses
        // to find what was hovered, and in screen coordinates, which place the tip.
        QHelpEvent help(QEvent::ToolTip, target->mapFrom(&window, inWindow),
                        window.mapToGlobal(inWindow));
        // sendEvent() returns after the handlers have run, so the tip can be read on the next line
        // without waiting.
        QApplication::sendEvent(target, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // A row may have no marker at all, hence the null check. isVisible() also needs the marker's
    // parents to be shown, so a marker in a hidden row does not count.
    static bool showsMarker(const OutlineRow* r) {
        return r->changeMarker() != nullptr && r->changeMarker()->isVisible();
    }
    // The mark of an unchanged row with a change below it.
    static bool marked(const OutlineRow* r) {
        // Any other visible shape belongs to a row that was itself changed; shown() relies on this
        // split to tell " marked" from " changed".
        return showsMarker(r) && r->changeMarker()->shape() == ChangeMarker::Shape::below;
    }

    // One line an entry of the list: rows by title, changed ones filled as such, marked ones
    // with the marker, removed rows by their text; each with the tooltip hovering brings up.
    std::string shown() {
        // Rows without a tooltip end after the title, so the text taken with the changes off is
        // the bare tree. The tests compare whole strings, which makes the order of the entries and
        // their depth part of the check.
        std::string text;
        const auto& all = list()->entries();
        // Counted by index, since entryRect() below takes the position of the entry in this list.
        for (std::size_t i = 0; i < all.size(); ++i) {
            const auto& e = all[i];
            QString line;
            QString tip;
            if (e.kind == Kind::row) {
                OutlineRow* r = list()->rowFor(e.item);
                // Each row entry needs a widget here, so this works for trees short enough to fit
                // the window. A missing row is recorded as a failure and skipped, as the code
                // below would dereference it.
                if (r == nullptr) {
                    ADD_FAILURE() << "no row for " << e.item->title.toStdString();
                    continue;
                }
                line = e.item->title;
                // A changed row: filled, bordered and marked in the colours of its kind.
                const ChangeMarker* m = r->changeMarker();
                // Fill, border and marker must agree on one kind of change for the row to read "
                // changed". If one of them is off, the row falls to " filled", a word in none of
                // the expected texts, so the case fails with a telling difference.
                if (showsMarker(r) && !marked(r) &&
                    r->fillColor() == ChangeMarker::fillOf(m->shape()) &&
                    r->borderColor() == ChangeMarker::colorOf(m->shape()) &&
                    m->color() == r->borderColor()) {
                    line += QStringLiteral(" changed");
                } else if (r->fillColor() != Qt::transparent) {
                    line += QStringLiteral(" filled");
                }
                // Checked apart from the fill, so a row that wrongly had both would read " filled
                // marked".
                if (marked(r)) {
                    line += QStringLiteral(" marked");
                }
                tip = tooltipAt(r->titleField(), r->titleField()->rect().center());
            } else if (e.kind == Kind::removed) {
                line = OutlineListView::removedRowText(*e.removed);
                // The centre of a removed entry is given in the viewport's coordinates, so the
                // hover starts from the viewport and not from a row widget.
                tip = tooltipAt(list()->viewport(), list()->entryRect(i).center());
            } else {
                // Entries that are neither rows nor removed items leave no line, so the expected
                // texts do not mention them.
                continue;
            }
            if (!tip.isEmpty()) {
                // Line breaks in the tip become " / " to keep one line per entry: "Item
                // modified\nBefore: A (page 1)\nAfter: Alpha (page 1)" is written "Item modified /
                // Before: A (page 1) / After: Alpha (page 1)".
                line += QStringLiteral(" | ") + tip.replace(u'\n', QStringLiteral(" / "));
            }
            // Two spaces a level, the same indent the trees are written with: an entry of depth 1
            // starts with two spaces, one at the top level with none.
            text += std::string(std::size_t(e.depth) * 2, ' ') + line.toStdString() + "\n";
        }
        return text;
    }
};

// Follows the toggle through a whole life: no document, a loaded one without changes, an edit, a
// save that makes the edit the new baseline, another edit, and a load that replaces the document.
TEST_F(Changes, ToggleWantsChangesAndAnIdleEditor) {
    EXPECT_FALSE(toggle()->isEnabled()) << "before loading";
    EXPECT_EQ(toggle()->text(), "Show changes");
    load("A @1\nB @2");
    EXPECT_FALSE(toggle()->isEnabled()) << "no changes";

    QLineEdit* title = row("A")->titleField();
    title->setFocus();
    // Drops any selection the focus may have made and puts the cursor last, so the key is appended
    // and "A" becomes "Ax" instead of being replaced.
    title->end(false);
    QTest::keyClicks(title, "x");
    EXPECT_TRUE(toggle()->isEnabled());

    // The toggle as each repaint of a load and of a save leaves it.
    std::vector<std::pair<bool, bool>> busy; // loading, enabled
    // Slots run in the order they were connected, so this one sees the toggle after those
    // connected to the signal earlier have dealt with it.
    const auto watching = QObject::connect(&editor(), &OutlineEditorPage::changed, [&] {
        busy.emplace_back(editor().isLoading(), toggle()->isEnabled());
    });
    // Gives one of three answers, so that a save or load which was not seen busy fails as "never
    // busy" instead of passing because nothing was enabled. It also empties the record for the
    // next phase.
    const auto enabledWhileBusy = [&] {
        const bool seen = std::any_of(busy.begin(), busy.end(), [](auto s) { return s.first; });
        const bool enabled =
            std::any_of(busy.begin(), busy.end(), [](auto s) { return s.first && s.second; });
        busy.clear();
        return seen ? (enabled ? "enabled" : "disabled") : "never busy";
    };

    QTemporaryDir dir;
    testing::answerSaveDialog(dir.filePath("saved.pdf"));
    EXPECT_TRUE(runTask(editor().savePdf()));
    // isLoading() has to be true at some signal during the save as well, or the answer here would
    // be "never busy".
    EXPECT_STREQ(enabledWhileBusy(), "disabled") << "while saving";
    EXPECT_FALSE(toggle()->isEnabled()) << "the saved file is the new baseline";

    editor().updateTitle(item("B"), QStringLiteral("Bee"));
    // Must hold before the load starts: with a toggle that was already disabled, "disabled" while
    // loading would prove nothing.
    ASSERT_TRUE(toggle()->isEnabled());
    busy.clear();
    // The document is given as bytes with a name and no path. It has one page and no outline, so
    // nothing differs from the file afterwards.
    runTask(editor().loadPdfFromPathOrBytes(std::nullopt, PdfBuilder().addPages(1).build(),
                                            QStringLiteral("other.pdf")));
    EXPECT_STREQ(enabledWhileBusy(), "disabled") << "while loading";
    EXPECT_FALSE(toggle()->isEnabled());
    // The slot refers to local variables, while the window belongs to the fixture and outlives
    // this function. Left connected, a later signal would write to a vector that is gone.
    QObject::disconnect(watching);
}

TEST_F(Changes, ToggleReadsWhatPressingItDoes) {
    load("A @1\nB @2");
    // Only the page differs, which makes B a modified item, and the fill checked in the loop is
    // the one of that kind.
    editor().updatePage(item("B"), 3);
    struct State {
        bool showChanges;
        const char* text;
        Icons::Kind icon;
    };
    const State states[] = {{false, "Show changes", Icons::Kind::eye},
                            {true, "Hide changes", Icons::Kind::eyeOff},
                            {false, "Show changes", Icons::Kind::eye}};
    // Each pass checks a state and then presses the toggle to reach the next one. The third state
    // equals the first, so the loop shows that two presses lead back to where it began.
    for (const State& s : states) {
        EXPECT_EQ(editor().showChanges(), s.showChanges);
        EXPECT_EQ(toggle()->text(), s.text);
        EXPECT_EQ(toggle()->accessibleName(), s.text);
        EXPECT_EQ(imageOf(toggle()->icon()), imageOf(Icons::icon(s.icon, Theme::scheme().primary)))
            << s.text;
        // Compared with the flag in both directions: the row must have the fill while the changes
        // are shown and must not have it otherwise.
        EXPECT_EQ(row("B")->fillColor() == Theme::scheme().tertiaryContainer, s.showChanges);
        QTest::mouseClick(toggle(), Qt::LeftButton);
    }
    // Left of the viewport toggle.
    EXPECT_LT(toggle()->geometry().right(), window.topBar()->viewportToggle()->geometry().left());
}

// One edit and the list it should lead to. In the tree, a line is a title with its page after the
// @, and two spaces of indent make it a child of the line above. The titles to expand are looked
// up after the edit, so a renamed parent is listed under its new title. The expected text is in
// the form that shown() writes.
struct MarkCase {
    const char* name;
    const char* tree;
    std::function<void(OutlineEditorPage&)> edit;
    std::vector<const char*> expand;
    const char* shown;
};

// Takes the window and helpers from Changes and adds the parameter, so the other Changes tests are
// not run once per case.
class MarkCases : public Changes, public ::testing::WithParamInterface<MarkCase> {};

// Looks the item up by the title it has at that moment. An edit that renames an item must
// therefore find it by the old title, and a later lookup needs the new one.
OutlineItemPtr find(OutlineEditorPage& e, const char* title) {
    return testing::findItem(e.outline(), QString::fromUtf8(title));
}

TEST_P(MarkCases, ShownWhileChangesAreShown) {
    const MarkCase& c = GetParam();
    load(c.tree);
    c.edit(editor());
    // Parents start collapsed, so a case that wants to see children has to open their parents by a
    // real click.
    for (const char* title : c.expand) {
        QTest::mouseClick(row(title)->expandButton(), Qt::LeftButton);
    }
    // Taken after the expanding and before the toggle is pressed, so that the comparison after
    // switching off differs in nothing but the toggle.
    const std::string plain = shown();
    // A click on a disabled button does nothing, so going on would only report a confusing
    // difference in the text.
    ASSERT_TRUE(toggle()->isEnabled());
    QTest::mouseClick(toggle(), Qt::LeftButton);
    EXPECT_EQ(shown(), c.shown);

    // Switched off, nothing of it is left.
    QTest::mouseClick(toggle(), Qt::LeftButton);
    EXPECT_EQ(shown(), plain);
    // shown() writes " | " just before a tooltip, so its absence means that no entry had one while
    // the changes were off.
    EXPECT_EQ(plain.find(" | "), std::string::npos) << plain;
    EXPECT_EQ(plain.find(" marked"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("Removed"), std::string::npos) << plain;
}

// The last argument names each case by its first field, which must be unique and made of letters,
// digits and underscores. Two pairs are worth reading together: a child removed from a collapsed
// parent that keeps another child leaves just the parent's mark, while the removal of an only
// child shows its removed row without any expanding.
INSTANTIATE_TEST_SUITE_P(
    Changes, MarkCases,
    ::testing::Values(
        MarkCase{"ModifiedTitle",
                 "A @1\nB @2",
                 [](OutlineEditorPage& e) { e.updateTitle(find(e, "A"), "Alpha"); },
                 {},
                 "Alpha changed | Item modified / Before: A (page 1) / After: Alpha (page 1)\n"
                 "B\n"},
        MarkCase{"ChangedChildOfACollapsedParent",
                 "P @1\n  P1 @2\nQ @3",
                 [](OutlineEditorPage& e) { e.updatePage(find(e, "P1"), 5); },
                 {},
                 "P marked | Contains changed outline items\n"
                 "Q\n"},
        MarkCase{"ChangedChildOfAnExpandedParent",
                 "P @1\n  P1 @2\nQ @3",
                 [](OutlineEditorPage& e) { e.updatePage(find(e, "P1"), 5); },
                 {"P"},
                 "P marked | Contains changed outline items\n"
                 "  P1 changed | Item modified / Before: P1 (page 2) / After: P1 (page 5)\n"
                 "Q\n"},
        MarkCase{"ChangedParentOfAChangedChild",
                 "P @1\n  P1 @2",
                 [](OutlineEditorPage& e) {
                     // The parent ends up changed itself with a change below it. Its own change
                     // wins: the expected line reads "Parent changed" and has no " marked".
                     e.updatePage(find(e, "P1"), 3);
                     e.updateTitle(find(e, "P"), "Parent");
                 },
                 {"Parent"},
                 "Parent changed | Item modified / Before: P (page 1) / After: Parent (page 1)\n"
                 "  P1 changed | Item modified / Before: P1 (page 2) / After: P1 (page 3)\n"},
        MarkCase{"MovedUnderASibling",
                 "A @1\n  A1 @2\nB @3",
                 [](OutlineEditorPage& e) {
                     // The case expands nothing, yet A1 is expected in the list: B is open after
                     // the drop. A is left without children and is marked all the same.
                     e.moveDraggedItem(DraggedOutlineItem{find(e, "A1")}, find(e, "B"),
                                       OutlineDropPlacement::under);
                 },
                 {},
                 // The parent it left is marked too.
                 "A marked | Contains changed outline items\n"
                 "B marked | Contains changed outline items\n"
                 "  A1 changed | Item moved / Moved from position 1 under A (page 1) to "
                 "position 1 under B (page 3)\n"},
        MarkCase{"MovedAmongItsSiblings",
                 "A @1\nB @2\nC @3\nD @4",
                 [](OutlineEditorPage& e) {
                     // The order becomes A, C, D, B. C and D each slip one place forward, from 3
                     // to 2 and from 4 to 3, but only the item that was dragged counts as moved.
                     e.moveDraggedItem(DraggedOutlineItem{find(e, "B")}, find(e, "D"),
                                       OutlineDropPlacement::after);
                 },
                 {},
                 "A\nC\nD\n"
                 "B changed | Item moved / Moved from position 2 at the top level to position 4 "
                 "at the top level\n"},
        MarkCase{"FirstOfThreeRemoved",
                 "A @1\nB @2\nC @3",
                 [](OutlineEditorPage& e) { e.removeItem(e.outline(), 0); },
                 {},
                 "Removed: A (page 1) | Item removed / Before: A (page 1) / After: empty\n"
                 "B\nC\n"},
        MarkCase{"OnlyChildRemoved",
                 "P @1\n  P1 @2\nQ @3",
                 [](OutlineEditorPage& e) { e.removeItem(find(e, "P")->children, 0); },
                 {},
                 "P marked | Contains changed outline items\n"
                 "  Removed: P1 (page 2) | Item removed / Before: P1 (page 2) / After: empty\n"
                 "Q\n"},
        MarkCase{"ParentRemovedWithItsChildren",
                 "P @1\n  P1 @2\n  P2 @3\nQ @4",
                 [](OutlineEditorPage& e) { e.removeItem(e.outline(), 0); },
                 {},
                 "Removed: P (page 1), with 2 items under it | Item removed / Before: P (page 1) "
                 "/ After: empty / With 2 items under it\n"
                 "Q\n"},
        MarkCase{"ChildRemovedUnderACollapsedParent",
                 "P @1\n  P1 @2\n  P2 @3\nQ @4",
                 [](OutlineEditorPage& e) { e.removeItem(find(e, "P")->children, 1); },
                 {},
                 "P marked | Contains changed outline items\n"
                 "Q\n"},
        MarkCase{"ChildRemovedUnderAnExpandedParent",
                 "P @1\n  P1 @2\n  P2 @3\nQ @4",
                 [](OutlineEditorPage& e) { e.removeItem(find(e, "P")->children, 1); },
                 {"P"},
                 "P marked | Contains changed outline items\n"
                 "  P1\n"
                 "  Removed: P2 (page 3) | Item removed / Before: P2 (page 3) / After: empty\n"
                 "Q\n"},
        MarkCase{"BlankTitleRemoved",
                 "A @1\n\"  \" @3",
                 [](OutlineEditorPage& e) { e.removeItem(e.outline(), 1); },
                 {},
                 "A\n"
                 "Removed: Untitled item (page 3) | Item removed / Before: Untitled item (page "
                 "3) / After: empty\n"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(Changes, TheWholeRowCarriesItsTooltip) {
    load("P @1\n  P1 @2\nQ @3");
    editor().updatePage(item("P1"), 4);
    editor().updateTitle(item("Q"), QStringLiteral("Quire"));
    QTest::mouseClick(toggle(), Qt::LeftButton);
    // Here the tips keep their line breaks, as tooltipAt() returns them unaltered. P is collapsed
    // and has its tip from the child; Quire has it from its own rename.
    const std::pair<const char*, const char*> rows[] = {
        {"P", "Contains changed outline items"},
        {"Quire", "Item modified\nBefore: Q (page 3)\nAfter: Quire (page 3)"}};
    for (const auto& [title, tip] : rows) {
        OutlineRow* r = row(title);
        const QWidget* page = r->pageField();
        // Near the left edge, near the top edge, on the title and on the page field: bare row and
        // child widgets alike. Over a field the event goes to the field first and has to end in
        // the row's tip.
        const QPoint points[] = {{3, r->height() / 2},
                                 {r->width() / 3, 2},
                                 r->titleField()->geometry().center(),
                                 page->geometry().center()};
        for (const QPoint& at : points) {
            EXPECT_EQ(tooltipAt(r, at), tip) << title << " at " << at.x() << "," << at.y();
        }
        EXPECT_EQ(tooltipAt(r->removeButton(), {3, 28}), "Remove") << "buttons keep their own";
    }
}

// The square is 18 px wide and stands 7 px from the top and the right edge. In a row 500 px wide
// it starts at 500 - 7 - 18 = 475 and covers 475 to 492, which leaves 493 to 499 free.
TEST_F(Changes, MarkerStandsInTheTopRightCorner) {
    load("P @1\n  P1 @2\nQ @3");
    editor().updatePage(item("P1"), 4);
    QTest::mouseClick(toggle(), Qt::LeftButton);
    OutlineRow* p = row("P");
    ASSERT_TRUE(marked(p));
    ChangeMarker* marker = p->changeMarker();
    EXPECT_EQ(marker->square(), QRect(p->width() - 7 - 18, 7, 18, 18));
    EXPECT_EQ(marker->color(), Theme::scheme().tertiary);
    EXPECT_EQ(marker->shape(), ChangeMarker::Shape::below);
    // Clicks go through it to what lies below.
    const QPoint centre = marker->square().center();
    // childAt() passes over widgets that are transparent for the mouse, so it must return
    // something other than the marker at the marker's own centre.
    EXPECT_NE(window.childAt(p->mapTo(&window, centre)), marker);
    // It follows the row's width.
    window.resize(900, 760);
    // The new width reaches the rows through events, which have to be handled before the geometry
    // is read again.
    QApplication::processEvents();
    EXPECT_EQ(marker->square(), QRect(p->width() - 7 - 18, 7, 18, 18));
}

TEST_F(Changes, MarkerDrawsOneDiagonalLine) {
    QWidget host;
    host.resize(60, 60);
    // The host owns the marker as its parent and deletes it, so there is no delete here.
    auto* marker = new ChangeMarker(&host);
    marker->moveSquareTo({20, 20});
    marker->setColor(Qt::red);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(marker->square(), QRect(20, 20, 18, 18));

    // Drawn alone, without the window's background behind it.
    const auto drawn = [&] {
        QImage image(marker->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The empty flags replace the defaults of render(), which would also paint the background;
        // without them the checks for an alpha of 0 could not work.
        marker->render(&image, {}, {}, QWidget::RenderFlags());
        return image;
    };
    QImage image = drawn();
    // The widget is larger than its square. This shift lets the points below be given from the
    // square's corner, and (18, -1), just outside the square, still lies within the image.
    const QPoint offset = marker->square().topLeft() - marker->pos();
    // Refers to the image variable and does not copy it, so after each new drawing is assigned the
    // same lambda reads the new pixels.
    const auto at = [&](int x, int y) { return image.pixelColor(offset + QPoint(x, y)); };
    EXPECT_EQ(at(9, 9), QColor(Qt::red)) << "the middle of the line";
    EXPECT_EQ(at(16, 1), QColor(Qt::red)) << "near the top-right corner";
    EXPECT_EQ(at(1, 16), QColor(Qt::red)) << "near the bottom-left corner";
    // These points lie on the other diagonal, so a cross, or a filled square, would be caught
    // here.
    for (const QPoint& off : {QPoint(2, 2), QPoint(15, 15), QPoint(6, 6), QPoint(12, 12)}) {
        EXPECT_EQ(at(off.x(), off.y()).alpha(), 0) << off.x() << "," << off.y();
    }
    // About 3 px across: touched 1.4 px from the line's middle, untouched 2.1 px from it.
    EXPECT_GT(at(10, 9).alpha(), 0);
    EXPECT_EQ(at(11, 10).alpha(), 0);
    EXPECT_GT(at(18, -1).alpha(), 0) << "a round end reaches beyond the corner";

    // Each kind of change has a shape of its own, told apart without colour: where each
    // shape has ink and the others have none.
    using Shape = ChangeMarker::Shape;
    // For each shape, a point it must cover and one it must leave empty, counted from the corner
    // of the 18 px square. A new shape needs a pair that sets it apart from those listed.
    const struct {
        Shape shape;
        QPoint inked;
        QPoint blank;
    } shapes[] = {
        {Shape::added, {9, 3}, {3, 3}},           // the plus's upright, no corner
        {Shape::modified, {9, 9}, {9, 3}},        // the dot, no upright
        {Shape::moved, {9, 12}, {3, 3}},          // the arrow's shaft, no corner
        {Shape::movedModified, {5, 12}, {13, 3}}, // the shaft at the left, the dot at the right
    };
    for (const auto& c : shapes) {
        marker->setShape(c.shape);
        image = drawn();
        EXPECT_GT(at(c.inked.x(), c.inked.y()).alpha(), 0)
            << ChangeMarker::nameOf(c.shape).toStdString();
        // This point was solid red for the shape drawn first, so it shows that the old line is
        // gone after the change of shape.
        EXPECT_EQ(at(16, 1).alpha(), 0)
            << "no diagonal: " << ChangeMarker::nameOf(c.shape).toStdString();
        EXPECT_EQ(at(c.blank.x(), c.blank.y()).alpha(), 0)
            << ChangeMarker::nameOf(c.shape).toStdString();
    }
    marker->setShape(Shape::below);

    // Repaints only for another colour: a repaint of the window paints what is pending.
    int paints = 0;
    // Returns false to let the event go on to the marker; the comparison adds 1 for a paint event
    // and 0 for others.
    struct Counter : QObject {
        int& count;
        explicit Counter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } counter(paints);
    marker->installEventFilter(&counter);
    // Paints the whole host once, which also uses up the update left by setting the shape. The
    // count of 1 is the base for the steps below.
    host.repaint();
    ASSERT_EQ(paints, 1);
    // This corner does not touch the marker, whose square begins at (20, 20). Repainting it paints
    // the marker only if the marker has an update of its own waiting.
    const QRect elsewhere(0, 0, 2, 2);
    // The numbers are running totals: red is the colour already set and adds nothing to the 1,
    // blue adds one, and blue again leaves it at 2.
    const std::pair<QColor, int> steps[] = {{Qt::red, 1}, {Qt::blue, 2}, {Qt::blue, 2}};
    for (const auto& [color, count] : steps) {
        marker->setColor(color);
        host.repaint(elsewhere);
        EXPECT_EQ(paints, count) << color.name().toStdString();
    }
}

TEST_F(Changes, RemovedRowLook) {
    load("A @1\nB @2\nC @3");
    editor().removeItem(editor().outline(), 2);
    QTest::mouseClick(toggle(), Qt::LeftButton);
    const auto& all = list()->entries();
    const auto removed =
        std::find_if(all.begin(), all.end(), [](const auto& e) { return e.kind == Kind::removed; });
    ASSERT_NE(removed, all.end());
    // entryRect() takes an index, so the iterator is turned into one.
    const std::size_t i = std::size_t(removed - all.begin());
    const QRect box = list()->entryRect(i);
    EXPECT_EQ(box.left(), row("B")->x()) << "indented as the rows of its list";
    // C was the last item, yet an entry must still follow its removed row, since the gap is
    // measured to the top of that entry.
    ASSERT_LT(i + 1, all.size());
    // QRect::bottom() is the last row of pixels inside the box, hence the extra 1. With a bottom
    // at 139 and the next top at 146, the gap is 146 - 139 - 1 = 6.
    EXPECT_EQ(list()->entryRect(i + 1).top() - box.bottom() - 1, 6) << "the gap after it";

    const ColorScheme& c = Theme::scheme();
    const QImage image = list()->viewport()->grab().toImage();
    // Sampled close to the right edge, clear of the text, so that the pixel is plain fill.
    EXPECT_EQ(image.pixelColor(box.right() - 4, box.center().y()), c.errorContainer);
    EXPECT_EQ(image.pixelColor(box.center().x(), box.top()), c.error) << "1 px border";
    EXPECT_EQ(image.pixelColor(box.center().x(), box.top() + 1), c.errorContainer);
    // The text is drawn in the colour for content on the error container.
    bool textColour = false;
    // Glyph edges are blended with the fill, so one pixel of the exact colour in this band is
    // enough. The band leaves out 6 px at the top and the bottom, and with them the border.
    for (int x = box.left() + 38; x < box.left() + 60 && !textColour; ++x) {
        for (int y = box.top() + 6; y < box.bottom() - 6; ++y) {
            textColour = textColour || image.pixelColor(x, y) == c.onErrorContainer;
        }
    }
    EXPECT_TRUE(textColour);

    // No controls: a click selects nothing and changes nothing.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(editor().selectedItem(), nullptr);
    EXPECT_EQ(printOutline(editor().outline()), canonicalOutline("A @1\nB @2"));
    EXPECT_EQ(tooltipAt(list()->viewport(), box.topLeft() + QPoint(3, 3)),
              "Item removed\nBefore: C (page 3)\nAfter: empty");
    // Three pixels below the box is inside the 6 px gap, so the tip must end with the box.
    EXPECT_EQ(tooltipAt(list()->viewport(), QPoint(box.center().x(), box.bottom() + 3)), "")
        << "the gap after it is no part of it";
}

// What a screen reader finds: the focusable fields tell the change, the removed rows are there
// in their place, and every row counts its list as it is now.
TEST_F(Changes, ScreenReadersHearThem) {
    load("P @1\n  P1 @2\nQ @3\nR @4");
    // P1 gets a row of its own only once its parent is open, and its description is read below.
    QTest::mouseClick(row("P")->expandButton(), Qt::LeftButton);
    editor().updateTitle(item("Q"), QStringLiteral("Quire"));
    editor().updatePage(item("P1"), 5);
    // Index 2 is R. Of three top-level items two remain, which is why the descriptions below say
    // "of 2".
    editor().removeItem(editor().outline(), 2);
    // Finds the row anew at each call by its present title, so after the rename it has to be asked
    // for "Quire".
    const auto description = [&](const char* title) {
        return row(title)->titleField()->accessibleDescription().toStdString();
    };
    EXPECT_EQ(description("P"), "P, level 1, 1 of 2") << "hidden changes are not told";
    EXPECT_EQ(description("Quire"), "Quire, level 1, 2 of 2") << "counted anew after the removal";
    // The labels for removed rows exist only while the changes are shown; the end of the test
    // checks that they go again.
    EXPECT_TRUE(list()->removedRowLabels().empty());

    QTest::mouseClick(toggle(), Qt::LeftButton);
    EXPECT_EQ(description("P"), "P, level 1, 1 of 2. Contains changed outline items");
    EXPECT_EQ(description("P1"),
              "P1, level 2, 1 of 1. Item modified, Before: P1 (page 2), After: P1 (page 5)");
    EXPECT_EQ(row("Quire")->pageField()->accessibleDescription().toStdString(),
              "Quire, level 1, 2 of 2. Item modified, Before: Q (page 3), After: Quire (page 3)");
    // The button keeps the plain position. The change is told by the title and page fields, so
    // that it is not read out on the button too.
    EXPECT_EQ(row("Quire")->removeButton()->accessibleDescription(), "Quire, level 1, 2 of 2");

    const auto labels = list()->removedRowLabels();
    ASSERT_EQ(labels.size(), 1U);
    // The query wants a non-const object, while the list hands out const labels. Qt keeps the
    // interface, so it is not deleted here.
    const QAccessibleInterface* removed =
        QAccessible::queryAccessibleInterface(const_cast<QLabel*>(labels[0]));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->role(), QAccessible::StaticText);
    EXPECT_EQ(removed->text(QAccessible::Name), "Removed: R (page 4)");
    // The label's description keeps the line breaks of the tooltip, whereas the fields join the
    // same parts with commas.
    EXPECT_EQ(removed->text(QAccessible::Description),
              "Item removed\nBefore: R (page 4)\nAfter: empty");
    EXPECT_GT(labels[0]->y(), row("Quire")->y()) << "where it is drawn";
    // Among the list's children in reading order: after the row it follows.
    const QObjectList children = list()->viewport()->children();
    EXPECT_GT(children.indexOf(const_cast<QLabel*>(labels[0])), children.indexOf(row("Quire")));
    EXPECT_GT(children.indexOf(row("Quire")), children.indexOf(row("P1")));

    QTest::mouseClick(toggle(), Qt::LeftButton);
    EXPECT_TRUE(list()->removedRowLabels().empty());
    EXPECT_EQ(description("P1"), "P1, level 2, 1 of 1");
}

// When the last difference goes while the changes are shown, the view has to switch itself off.
// Otherwise the toggle would be disabled with "Hide changes" still on it and no way to press it.
TEST_F(Changes, RevertingByHandSwitchesThemOff) {
    load("A @1\nB @2");
    QLineEdit* title = row("A")->titleField();
    title->setFocus();
    title->end(false);
    QTest::keyClicks(title, "x");
    QTest::mouseClick(toggle(), Qt::LeftButton);
    ASSERT_EQ(toggle()->text(), "Hide changes");
    ASSERT_FALSE(row("Ax")->toolTip().isEmpty());

    // The same field is used as before the rename: the row stayed with its item, and "Ax" becomes
    // "A" again, equal to the file.
    QTest::keyClick(title, Qt::Key_Backspace);
    EXPECT_FALSE(editor().showChanges());
    EXPECT_FALSE(toggle()->isEnabled());
    EXPECT_EQ(toggle()->text(), "Show changes");
    EXPECT_TRUE(editor().hasUnsavedChanges()) << "undone by hand is still unsaved";
    EXPECT_EQ(shown(), "A\nB\n");
}

// The list is far longer than the window, so scrolling makes row widgets serve one item after
// another. A fill, marker or tooltip left over from an earlier item would show up as a mismatch.
TEST_F(Changes, ReusedRowsFollowTheirItems) {
    std::string tree;
    for (int i = 1; i <= 300; ++i) {
        tree += "Item " + std::to_string(i) + " @1\n" + (i % 3 == 0 ? "  Child @1\n" : "");
    }
    load(tree);
    // Every third item's child changes, every fifth item is renamed.
    for (int i = 1; i <= 300; ++i) {
        // The items are numbered from 1 and the outline from 0, so Item 3 is at index 2.
        const OutlineItemPtr& top = editor().outline()[std::size_t(i - 1)];
        if (i % 3 == 0) {
            editor().updatePage(top->children[0], 2);
        }
        // Multiples of 15 get both edits, which covers a renamed parent with a changed child.
        if (i % 5 == 0) {
            editor().updateTitle(top, top->title + QStringLiteral(" renamed"));
        }
    }
    QTest::mouseClick(toggle(), Qt::LeftButton);
    QScrollBar* bar = list()->verticalScrollBar();
    int checked = 0;
    // Half a page at a time, so that successive views overlap and a row is seen in more than one
    // place.
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep() / 2) {
        bar->setValue(value);
        QApplication::processEvents();
        for (const auto& e : list()->entries()) {
            // Entries out of view may have no widget; here that is expected and skipped, while
            // shown() reports it.
            OutlineRow* r = e.kind == Kind::row ? list()->rowFor(e.item) : nullptr;
            if (r == nullptr) {
                continue;
            }
            // The expected state follows from the item alone. Item 1 has nothing, Item 3 is marked
            // for its child, Item 5 is filled, and Item 15 is filled but not marked, since its own
            // change comes first.
            const bool renamed = e.item->title.endsWith(QStringLiteral(" renamed"));
            const bool parent = !e.item->children.empty();
            ASSERT_EQ(r->fillColor() == Theme::scheme().tertiaryContainer, renamed)
                << e.item->title.toStdString();
            ASSERT_EQ(marked(r), parent && !renamed) << e.item->title.toStdString();
            ASSERT_EQ(r->toolTip().isEmpty(), !renamed && !parent) << e.item->title.toStdString();
            if (parent && !renamed) {
                ASSERT_EQ(r->toolTip(), "Contains changed outline items");
            }
            ++checked;
        }
    }
    // Counts sightings, not different items, as the views overlap. It guards against a scroll in
    // which hardly a row was found and the loop checked next to nothing.
    EXPECT_GT(checked, 300);
}

} // namespace
} // namespace quirewell
