/*
 * Drives the real main window with made-up mouse and key events and checks what the viewport, the
 * outline rows and the selection menus show in answer. Most tests build a small PDF in memory,
 * load it into the editor, show the viewport and wait until the viewer has opened the pages. From
 * there a drag over a page gives the editor a selected text, a right-click opens a menu on it, and
 * the entry chosen puts an item into the outline. Much of this finishes in later turns of the
 * event loop, so a step that depends on an earlier one polls for its result first. The last two
 * tests do without the fixture: one feeds a broken document to a panel standing alone, the other
 * goes from a long document to the saved file.
 */
#include "ui/main_window.h"
#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_panel.h"
#include "ui/outline/outline_row.h"
#include "ui/outline/outlined_field.h"
#include "ui/viewer/pdf_viewer.h"
#include "ui/viewer/pdf_viewport_panel.h"
#include "ui/viewer/selection_menu.h"
#include "ui/work_area.h"

#include "settling_window.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "window_files.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::PdfBuilder;
using testing::printOutline;
using testing::runTask;

// A document whose page N shows the heading "Heading N" over a line of body text.
QByteArray headedPages(int count) {
    PdfBuilder pdf;
    for (int page = 1; page <= count; ++page) {
        pdf.addTextPage(
            {"Heading " + std::to_string(page), "Body text of page " + std::to_string(page)});
    }
    return pdf.build();
}

// The real window with a document loaded and the viewport shown. Narrow enough for the
// viewport to stand below the outline, so that both menus fit on the offscreen screen.
class Viewport : public ::testing::Test {
protected:
    Viewport() {
        window.resize(880, 760);
        window.show();
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and so can't
        // stand in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Waits until the outline reads as the tree.
    bool outlineBecomes(const char* tree) {
        // The outline is printed afresh at each poll, as an item may arrive some turns of the
        // event loop after the choice that adds it. A timeout gives false, and callers then print
        // the outline they found.
        return QTest::qWaitFor(
            [&] { return printOutline(editor().outline()) == canonicalOutline(tree); });
    }

    OutlineEditorPage& editor() { return window.editor(); }
    // Ask for the viewer anew after each toggle: hiding the viewport deletes it and showing the
    // viewport makes another, so a pointer kept across a toggle dangles.
    PdfViewer* viewer() { return window.viewportPanel()->viewer(); }

    // Expects the viewport to be hidden, since it toggles it: a second call in the same test would
    // hide the viewport again. A failed ASSERT in here leaves only this helper, not the test that
    // called it.
    void loadAndShow(const QByteArray& pdf, const QString& path = QStringLiteral("book.pdf")) {
        runTask(editor().loadPdfFromPathOrBytes(std::nullopt, pdf, path));
        ASSERT_FALSE(editor().errorMessage().has_value());
        editor().toggleViewport();
        ASSERT_NE(viewer(), nullptr);
        // The viewer opens the document on its own time after it is made, and until then it has no
        // pages to jump to or select on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewer()->pageCount() > 0; }));
    }

    // Drags across the line of the page, as a user selects a heading.
    void selectLine(int page, int line, double width) {
        // A jump may still be under way. Points worked out before the page is the current one
        // would land elsewhere once the scrolling is done.
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewer()->currentPage() == page; }));
        const double baseline = PdfBuilder::textBaseline(line);
        // Starts 4 units left of the text, so that the first letter is taken in, and keeps 6 units
        // off the baseline, so that the drag crosses the letters themselves.
        const QPoint from =
            viewer()->viewportPoint(page, {PdfBuilder::textLeft - 4, baseline - 6}).toPoint();
        const QPoint to =
            viewer()->viewportPoint(page, {PdfBuilder::textLeft + width, baseline - 6}).toPoint();
        QWidget* pages = viewer()->viewport();
        QTest::mousePress(pages, Qt::LeftButton, {}, from);
        // Moves in quarters of the way, as a drag is more than a press and a release. Multiplying
        // before dividing makes the last step land exactly on the end: a way of 200 gives 50, 100,
        // 150 and 200.
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(pages, from + (to - from) * step / 4);
        }
        QTest::mouseRelease(pages, Qt::LeftButton, {}, to);
    }

    // Right-clicks the pages near their top left corner, so both menus fit beside each other,
    // and waits for the menu.
    SelectionMenu* rightClick() {
        const QPoint at(40, 40);
        QTest::mousePress(viewer()->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(viewer()->viewport(), Qt::RightButton, {}, at);
        SelectionMenu* menu = nullptr;
        // The cast gives null for no popup as well as for a popup of another kind, so the wait
        // goes on until a selection menu is on top. After a timeout the result is null, which
        // callers check before they use it.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            menu = qobject_cast<SelectionMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        }));
        return menu;
    }

    // Separators are listed as "---", so that a comparison also fixes where the groups of a menu
    // divide.
    static QStringList entries(QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
        }
        return texts;
    }

    // Chooses as the keyboard does: the entry is made the active one and Return triggers it. The
    // text must match in full, with the ellipsis character where the entry has one, and a missing
    // entry fails the test.
    static void choose(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }

    // Declared before the window, so it is set up first and goes last: the window lives wholly
    // within the temporary home.
    testing::TempHome home;
    // A new item is scrolled into view over the frames after it was added; that ends first.
    testing::SettlingWindow window;
};

TEST_F(Viewport, HeaderFollowsScrollingAndShowPage) {
    PdfBuilder pdf;
    for (int page = 1; page <= 12; ++page) {
        pdf.addTextPage({"Heading " + std::to_string(page)});
    }
    // The items stand out of page order, so the first row leads to page 9 and not to the page the
    // viewer is already on.
    pdf.addOutline("Nine @9\nFive @5");
    loadAndShow(pdf.build());
    PdfViewportPanel* panel = window.viewportPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pageText(), "Page 1 of 12");

    viewer()->jumpToPage(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor().viewportPage() == 5; }));
    EXPECT_EQ(panel->pageText(), "Page 5 of 12");

    OutlineRow* nine = window.outlinePanel()->list()->rowFor(editor().outline()[0]);
    QTest::mouseClick(nine->showPageButton(), Qt::LeftButton);
    // The header is checked straight after the click, without a wait, while the viewer may take
    // some turns to get to the page. Showing a page is no edit, hence the check for unsaved
    // changes at the end.
    EXPECT_EQ(panel->pageText(), "Page 9 of 12");
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer()->currentPage() == 9; }));
    EXPECT_FALSE(editor().hasUnsavedChanges());
}

// Where the document has printed page numbers, they follow the page numbers where they differ:
// in the viewport's header and beside each row's page, outside the editable text.
TEST_F(Viewport, PrintedPageNumbersFollowThePageNumbers) {
    PdfBuilder pdf;
    for (int page = 1; page <= 12; ++page) {
        pdf.addTextPage({"Heading " + std::to_string(page)});
    }
    pdf.addOutline("Preface @2\nOne @5\nTwelve @12\nAppendix @11");
    // The keys of /Nums are page indexes from 0: pages 1 to 4 print i to iv, page 5 starts again
    // at 1, page 11 prints A-1 and page 12 prints 12. That last one equals its own page number, so
    // nothing is shown beside it.
    pdf.setPageLabels("<< /Nums [0 << /S /r >> 4 << /S /D >> 10 << /S /D /P (A-) >> "
                      "11 << /S /D /St 12 >>] >>");
    loadAndShow(pdf.build());
    PdfViewportPanel* panel = window.viewportPanel();
    EXPECT_EQ(panel->pageText(), "Page 1 (i) of 12");
    viewer()->jumpToPage(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor().viewportPage() == 5; }));
    EXPECT_EQ(panel->pageText(), "Page 5 (1) of 12");

    const char* asides[] = {"ii", "1", "", "A-1"}; // page 12 is printed 12
    for (std::size_t i = 0; i < 4; ++i) {
        OutlineRow* row = window.outlinePanel()->list()->rowFor(editor().outline()[i]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->pageField()->aside(), asides[i]) << i;
        EXPECT_EQ(row->pageField()->text(), QString::number(*editor().outline()[i]->page));
        // The spoken description must name the printed page just where the field shows one. For
        // page 12 the aside is empty and the description must not end in an empty "printed page".
        EXPECT_EQ(row->pageField()->accessibleDescription().endsWith(
                      QStringLiteral(", printed page ") + asides[i]),
                  *asides[i] != '\0')
            << i;
    }
    // A printed page number typed goes to the first page printed so; one no page has keeps the
    // page, and the field says so.
    struct Typed {
        const char* text;
        int page;
        const char* aside;
        const char* warning;
    };
    // The entries build on each other, as each is typed over the last in the row that starts on
    // page 5. "xx" is saved as 4 because "iv" went there just before; "a-1" finds "A-1" whatever
    // the case; "3" is page 3 itself, which prints iii, as plain numbers still mean the PDF's
    // pages here.
    const Typed typed[] = {
        {"iv", 4, "PDF 4", ""},
        {"xx", 4, "", "No page is printed \"xx\": saved as 4"},
        {"a-1", 11, "PDF 11", ""},
        {"3", 3, "iii", ""},
    };
    for (const auto& t : typed) {
        OutlinedField* field =
            window.outlinePanel()->list()->rowFor(editor().outline()[1])->pageField();
        field->selectAll();
        QTest::keyClicks(field, t.text);
        EXPECT_EQ(editor().outline()[1]->page, t.page) << t.text;
        // The field keeps what was typed and isn't rewritten to the page number; the aside tells
        // which page it led to.
        EXPECT_EQ(field->text(), t.text);
        EXPECT_EQ(field->aside(), t.aside) << t.text;
        EXPECT_EQ(field->warning(), t.warning) << t.text;
    }

    // Past the document's end the page has no label to show.
    editor().updatePage(editor().outline()[0], 40);
    // Lets the row take up the page, which was set on the editor and not typed into the field.
    // Page 40 lies beyond the 12 pages of the document.
    QApplication::processEvents();
    EXPECT_EQ(window.outlinePanel()->list()->rowFor(editor().outline()[0])->pageField()->aside(),
              "");
}

// "Type printed page numbers", beside the outline's header of a document with them, makes a
// plain number typed the page printed so; it is an unsaved change of the document.
TEST_F(Viewport, TypingPrintedPageNumbers) {
    loadAndShow(headedPages(3));
    QCheckBox* box = window.outlinePanel()->typePrintedBox();
    EXPECT_FALSE(box->isVisible()) << "a document without printed page numbers";

    PdfBuilder pdf;
    pdf.addPages(50).addOutline("Installation @2\nIndex @45");
    // Pages 1 to 18 print i to xviii and page 19 prints 1, so from there a page prints its number
    // less 18: page 45 prints 27, the printed 23 is page 41 and the printed 9 is page 27. The
    // highest number printed is 32, on page 50.
    pdf.setPageLabels("<< /Nums [0 << /S /r >> 18 << /S /D >>] >>");
    // Loaded without loadAndShow, whose toggle would hide the viewport that the first document
    // opened.
    runTask(editor().loadPdfFromPathOrBytes(std::nullopt, pdf.build(), QStringLiteral("b.pdf")));
    ASSERT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->text(), "Type printed page numbers");
    OutlinedField* field =
        window.outlinePanel()->list()->rowFor(editor().outline()[0])->pageField();
    field->selectAll();
    QTest::keyClicks(field, "23");
    EXPECT_EQ(editor().outline()[0]->page, 23) << "off: the PDF's own page";

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(editor().typePrintedPageNumbers());
    // A row nobody typed in still shows its own page: no page prints "45", and none is asked.
    OutlinedField* untouched =
        window.outlinePanel()->list()->rowFor(editor().outline()[1])->pageField();
    EXPECT_EQ(untouched->warning(), "");
    EXPECT_EQ(untouched->aside(), "27");
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(editor().hasUnsavedChanges());
    // The same digits are typed once more, as the box has changed what they mean: page 23 before,
    // page 41 now.
    field->selectAll();
    QTest::keyClicks(field, "23");
    EXPECT_EQ(editor().outline()[0]->page, 41) << "the page printed 23";
    EXPECT_EQ(field->aside(), "PDF 41");
    field->selectAll();
    QTest::keyClicks(field, "99"); // "9" is page 27, no page is printed 99
    EXPECT_EQ(editor().outline()[0]->page, 27);
    EXPECT_EQ(field->warning(), "No page is printed \"99\": saved as 27");
}

// A printed number that two pages print goes to the one nearer the item's page; the number
// beside the field says which numbering it is in, and a page of four digits shows whole beside
// it, with the viewport open.
TEST_F(Viewport, PrintedNumbersPrintedTwiceAndLongPageNumbers) {
    PdfBuilder pdf;
    pdf.addPages(1200).addOutline("Part one @8\nPart two @1100");
    // i-iv, then 1-595, then 1-601 again.
    pdf.setPageLabels("<< /Nums [0 << /S /r >> 4 << /S /D >> 599 << /S /D >>] >>");
    loadAndShow(pdf.build());
    ASSERT_TRUE(window.viewportPanel()->isVisible());
    QTest::mouseClick(window.outlinePanel()->typePrintedBox(), Qt::LeftButton);
    const auto field = [&](int i) {
        return window.outlinePanel()
            ->list()
            ->rowFor(editor().outline()[std::size_t(i)])
            ->pageField();
    };
    // Pages 5 and 600 both print "1". From page 8 they are 3 and 592 pages away, so 5 wins; from
    // page 1100 they are 1095 and 500 away, so 600 wins.
    for (const auto& [i, page] : {std::pair{0, 5}, std::pair{1, 600}}) {
        field(i)->selectAll();
        QTest::keyClicks(field(i), "1");
        EXPECT_EQ(editor().outline()[std::size_t(i)]->page, page) << "the \"1\" nearer";
        EXPECT_EQ(field(i)->aside(), QStringLiteral("PDF %1").arg(page));
        EXPECT_TRUE(
            field(i)->accessibleDescription().endsWith(QStringLiteral(", PDF page %1").arg(page)))
            << field(i)->accessibleDescription().toStdString();
    }
    // Turns the box off again, so that 1015 means the PDF's own page. The last range starts on
    // page 600, so that page prints 1015 - 599 = 416.
    QTest::mouseClick(window.outlinePanel()->typePrintedBox(), Qt::LeftButton);
    field(1)->selectAll();
    QTest::keyClicks(field(1), "1015");
    EXPECT_EQ(editor().outline()[1]->page, 1015);
    EXPECT_EQ(field(1)->aside(), "416");
    EXPECT_TRUE(field(1)->accessibleDescription().endsWith(", printed page 416"));
    // The whole text and the number beside it fit in the field.
    EXPECT_LE(field(1)->fittingWidth(QStringLiteral("0000")), field(1)->width());
}

TEST_F(Viewport, HidingTheViewportDropsTheViewer) {
    loadAndShow(headedPages(3));
    // A QPointer turns null when its object is destroyed, so the check after the toggle shows that
    // the viewer is gone by the time toggleViewport returns, not merely hidden.
    const QPointer<PdfViewer> first = viewer();
    editor().toggleViewport();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(window.viewportPanel()->isVisible());
    editor().toggleViewport();
    ASSERT_NE(viewer(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer()->pageCount() == 3; }))
        << "a new viewer opens the document again";
}

TEST_F(Viewport, SelectedHeadingBecomesAnItemOnItsPage) {
    loadAndShow(headedPages(6));
    viewer()->jumpToPage(4);
    selectLine(4, 0, 200);
    ASSERT_EQ(editor().selectedPdfText(), "Heading 4");

    SelectionMenu* menu = rightClick();
    ASSERT_NE(menu, nullptr);
    // With no item selected in the outline the first entry reads "Add to outline"; with one
    // selected it reads "Add after selected", and the second menu gains entries too.
    EXPECT_EQ(entries(menu), (QStringList{"Add to outline", "Add elsewhere\u2026"}));
    // A second right-click while the menu is open opens no second menu.
    QTest::mousePress(viewer()->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(window.findChildren<SelectionMenu*>().size(), 1);
    choose(menu, "Add to outline");

    ASSERT_TRUE(outlineBecomes("\"Heading 4\" @4")) << printOutline(editor().outline());
    EXPECT_EQ(editor().selectedItem(), editor().outline()[0]);
    EXPECT_EQ(viewer()->selectedText(), "") << "the viewer's selection is cleared";
    EXPECT_FALSE(editor().selectedPdfText().has_value());
}

TEST_F(Viewport, SecondMenuPlacesUnderTheSelectedItem) {
    PdfBuilder pdf;
    pdf.addTextPage({"Part"}).addTextPage({"Chapter"}).addOutline("Part @1");
    loadAndShow(pdf.build());
    // Selected before the menu opens, since the entries depend on it.
    editor().selectOutlineItem(editor().outline()[0]);
    viewer()->jumpToPage(2);
    selectLine(2, 0, 120);
    SelectionMenu* menu = rightClick();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entries(menu), (QStringList{"Add after selected", "Add elsewhere\u2026"}));
    // Read before the choice, after which the first menu may be gone.
    const QPoint firstAt = menu->pos();
    choose(menu, "Add elsewhere\u2026");
    SelectionMenu* second = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The first menu may still be the active popup for a while, so being a selection menu
        // isn't enough: it must be another one.
        second = qobject_cast<SelectionMenu*>(QApplication::activePopupWidget());
        return second != nullptr && second != menu;
    }));
    EXPECT_EQ(entries(second), (QStringList{"Add under selected", "Add before selected", "---",
                                            "Add to top", "Add to bottom"}));
    EXPECT_EQ(second->pos() - firstAt, QPoint(120, 0)) << "opened to the right of the first";
    choose(second, "Add under selected");
    EXPECT_TRUE(outlineBecomes("Part @1\n  Chapter @2")) << printOutline(editor().outline());
}

// The keys that open and leave a submenu do so with the second menu: towards it on "Add
// elsewhere…" opens it, back from it closes it and adds nothing; both mirror right to left.
TEST_F(Viewport, ArrowKeysOpenAndCloseTheSecondMenu) {
    struct Case {
        Qt::LayoutDirection direction;
        Qt::Key open;
        Qt::Key close;
    };
    const Case cases[] = {{Qt::LeftToRight, Qt::Key_Right, Qt::Key_Left},
                          {Qt::RightToLeft, Qt::Key_Left, Qt::Key_Right}};
    // The layout direction belongs to the whole application. The guard puts it back even when an
    // ASSERT leaves the test early, so later tests don't run mirrored.
    const auto restore = qScopeGuard([before = QGuiApplication::layoutDirection()] {
        QGuiApplication::setLayoutDirection(before);
    });
    loadAndShow(headedPages(2));
    // Selected once for both directions: backing out of the menus leaves the selection in place,
    // which the end of each round checks.
    selectLine(1, 0, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction == Qt::LeftToRight ? "left to right" : "right to left");
        QGuiApplication::setLayoutDirection(c.direction);
        const QPointer<SelectionMenu> first = rightClick();
        ASSERT_FALSE(first.isNull());
        ASSERT_EQ(first->layoutDirection(), c.direction);
        // A menu opens with no active entry, so the first Down reaches the first entry and the
        // next one "Add elsewhere…".
        QTest::keyClick(first, Qt::Key_Down);
        ASSERT_EQ(first->activeAction()->text(), "Add to outline");
        QTest::keyClick(first, c.open);
        QTest::keyClick(first, c.close);
        EXPECT_EQ(QApplication::activePopupWidget(), first.data())
            << "an entry that opens nothing, and a menu opened by none";

        QTest::keyClick(first, Qt::Key_Down);
        ASSERT_EQ(first->activeAction()->text(), "Add elsewhere\u2026");
        QTest::keyClick(first, c.open);
        SelectionMenu* second = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            second = qobject_cast<SelectionMenu*>(QApplication::activePopupWidget());
            return second != nullptr && second != first.data();
        }));
        EXPECT_EQ(entries(second), (QStringList{"Add to top", "Add to bottom"}));
        // On an entry of the second menu the opening key has nothing to open, and it must not
        // choose the entry either: the menu stays and the outline stays empty.
        QTest::keyClick(second, Qt::Key_Down);
        QTest::keyClick(second, c.open);
        EXPECT_EQ(QApplication::activePopupWidget(), second);
        QTest::keyClick(second, c.close);
        // Closing the second menu ends the whole choice. The first menu doesn't come back, so no
        // popup is left, and the next round starts with a fresh right-click.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor().selectionMenuOpen(); }));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(editor().outline().empty());
        EXPECT_EQ(viewer()->selectedText(), "Heading 1");
    }
}

TEST_F(Viewport, DismissedMenuAddsNothing) {
    loadAndShow(headedPages(2));
    selectLine(1, 0, 200);
    SelectionMenu* menu = rightClick();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Escape);
    // The editor learns of the closed menu in a later turn of the event loop, so an outline
    // checked before that would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor().selectionMenuOpen(); }));
    EXPECT_TRUE(editor().outline().empty());
    // Unlike adding, which clears the selection, dismissing keeps it, so the same text can be
    // right-clicked again.
    EXPECT_EQ(viewer()->selectedText(), "Heading 1");
    EXPECT_FALSE(editor().selectionMenuOpen());
}

TEST(ViewportPanel, ViewerFailureIsReportedWithItsDescription) {
    // Declared before the panel, whose callback writes to it by reference, so it outlives the
    // panel.
    QString error;
    PdfViewportPanel panel({[](int) {}, [](const QString&) {}, [](QPoint) {},
                            [&](const QString& message) { error = message; }, [] {}});
    panel.resize(500, 400);
    panel.show();
    // The bytes begin like a PDF but hold no document, so the failure comes while the viewer opens
    // them and reaches the panel's error callback later.
    panel.setInputs({QByteArray("%PDF-1.7 but nothing else"), nullptr, 1, 0, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !error.isEmpty(); }));
    // The colon stands between the message and the description of what went wrong; a message
    // without a description fails here.
    EXPECT_TRUE(error.contains(": ")) << error.toStdString();
    EXPECT_NE(panel.viewer(), nullptr) << "the panel stays with its viewer";
}

TEST(ViewportSession, HeadingOnPage40OfALongDocumentReachesTheSavedFile) {
    testing::TempHome home;
    QTemporaryDir dir;
    testing::SettlingWindow window;
    window.resize(1300, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    OutlineEditorPage& editor = window.editor();
    runTask(
        editor.loadPdfFromPathOrBytes(std::nullopt, headedPages(300), QStringLiteral("long.pdf")));
    editor.toggleViewport();
    // Keeping the pointer is fine here, as the viewport isn't toggled again.
    PdfViewer* viewer = window.viewportPanel()->viewer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->pageCount() == 300; }));
    viewer->jumpToPage(40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->currentPage() == 40; }));
    const double baseline = PdfBuilder::textBaseline(0);
    const QPoint from =
        viewer->viewportPoint(40, {PdfBuilder::textLeft - 4, baseline - 6}).toPoint();
    const QPoint to =
        viewer->viewportPoint(40, {PdfBuilder::textLeft + 220, baseline - 6}).toPoint();
    QTest::mousePress(viewer->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(viewer->viewport(), (from + to) / 2);
    QTest::mouseMove(viewer->viewport(), to);
    QTest::mouseRelease(viewer->viewport(), Qt::LeftButton, {}, to);
    ASSERT_EQ(editor.selectedPdfText(), "Heading 40");

    // Right-clicks where the drag ended, on the selected heading itself, and not near the corner
    // as the fixture does.
    QTest::mousePress(viewer->viewport(), Qt::RightButton, {}, to);
    SelectionMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        menu = qobject_cast<SelectionMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    // Nothing is selected in the outline, so one Down lands on "Add to outline" and Return chooses
    // it.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.outline().empty(); }));
    ASSERT_EQ(printOutline(editor.outline()), canonicalOutline("\"Heading 40\" @40"));

    const QString saved = dir.filePath("long-outlined.pdf");
    // Must come before savePdf: runTask returns only when the save is done, and the save waits for
    // its dialog to be answered.
    testing::answerSaveDialog(saved);
    ASSERT_TRUE(runTask(editor.savePdf()));
    // Reads the outline back from the written file, so it checks what was saved and not what the
    // editor holds.
    EXPECT_EQ(testing::showOutline(saved).outline, canonicalOutline("\"Heading 40\" @40"));
}

} // namespace
} // namespace quirewell
