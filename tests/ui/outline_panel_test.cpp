/*
 * Drives the outline panel of a real main window with simulated clicks, keys and drags, then
 * checks both the widgets and the editor's outline behind them. A typical test loads an outline
 * written as text, finds rows and items by title, acts on them, and compares the result as text:
 * entries() for the rows and zones the list shows, tree() for the outline the editor holds. Drags
 * run in a fixed order: entryCentre() finds the target, pressAndMove() presses a handle and
 * remembers it, then moveTo() and release() send their events to that same handle. Part of the
 * panel's work is queued, so many checks first let the event loop run or the window settle.
 */
#include "store/outline_draft_store.h"
#include "ui/main_window.h"
#include "ui/outline/drag_feedback.h"
#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_panel.h"
#include "ui/outline/outline_row.h"
#include "ui/outline/outlined_field.h"
#include "ui/theme.h"

#include "outline_window.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/qt_printers.h"
#include "support/raw_outline_pdf.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::PdfBuilder;
using testing::printOutline;
using testing::runTask;
using Kind = OutlineListView::Entry::Kind;

// Builds a flat outline in which every item points to page 1. For a count of 2 it gives "Item 1
// @1" and "Item 2 @1", a line each. Titles count from 1 while the editor's outline counts from 0,
// so "Item 3" is at index 2.
std::string numbered(int count) {
    std::string tree;
    for (int i = 1; i <= count; ++i) {
        tree += "Item " + std::to_string(i) + " @1\n";
    }
    return tree;
}

// The outline panel of the real window.
class Panel : public testing::OutlineWindow {
protected:
    // The window's size decides how many rows fit, so the tests that scroll rely on their outlines
    // being taller than the list at this height.
    Panel() : OutlineWindow({1000, 700}) {}

    OutlinePanel* panel() { return window.outlinePanel(); }

    // Clicks the row's expand button, which toggles: a second call for the same title collapses
    // the item again. The click goes through the widget rather than the editor, so the row must
    // exist at that moment.
    void expand(const QString& title) {
        QTest::mouseClick(row(title)->expandButton(), Qt::LeftButton);
    }

    // One line an entry: "row A1 1", "zone before A1 1", "zone after A2 1".
    std::string entries() {
        std::string text;
        // Entries come in the order they stand in the list, and tests use that order: the line
        // number in this text, from 0, is the index entryRect() takes.
        for (const auto& e : list()->entries()) {
            switch (e.kind) {
            case Kind::row:
                text += "row ";
                break;
            case Kind::zone:
                // Two outcomes only: a zone whose placement is not before is printed as after.
                text +=
                    e.placement == OutlineDropPlacement::before ? "zone before " : "zone after ";
                break;
            case Kind::removed:
                text += "removed ";
                break;
            }
            // An entry without an item prints an empty title, so the line still shows its kind and
            // depth.
            text +=
                (e.item ? e.item->title.toStdString() : "") + " " + std::to_string(e.depth) + "\n";
        }
        return text;
    }

    // Where a row or zone is on screen, in the list's viewport.
    QPoint entryCentre(Kind kind, const QString& title,
                       OutlineDropPlacement placement = OutlineDropPlacement::before) {
        // Finds the entry by kind and by the identity of its item. The placement counts for zones
        // alone, because the last item of a list has two of them, one before and one after; for a
        // row the argument is ignored.
        const auto& all = list()->entries();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].kind == kind && all[i].item == item(title) &&
                (kind != Kind::zone || all[i].placement == placement)) {
                return list()->entryRect(i).center();
            }
        }
        // This marks the test as failed but does not stop it: the caller goes on with the point
        // (0, 0), so later failures in the same test may only follow from this one.
        ADD_FAILURE() << "no such entry for " << title.toStdString();
        return {};
    }

    // Presses the row's handle and moves the pointer to `to` in the list's viewport, in steps.
    // The pressed handle gets every event until the release, as the window system sends them.
    void pressAndMove(const QString& title, QPoint to) {
        // The handle is remembered because later events must reach the widget that was pressed,
        // whatever the pointer is over by then.
        _handle = row(title)->handle();
        const QPoint start = _handle->rect().center();
        QTest::mousePress(_handle, Qt::LeftButton, {}, start);
        // The start is turned into viewport coordinates once, before anything moves, so the path
        // stays straight even if the row shifts during the drag.
        const QPoint from = _handle->mapTo(list()->viewport(), start);
        for (int step = 1; step <= 4; ++step) {
            // From y 20 to y 100 the steps are 40, 60, 80 and 100: the fourth lands exactly on the
            // target, and the button stays down there.
            moveTo(from + (to - from) * step / 4);
        }
    }

    // Mouse events take positions relative to the handle, so the viewport point is mapped anew at
    // every call; the handle may have scrolled along with its row since the last one.
    void moveTo(QPoint at) { QTest::mouseMove(_handle, _handle->mapFrom(list()->viewport(), at)); }

    // Ends the drag at a point in the viewport. Needs an earlier pressAndMove(), which sets the
    // handle; afterwards tree() can be read at once.
    void release(QPoint at) {
        QTest::mouseRelease(_handle, Qt::LeftButton, {}, _handle->mapFrom(list()->viewport(), at));
        // The move is queued behind the frame of the drop.
        QApplication::processEvents();
    }

    // Prints the editor's outline, not the widgets, so a drop is judged by what it did to the
    // document.
    std::string tree() { return printOutline(editor().outline()); }

    // Set by pressAndMove() and used by moveTo() and release(). A QPointer becomes null if the
    // list deletes the row during the drag, instead of pointing to a dead widget.
    QPointer<OutlineDragHandle> _handle;
};

// Walks the panel through its three states: no document, a document without an outline, and one
// with items. The button for adding an item is already enabled in the second state, as that is
// where a first item is made.
TEST_F(Panel, BodiesByDocument) {
    EXPECT_EQ(panel()->emptyText(), "Load a PDF to create an outline.");
    EXPECT_FALSE(panel()->addItemButton()->isEnabled());
    EXPECT_EQ(panel()->addItemButton()->text(), "Add item");

    // No path is given, only the bytes of a PDF of two pages without an outline.
    runTask(editor().loadPdfFromPathOrBytes(std::nullopt, PdfBuilder().addPages(2).build(),
                                            QStringLiteral("bare.pdf")));
    EXPECT_EQ(panel()->emptyText(), "No outline items yet.");
    EXPECT_TRUE(panel()->addItemButton()->isEnabled());
    EXPECT_TRUE(list()->entries().empty());
    EXPECT_EQ(list()->rowWidgetCount(), 0U);

    load("A @1");
    EXPECT_EQ(panel()->emptyText(), "");
    EXPECT_TRUE(list()->isVisible());
}

// Each shown item has a zone before it, and each shown list ends with a zone after its last item.
// With A expanded that makes five rows, five zones before and two after. C stays collapsed, so C1
// adds neither a row nor a zone.
TEST_F(Panel, ZonesStandBeforeEveryItemAndAfterEveryList) {
    load("A @1\n  A1 @2\n  A2 @3\nB @4\nC @5\n  C1 @6");
    expand("A");
    EXPECT_EQ(entries(), "zone before A 0\nrow A 0\n"
                         "zone before A1 1\nrow A1 1\nzone before A2 1\nrow A2 1\nzone after A2 1\n"
                         "zone before B 0\nrow B 0\nzone before C 0\nrow C 0\nzone after C 0\n");
    // The two zones behind A's last child differ in indentation by one zone level.
    const QRect afterA2 = list()->entryRect(6);
    // Indices 6 and 7 are "zone after A2" and "zone before B" in the text above. They are
    // neighbours, so their indentation is what tells a drop inside A from one behind it.
    const QRect beforeB = list()->entryRect(7);
    EXPECT_EQ(afterA2.left() - beforeB.left(), OutlineListView::zoneIndentPerLevel);
    EXPECT_EQ(row("A1")->x() - row("A")->x(), OutlineRow::indentPerLevel);

    // The second click collapses A, which takes its children's rows and zones away together.
    expand("A");
    EXPECT_EQ(entries(), "zone before A 0\nrow A 0\nzone before B 0\nrow B 0\n"
                         "zone before C 0\nrow C 0\nzone after C 0\n");
    EXPECT_EQ(list()->rowFor(item("A1")), nullptr) << "a collapsed subtree has no rows";
}

TEST_F(Panel, TitleFieldReportsEveryChangeUntrimmed) {
    load("A @1\nB @2");
    QLineEdit* title = row("A")->titleField();
    EXPECT_EQ(title->accessibleName(), "Title");
    EXPECT_EQ(title->accessibleDescription(), "A, level 1, 1 of 2");
    EXPECT_EQ(title->objectName(), QStringLiteral("title-%1").arg(item("A")->serial()));
    title->setFocus();
    // Puts the cursor behind the text with nothing selected, so the keys are added to the title
    // instead of replacing it.
    title->end(false);
    QTest::keyClicks(title, "  x ");
    // "A" followed by the four typed characters is "A  x ". The item is looked up by exactly that
    // title, blanks included, so a trimmed title would not be found.
    EXPECT_EQ(item("A  x ")->page, 1);
    EXPECT_TRUE(editor().hasUnsavedChanges());
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Delete);
    // The title is now empty, so the item is reached by its position.
    EXPECT_EQ(editor().outline()[0]->title, "");
    EXPECT_EQ(title->accessibleDescription(),
              "No title: this item will not be saved. Untitled item, level 1, 1 of 2");
    // Enter moves on to the page field.
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), list()->rowFor(editor().outline()[0])->pageField());
}

// Lays the title out with the field's own font and looks at the glyphs that come out, since a
// missing character would still leave the field's text correct.
TEST_F(Panel, TitlesInJapaneseShowInAnInstalledFontThatHasTheirGlyphs) {
    // Without such a font the check below would fail for a reason that has nothing to do with the
    // panel, so the test stops here with a hint.
    ASSERT_FALSE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
        << "no font with Japanese glyphs is installed (scripts/bootstrap installs one)";
    const QString title = QStringLiteral("第1章 はじめに");
    load(title.toStdString() + " @1");
    QLineEdit* field = row(title)->titleField();
    QTextLayout layout(field->text(), field->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    // Characters taken from a fallback font come in a run of their own, so every run has to be
    // looked at.
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            // Glyph 0 is the font's box for characters it lacks.
            EXPECT_NE(glyph, 0U) << run.rawFont().familyName().toStdString();
            ++glyphs;
        }
    }
    // Expects one glyph for each of the title's eight characters, the blank included. It also
    // catches a layout that gave no runs at all, where the loop would have checked nothing.
    EXPECT_EQ(glyphs, title.size());
}

// Records what is painted, in the window's coordinates.
class PaintWatch : public QObject {
public:
    // Installed on the application, the filter sees the paint events of every widget, not just
    // those of one row. It watches for as long as the object lives.
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    // The smallest rectangle around everything painted so far. Two small areas far apart therefore
    // give one large rectangle, which makes the check that uses it strict.
    QRect painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const QRect area = static_cast<QPaintEvent*>(event)->rect();
            // A paint event's area is relative to its widget. An area at (5, 5) in a widget that
            // stands at (100, 200) in the window is recorded at (105, 205).
            painted |= area.translated(widget->mapTo(widget->window(), QPoint(0, 0)));
        }
        // Returning false passes the event on, so the widgets still paint while they are watched.
        return false;
    }
};

// Types one letter in a list of 50 rows and checks that nothing outside the edited field is
// painted. Anything else that could cause painting is brought to rest before the watch begins.
TEST_F(Panel, AKeystrokeRepaintsOnlyTheField) {
    load(numbered(50));
    QLineEdit* title = row("Item 3")->titleField();
    title->setFocus();
    title->end(false);
    // The first edit also turns on the changes toggle; the keystroke after it is the one watched.
    QTest::keyClick(title, Qt::Key_Y);
    // Past the delayed draft save of that edit, which could otherwise run while the watch is on.
    const QString draft = OutlineDraftStore::fileForPath(*editor().documentPath());
    // The draft's file appearing is the sign that the delayed save has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(draft); }, 20000));
    ASSERT_TRUE(window.settle());
    // Whatever is not painted yet is painted now, before the watch begins.
    window.repaint();
    QApplication::processEvents();
    PaintWatch watch;
    QTest::keyClick(title, Qt::Key_X);
    // The two keystrokes have turned "Item 3" into "Item 3yx".
    EXPECT_EQ(item("Item 3yx")->page, 1);
    const QRect field(title->mapTo(&window, QPoint(0, 0)), title->size());
    // What the keystroke changed is painted in one pass, and what that pass queued after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.painted.intersects(field); }, 20000));
    QApplication::processEvents();
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    // Painting less than the whole field is fine; a single pixel outside it fails the test.
    EXPECT_TRUE(field.contains(watch.painted)) << "painted " << text(watch.painted).toStdString()
                                               << " for the field at " << text(field).toStdString();
}

// A rename undone inside a closed group opens the group: only a value changed, yet the rows
// stand anew.
TEST_F(Panel, ARenameUndoneInAClosedGroupShowsItsRow) {
    load("A @1\n  A1 @2\nB @3");
    // B stays renamed, so that the undo leaves the document changed.
    editor().updateTitle(item("B"), QStringLiteral("B2"));
    // Closes the rename of B as an undo step of its own. Were it joined with the next one, the
    // single undo below would take back both.
    editor().finishTyping();
    editor().updateTitle(item("A1"), QStringLiteral("Renamed"));
    editor().finishTyping();
    // Groups start collapsed, so A1 has no row here and the undo has to open A before it can show
    // one.
    EXPECT_EQ(list()->rowFor(item("Renamed")), nullptr);
    editor().undo();
    ASSERT_TRUE(window.settle()) << "the row is brought into view over the next frames";
    // A is now expanded although the test did not click it, and B2 keeps its new title because
    // only the last rename was undone.
    EXPECT_EQ(entries(), "zone before A 0\nrow A 0\nzone before A1 1\nrow A1 1\nzone after A1 1\n"
                         "zone before B2 0\nrow B2 0\nzone after B2 0\n");
    ASSERT_NE(list()->rowFor(item("A1")), nullptr);
    EXPECT_EQ(list()->rowFor(item("A1"))->titleField()->text(), "A1");
}

// Types into the page field one key at a time and checks four things: the page stored after each
// key, the text left in the field, the warning, and its place in the description for screen
// readers. The item stores what the text means even when out of range; only the warning tells
// which page a save would use.
TEST_F(Panel, PageFieldKeepsWhatIsTypedAndSaysWhatASaveWrites) {
    struct Case {
        const char* start; // what the field holds first
        const char* typed;
        std::vector<std::optional<int>> stored; // the item's page after each change
        const char* warning;                    // of the field, as it ends
    };
    const std::optional<int> none;
    // Each key reports one change. "0x1A" reads as 0, then as no number at "0x", then as
    // hexadecimal 1 and 26. Blanks around a number are ignored, so " 7" and " 7 " both give 7,
    // while a lone "-" or blank gives no page.
    const Case cases[] = {
        {"", "12", {1, 12}, ""},
        {"", " 7 ", {none, 7, 7}, ""},
        {"", "0", {0}, "Page 0 is before the first page: saved as 1"},
        {"", "-3", {none, -3}, "Page -3 is before the first page: saved as 1"},
        {"", "0x1A", {0, none, 1, 26}, ""},
        {"12", "a", {none}, "Not a page number: saved as 1"},
        {"", "999", {9, 99, 999}, "Page 999 is past the end: saved as 30"},
        {"", "   ", {none, none, none}, "No page: saved as 1"},
        {"5", "", {}, ""}, // as the file gave it
    };
    for (const auto& c : cases) {
        // Loading afresh gives every case a new row and an item on page 5, so nothing typed in the
        // case before is left.
        load("A @5");
        OutlinedField* page = row("A")->pageField();
        EXPECT_EQ(page->accessibleName(), "Page");
        page->setText(QString::fromUtf8(c.start));
        std::vector<std::optional<int>> stored;
        // Connected only after the starting text is set, so a change caused by setText() is not
        // counted among those of the keys.
        const auto watching = QObject::connect(&editor(), &OutlineEditorPage::changed, [&] {
            stored.push_back(editor().outline()[0]->page);
        });
        QTest::keyClicks(page, c.typed);
        // The connected function holds a reference to this pass's vector. Left connected, it would
        // write to a dead vector during the next load.
        QObject::disconnect(watching);
        EXPECT_EQ(stored, c.stored) << c.start << " + " << c.typed;
        EXPECT_EQ(page->text(), QString::fromUtf8(c.start) + c.typed)
            << "the field keeps what was typed";
        EXPECT_EQ(page->warning(), c.warning) << c.start << " + " << c.typed;
        // Looks at the first character, so cases with an empty warning are skipped; every
        // description starts with an empty string.
        if (*c.warning) {
            EXPECT_TRUE(page->accessibleDescription().startsWith(page->warning()));
        }
    }
}

TEST_F(Panel, FieldsBelongToTheItemNotToThePosition) {
    load("P @1\n  A @2\n  B @3");
    expand("P");
    // The letter goes behind the "2" from the file. The text is no longer a number, yet the field
    // keeps it.
    QTest::keyClicks(row("A")->pageField(), "x");
    EXPECT_EQ(row("A")->pageField()->text(), "2x");
    // Removing A gives B A's old place; B's row keeps B's fields.
    QLineEdit* bTitle = row("B")->titleField();
    QTest::mouseClick(row("A")->removeButton(), Qt::LeftButton);
    // Compares the widget itself, not its text: B must keep the very field it had before A was
    // removed.
    EXPECT_EQ(row("B")->titleField(), bTitle);
    EXPECT_EQ(bTitle->text(), "B");
    EXPECT_EQ(bTitle->accessibleDescription(), "B, level 2, 1 of 1");
    QTest::keyClicks(row("B")->pageField(), "z");
    EXPECT_EQ(item("B")->page, std::nullopt);
    // Collapsed away and shown again, the row is made anew from the item.
    expand("P");
    expand("P");
    // "3z" gave the item no page, so the new row has nothing to show. The typed text lived only in
    // the old field, and the warning changes with it from an unreadable page to a missing one.
    EXPECT_EQ(row("B")->pageField()->text(), "");
    EXPECT_EQ(row("B")->pageField()->warning(), "No page: saved as 1");
}

TEST_F(Panel, ButtonsOfARow) {
    load("P @4\n  C @9\nQ @2");
    OutlineRow* p = row("P");
    EXPECT_EQ(p->handle()->toolTip(), "Drag to reorder");
    EXPECT_EQ(p->showPageButton()->toolTip(), "Show page");
    EXPECT_EQ(p->addChildButton()->toolTip(), "Add child");
    EXPECT_EQ(p->removeButton()->toolTip(), "Remove");
    EXPECT_EQ(p->expandButton()->toolTip(), "Expand");
    EXPECT_FALSE(row("Q")->expandButton()->isVisible()) << "no children, an empty box";
    EXPECT_EQ(row("Q")->titleField()->x(), p->titleField()->x()) << "the box keeps its size";

    expand("P");
    EXPECT_EQ(p->expandButton()->toolTip(), "Collapse");
    ASSERT_NE(list()->rowFor(item("C")), nullptr);

    QTest::mouseClick(row("Q")->addChildButton(), Qt::LeftButton);
    ASSERT_TRUE(window.settle()) << "the new row is brought into view over the next frames";
    // The new child has an empty title and takes its parent's page, 2.
    EXPECT_EQ(tree(), canonicalOutline("P @4\n  C @9\nQ @2\n  \"\" @2"));
    EXPECT_NE(list()->rowFor(item("Q")->children[0]), nullptr) << "Q expanded to show it";

    // Fetched before the removal, so that the list can still be asked about both items once the
    // outline no longer holds them.
    const OutlineItemPtr p1 = item("P");
    const OutlineItemPtr c1 = item("C");
    QTest::mouseClick(row("P")->removeButton(), Qt::LeftButton);
    EXPECT_EQ(tree(), canonicalOutline("Q @2\n  \"\" @2"));
    // Removing P takes its child C along, so neither item may keep a row.
    EXPECT_EQ(list()->rowFor(p1), nullptr);
    EXPECT_EQ(list()->rowFor(c1), nullptr);
    EXPECT_TRUE(editor().hasUnsavedChanges());
}

// Removes the rows one by one with the space key. The focus goes to the row that moves up into the
// gap, else to the row above, so the next key press has a sensible target.
TEST_F(Panel, RemovingFromTheKeyboardKeepsTheFocusOnItsButtons) {
    load("A @1\nB @2\nC @3");
    row("B")->removeButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row("B")->removeButton(), Qt::Key_Space);
    EXPECT_EQ(tree(), canonicalOutline("A @1\nC @3"));
    EXPECT_EQ(QApplication::focusWidget(), row("C")->removeButton()) << "the row now in its place";
    // Typing on does not land in a title.
    QTest::keyClicks(QApplication::focusWidget(), "xy");
    EXPECT_EQ(tree(), canonicalOutline("A @1\nC @3"));

    QTest::keyClick(row("C")->removeButton(), Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), row("A")->removeButton()) << "the last: the row above";
    QTest::keyClick(row("A")->removeButton(), Qt::Key_Space);
    EXPECT_TRUE(editor().outline().empty());
    // With no rows left the focus may be anywhere, or nowhere, as long as typing would not go into
    // a text field.
    EXPECT_FALSE(QApplication::focusWidget() != nullptr &&
                 qobject_cast<QLineEdit*>(QApplication::focusWidget()));
}

TEST_F(Panel, ClickingARowSelectsIt) {
    load("A @1\nB @2");
    OutlineRow* a = row("A");
    // Kept from before the first click, to check that a second click restores the row's look.
    const QColor plain = a->borderColor();
    // Three pixels from the left edge the click lands on the row itself rather than on one of its
    // buttons or fields.
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(3, a->height() / 2));
    EXPECT_EQ(editor().selectedItem(), item("A"));
    EXPECT_EQ(a->borderColor(), Theme::scheme().primary);
    EXPECT_EQ(a->borderWidth(), 2);
    // QColor stores alpha as a whole number of limited precision, so 0.35 does not come back
    // exactly.
    EXPECT_NEAR(a->fillColor().alphaF(), 0.35, 0.001);
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(3, a->height() / 2));
    EXPECT_EQ(editor().selectedItem(), nullptr);
    EXPECT_EQ(a->borderColor(), plain);
    EXPECT_EQ(a->borderWidth(), 1);
    // A field takes its own clicks.
    QTest::mouseClick(a->titleField(), Qt::LeftButton);
    EXPECT_EQ(editor().selectedItem(), nullptr);
}

// One drag and its expected outcome. For a row target the placement is ignored by entryCentre();
// it is filled in only because the struct needs a value.
struct DragCase {
    const char* dragged;
    Kind kind;
    const char* target;
    OutlineDropPlacement placement;
    const char* after; // nullptr: refused, the tree stays
};

class Drops : public Panel, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drops, DropOnRowsAndZones) {
    const DragCase& c = GetParam();
    const char* start = "A @1\n  A1 @2\n  A2 @3\nB @4\nC @5";
    load(start);
    // The zones around A1 and A2 exist only while A is expanded.
    expand("A");
    const QPoint to = entryCentre(c.kind, c.target, c.placement);
    pressAndMove(c.dragged, to);
    ASSERT_NE(list()->dragFeedback(), nullptr);
    EXPECT_EQ(list()->dragFeedback()->text(), c.dragged);
    EXPECT_FALSE(row(c.dragged)->handle()->shown()) << "the handle is hidden while dragging";
    // Feedback during the drag must agree with the drop: a target that will refuse the item shows
    // no highlight, whether it is a row or a zone.
    if (c.kind == Kind::row) {
        EXPECT_EQ(row(c.target)->dropHover(), c.after != nullptr);
    } else {
        EXPECT_EQ(list()->hoveredZone().has_value(), c.after != nullptr);
    }
    release(to);
    EXPECT_EQ(list()->dragFeedback(), nullptr);
    EXPECT_TRUE(row(c.dragged)->handle()->shown());
    // A refused drop must leave the starting tree, and must not mark the document as changed
    // either.
    EXPECT_EQ(tree(), canonicalOutline(c.after ? c.after : start));
    EXPECT_EQ(editor().hasUnsavedChanges(), c.after != nullptr);
}

using P = OutlineDropPlacement;
// Dropped on a row, the item becomes its last child, so A1 dropped on its own parent moves behind
// A2. Dropping A before B is accepted and counts as a change although the order stays the same.
// The last five are refused: an item cannot go onto or beside itself, nor anywhere inside its own
// subtree.
INSTANTIATE_TEST_SUITE_P(
    Panel, Drops,
    ::testing::Values(
        DragCase{"C", Kind::row, "B", P::under, "A @1\n  A1 @2\n  A2 @3\nB @4\n  C @5"},
        DragCase{"C", Kind::zone, "A1", P::before, "A @1\n  C @5\n  A1 @2\n  A2 @3\nB @4"},
        DragCase{"C", Kind::zone, "A2", P::after, "A @1\n  A1 @2\n  A2 @3\n  C @5\nB @4"},
        DragCase{"C", Kind::zone, "B", P::before, "A @1\n  A1 @2\n  A2 @3\nC @5\nB @4"},
        DragCase{"A1", Kind::row, "A", P::under, "A @1\n  A2 @3\n  A1 @2\nB @4\nC @5"},
        DragCase{"A", Kind::zone, "B", P::before, "A @1\n  A1 @2\n  A2 @3\nB @4\nC @5"},
        DragCase{"A", Kind::row, "A", P::under, nullptr},
        DragCase{"A", Kind::row, "A1", P::under, nullptr},
        DragCase{"A", Kind::zone, "A2", P::after, nullptr},
        DragCase{"B", Kind::zone, "B", P::before, nullptr},
        DragCase{"C", Kind::zone, "C", P::after, nullptr}));

// The moved item would vanish from sight inside a closed group, so the drop also expands its new
// parent. B goes behind A1, which had no row while the drag ran.
TEST_F(Panel, DropOnACollapsedRowExpandsIt) {
    load("A @1\n  A1 @2\nB @4");
    pressAndMove("B", entryCentre(Kind::row, "A"));
    release(entryCentre(Kind::row, "A"));
    EXPECT_EQ(tree(), canonicalOutline("A @1\n  A1 @2\n  B @4"));
    EXPECT_TRUE(editor().expandedItems().contains(item("A")));
    EXPECT_NE(list()->rowFor(item("B")), nullptr);
}

TEST_F(Panel, ReleasingOutsideTheListDoesNothing) {
    load("A @1\nB @2");
    // A negative y lies above the viewport. The pressed handle still gets the events there, so the
    // list has to notice by itself that the pointer has left it.
    pressAndMove("A", QPoint(list()->viewport()->width() / 2, -40));
    EXPECT_FALSE(list()->hoveredZone().has_value());
    release(QPoint(list()->viewport()->width() / 2, -40));
    EXPECT_EQ(tree(), canonicalOutline("A @1\nB @2"));
    EXPECT_FALSE(editor().hasUnsavedChanges());
}

TEST_F(Panel, EscapeEndsADragWithoutADrop) {
    load("A @1\nB @2");
    const QPoint onB = entryCentre(Kind::row, "B");
    pressAndMove("A", onB);
    ASSERT_TRUE(row("B")->dropHover());
    // The key goes to the window while the button is still held down.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(list()->dragFeedback(), nullptr);
    EXPECT_FALSE(row("B")->dropHover());
    EXPECT_TRUE(row("A")->handle()->shown());
    // The button comes up over a row that would have taken the drop a moment ago; with the drag
    // already over, nothing may move.
    release(onB);
    EXPECT_EQ(tree(), canonicalOutline("A @1\nB @2"));
    EXPECT_FALSE(editor().hasUnsavedChanges());
}

TEST_F(Panel, BlankTitleDragsAsUntitledItem) {
    load("\"  \" @1\nB @2");
    pressAndMove("  ", entryCentre(Kind::row, "B"));
    ASSERT_NE(list()->dragFeedback(), nullptr);
    EXPECT_EQ(list()->dragFeedback()->text(), "Untitled item");
    EXPECT_EQ(list()->dragFeedback()->shownText(), "Untitled item") << "not cut";
    // The label follows the pointer, so mouse events have to pass through it to what lies below.
    EXPECT_TRUE(list()->dragFeedback()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(list()->dragFeedback())->state().invisible)
        << "screen readers skip it";
    // Ends the drag, so that the window is not torn down in the middle of one.
    release(entryCentre(Kind::row, "B"));
}

TEST_F(Panel, DraggingNearTheBottomEdgeScrollsTheList) {
    load(numbered(50));
    QScrollBar* bar = list()->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    const QPoint edge(list()->viewport()->width() / 2, list()->viewport()->height() - 4);
    // The pointer stops four pixels above the bottom edge and stays there. The list must go on
    // scrolling without further mouse moves, all the way to its end.
    pressAndMove("Item 1", edge);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 15000));
    // Worked out only after the scrolling, because the rectangles of entries move with the list.
    const QPoint last = entryCentre(Kind::zone, "Item 50", OutlineDropPlacement::after);
    moveTo(last);
    release(last);
    EXPECT_EQ(editor().outline().back()->title, "Item 1");
    EXPECT_EQ(editor().outline().front()->title, "Item 2");
}

TEST_F(Panel, RowWidgetsOnlyNearTheVisibleArea) {
    load(numbered(2000));
    // The rows that fill the viewport, plus one for a row cut off at an edge. With a height of 600
    // and 50 for each row that is 13, so at most 26 row widgets may exist for the 2000 items.
    const std::size_t fits = std::size_t(list()->viewport()->height() / list()->rowExtent()) + 1;
    EXPECT_LE(list()->rowWidgetCount(), 2 * fits);
    QScrollBar* bar = list()->verticalScrollBar();
    // Half a page at a time, each stop shares rows with the one before, so widgets are both kept
    // and handed on to other items.
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep() / 2) {
        bar->setValue(value);
        QTest::qWait(0);
        EXPECT_LE(list()->rowWidgetCount(), 2 * fits);
        // Rows reused for other items show those items, as rows made for them would.
        for (const auto& e : list()->entries()) {
            // Far from the visible area an item has no row, and rowFor() gives null; only rows
            // that exist are compared.
            if (OutlineRow* r = e.kind == Kind::row ? list()->rowFor(e.item) : nullptr) {
                ASSERT_EQ(r->titleField()->text(), e.item->title);
                ASSERT_EQ(r->pageField()->objectName(),
                          QStringLiteral("page-%1").arg(e.item->serial()));
                // The entry's index counts from 0 and the description from 1.
                ASSERT_EQ(r->titleField()->accessibleDescription(),
                          e.item->title + QStringLiteral(", level 1, %1 of 2000").arg(e.index + 1));
            }
        }
    }
    // The steps above may stop short of the end, so the last position is set outright.
    bar->setValue(bar->maximum());
    EXPECT_NE(list()->rowFor(editor().outline().back()), nullptr);
    EXPECT_EQ(list()->rowFor(editor().outline().front()), nullptr);
}

TEST_F(Panel, NewChildFarBelowIsScrolledIntoView) {
    load(numbered(300));
    // A child of the 150th item, added at the top of the list: the list must travel there.
    editor().addChild(editor().outline(), 149);
    const OutlineItemPtr child = editor().outline()[149]->children.at(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            OutlineRow* r = list()->rowFor(child);
            // There is no row until the list has come close enough, and then the row must stand
            // within two pixels of the viewport's middle. Waiting for both covers the whole
            // scrolling movement.
            return r &&
                   std::abs(r->geometry().center().y() - list()->viewport()->height() / 2) <= 2;
        },
        20000))
        << "the new row stands in the middle of the list";
}

TEST_F(Panel, TabWalksTheRowsInOrder) {
    load(numbered(40));
    // A lower window leaves most of the 40 rows without a place on screen, so the walk has to
    // scroll and have new rows made as it goes.
    window.resize(1000, 420);
    QTest::qWait(0);
    row("Item 1")->titleField()->setFocus();
    // Each row without children: title, page, four buttons.
    for (int i = 0; i < 39 * 6; ++i) {
        // The focused widget is asked for anew each time, since every key moves the focus. Six
        // stops in each of 39 rows make 234 keys, from the title of Item 1 to that of Item 40.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    OutlineRow* lastRow = list()->rowFor(editor().outline().back());
    ASSERT_NE(lastRow, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), lastRow->titleField());
    EXPECT_TRUE(list()->viewport()->rect().contains(lastRow->geometry()))
        << "the focused row was brought on screen";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // Index 38 is Item 39. Its remove button is the last of its six stops, so one step back from
    // the next row's title must land there.
    EXPECT_EQ(QApplication::focusWidget(), list()->rowFor(editor().outline()[38])->removeButton());
}

// The row shows the title as a PDF reader will, and its style menu, its open toggle and the
// keyboard change it.
TEST_F(Panel, AGroupTheFileClosedLooksClosedFromTheStart) {
    // The outline's dictionaries are written out by hand because the closed state has to come from
    // the file. In a PDF a negative /Count marks an item as closed, here with one child hidden.
    runTask(editor().loadPdfFromPathOrBytes(
        std::nullopt,
        testing::RawOutlinePdf::build(
            {{"/Title (Shut) /Dest [{p1} /Fit] /Count -1", {{"/Title (In) /Dest [{p2} /Fit]", {}}}},
             {"/Title (Open) /Dest [{p3} /Fit]", {{"/Title (Seen) /Dest [{p4} /Fit]", {}}}}}),
        QStringLiteral("shut.pdf")));
    QTest::qWait(0);
    QToolButton* shut = row("Shut")->openInPdfButton();
    QToolButton* open = row("Open")->openInPdfButton();
    EXPECT_FALSE(shut->isChecked());
    EXPECT_TRUE(open->isChecked());
    // Different cache keys mean that the two buttons do not share one icon.
    EXPECT_NE(shut->icon().cacheKey(), open->icon().cacheKey());
    EXPECT_EQ(shut->toolTip(), "Closed in the PDF: open it");
}

TEST_F(Panel, StyleAndOpenStateFromTheRow) {
    load("Part @1\n  Chapter @2\nEnd @3");
    OutlineRow* part = row("Part");
    EXPECT_FALSE(part->titleField()->font().bold());
    EXPECT_FALSE(row("End")->openInPdfButton()->isVisible()) << "no children, nothing to open";
    ASSERT_TRUE(part->openInPdfButton()->isVisible());
    EXPECT_TRUE(part->openInPdfButton()->isChecked());

    const qint64 openIcon = part->openInPdfButton()->icon().cacheKey();
    QTest::mouseClick(part->openInPdfButton(), Qt::LeftButton);
    // The click changes what the PDF will say, which is separate from whether the group is
    // expanded in the panel.
    EXPECT_TRUE(item("Part")->closed);
    EXPECT_FALSE(row("Part")->openInPdfButton()->isChecked());
    const qint64 closedIcon = row("Part")->openInPdfButton()->icon().cacheKey();
    EXPECT_NE(closedIcon, openIcon) << "it looks closed";
    // Undone, it looks open again.
    editor().undo();
    // Lets queued work run before the row is read again.
    QTest::qWait(0);
    EXPECT_NE(row("Part")->openInPdfButton()->icon().cacheKey(), closedIcon);
    editor().redo();
    EXPECT_EQ(editor().undoText(), "close in the PDF");

    QTest::mouseClick(row("Part")->styleButton(), Qt::LeftButton);
    // The style button's menu is open as a popup at this point, so it is found through the
    // application.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    EXPECT_EQ(entries, (QStringList{"Bold", "Italic", "---", "Red", "Orange", "Green", "Blue",
                                    "Purple", "Grey", "Other colour\u2026", "---", "Plain"}));
    EXPECT_FALSE(menu->actions().back()->isEnabled()) << "already plain";
    // Separators count as actions too: Bold is 0, Italic 1, the separator 2 and Red 3.
    menu->actions()[3]->trigger();
    menu->close();
    EXPECT_EQ(item("Part")->style.color, 0xC00000u);
    EXPECT_EQ(row("Part")->titleField()->palette().color(QPalette::Text), QColor(0xC0, 0, 0));
    EXPECT_EQ(row("Part")->styleButton()->accessibleName(), "Style in the PDF: red");

    // Ctrl+B and Ctrl+I on the row the keyboard is in.
    editor().toggleExpanded(item("Part"));
    // Chapter needs a row before its field can take the focus, and Part was collapsed until now.
    QTest::qWait(0);
    ASSERT_NE(list()->rowFor(item("Chapter")), nullptr);
    // The menu took the window's activation with it.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    row("Chapter")->titleField()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(item("Chapter")->style.bold);
    EXPECT_TRUE(item("Chapter")->style.italic);
    EXPECT_TRUE(row("Chapter")->titleField()->font().bold());
    EXPECT_TRUE(row("Chapter")->titleField()->font().italic());
    EXPECT_EQ(row("Chapter")->titleField()->text(), "Chapter") << "the field took no letter";
    // Only the latest step, the italic one, is taken back, and the field's font has to follow.
    editor().undo();
    EXPECT_FALSE(row("Chapter")->titleField()->font().italic());
}

} // namespace
} // namespace quirewell
