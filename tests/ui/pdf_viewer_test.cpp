/*
 * Drives a real PdfViewer in a shown window with synthetic mouse, wheel and key events, then
 * checks what it reports through signals, through an attached ViewerController and in the pixels
 * it paints. The documents are built in memory so that each line of text names its page, which
 * lets a selection or a scroll position be traced to its source. The fixture opens a document and
 * waits for its rendering before a test measures anything, since rendering finishes while the
 * event loop runs. Geometry helpers turn points on a page into viewport pixels, and the drag, the
 * pixel samples and the zoom checks are built on them. Signal spies are made just before the
 * action under test, so their counts leave out the setup.
 */
#include "ui/viewer/pdf_viewer.h"

#include "editor/viewer_controller.h"
#include "ui/theme.h"

#include "support/pdf_builder.h"
#include "support/qt_printers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace quirewell {
namespace {

using testing::PdfBuilder;

// Every page names itself in each line, so a selection shows where it came from.
std::vector<std::string> linesOf(int page) {
    // The order matters: index 0 is the heading, which lineHeight() treats as the tall line, and
    // the drag tests use the same index to look up the text they expect.
    const std::string n = std::to_string(page);
    return {"Chapter " + n, "First line of page " + n, "Second line of page " + n,
            "Third line of page " + n};
}

// Pages are numbered from 1 here, as they are in the viewer, so page 3 of the document says "page
// 3" in its lines.
QByteArray textPdf(int pages) {
    PdfBuilder pdf;
    for (int page = 1; page <= pages; ++page) {
        pdf.addTextPage(linesOf(page));
    }
    return pdf.build();
}

double lineHeight(int line) {
    return line == 0 ? 24 : 12;
}

// The position is in viewport coordinates and the delta in Qt's eighths of a degree, so 120 is one
// notch and a negative value scrolls down. The pixel delta stays null, which leaves the angle as
// the only distance given. sendEvent delivers at once, so the effect can be checked as soon as
// this returns.
void wheel(PdfViewer* viewer, QPointF where, int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(where, viewer->viewport()->mapToGlobal(where), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer->viewport(), &event);
}

// The last value a one-argument signal carried.
template <typename T> T last(const QSignalSpy& spy) {
    // With no signal this gives 0 or an empty string, which for text looks the same as a reported
    // empty selection. Tests that expect an empty text therefore check the spy's count as well.
    return spy.isEmpty() ? T() : spy.back().at(0).value<T>();
}

// A real viewer filling a window of a fixed size, offscreen.
class PdfViewerTest : public ::testing::Test {
protected:
    // Adding the viewer to the layout makes the window its parent, so the window deletes it and
    // the raw pointer needs no delete. The zero margins make the viewer exactly as wide as the
    // window, which the resize test relies on. The check is an EXPECT because ASSERT macros return
    // from the function and can't be used in a constructor.
    PdfViewerTest() {
        window.resize(700, 560);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        viewer = new PdfViewer;
        layout->addWidget(viewer);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A failed ASSERT here leaves only this helper; the calling test goes on, so its later
    // failures may just follow from this one.
    void openText(int pages) {
        viewer->open(textPdf(pages));
        ASSERT_EQ(viewer->pageCount(), pages);
        ASSERT_TRUE(waitRendered(viewer->currentPage()));
    }

    // Runs the event loop until the page is rendered, and gives false if Qt's default timeout
    // passes first. A plain sleep would block the loop that the rendering needs.
    bool waitRendered(int page) {
        return QTest::qWaitFor([&] { return viewer->isPageRendered(page); });
    }

    // Page points run from the page's top left corner with y downwards, unlike the places given to
    // the controller, which count up from the foot. The result is rounded to whole pixels.
    QPoint at(int page, QPointF pagePoint) const {
        return viewer->viewportPoint(page, pagePoint).toPoint();
    }

    // Paints the viewport as it stands now. Callers use viewport coordinates as pixel positions in
    // the image, which match at a device pixel ratio of 1.
    QImage grab() const { return viewer->viewport()->grab().toImage(); }

    // Where the first letters of a line are drawn, inside the glyphs' height.
    QRect lineSample(int page, int line) const {
        // For a 12 point line the area runs from 7.2 to 1.2 points above the baseline and ends 36
        // points right of the text's left edge; for the heading it is 14.4 to 2.4 points and 72.
        // Staying inside the line keeps bare page above and below out of the counts.
        const double baseline = PdfBuilder::textBaseline(line);
        const double size = lineHeight(line);
        return QRect(at(page, {PdfBuilder::textLeft + 1, baseline - 0.6 * size}),
                     at(page, {PdfBuilder::textLeft + 3 * size, baseline - 0.1 * size}));
    }

    // Presses left of the line, drags past its end and releases, as a user selects it.
    void dragAcross(int page, int line) {
        // The height is 0.3 of the line above its baseline, 3.6 points for a 12 point line, so the
        // pointer passes through the letters.
        const double y = PdfBuilder::textBaseline(line) - 0.3 * lineHeight(line);
        const QPoint from = at(page, {PdfBuilder::textLeft - 6, y});
        const QPoint to = at(page, {560, y});
        QWidget* area = viewer->viewport();
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        // Four moves, each a quarter of the way, give the viewer a moving pointer with the button
        // held; the last one lands on the release point.
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(area, from + (to - from) * step / 4);
        }
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    }

    QWidget window;
    // Owned by the window. A controller made in a test body is destroyed before this viewer,
    // because the fixture outlives the body.
    PdfViewer* viewer;
};

// The two counts need not add up to the area: letters and their smoothed edges are neither colour.
struct Pixels {
    int white = 0;
    int tinted = 0;
};

// Counts, in the area, the pixels of a bare page and those of a bare page under the highlight.
Pixels countPixels(const QImage& image, QRect area) {
    const QColor primary = Theme::scheme().primary;
    // Mixes a colour channel over white at 77/255, about 30 percent. A channel of 0 becomes 255 -
    // 77 = 178, and 255 stays 255.
    const auto blend = [](int c) { return 255 + (c - 255) * 77 / 255; };
    const QColor tint(blend(primary.red()), blend(primary.green()), blend(primary.blue()));
    Pixels pixels;
    // QRect's bottom() and right() are the last row and column inside it, hence <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            pixels.white += c == QColor(Qt::white) ? 1 : 0;
            // The tint may be off by 4 in each channel to allow for rounding when it is painted,
            // while white has to match exactly.
            pixels.tinted += std::abs(c.red() - tint.red()) <= 4 &&
                                     std::abs(c.green() - tint.green()) <= 4 &&
                                     std::abs(c.blue() - tint.blue()) <= 4
                                 ? 1
                                 : 0;
        }
    }
    return pixels;
}

// Selecting ------------------------------------------------------------------------------------

struct LineCase {
    // Pages count from 1, lines from 0.
    int page;
    int line;
};

class PdfViewerDrag : public PdfViewerTest, public ::testing::WithParamInterface<LineCase> {};

// The sample is counted before and after the drag. Beforehand it must hold bare page and no tint,
// otherwise the later counts would prove nothing; afterwards no white may be left, so the gaps
// between the letters have to be covered too.
TEST_P(PdfViewerDrag, SelectsExactlyTheLineAndHighlightsIt) {
    const auto [page, line] = GetParam();
    openText(3);
    viewer->jumpToPage(page);
    ASSERT_TRUE(waitRendered(page));
    const QRect sample = lineSample(page, line);
    const Pixels before = countPixels(grab(), sample);
    ASSERT_GT(before.white, 0);
    ASSERT_EQ(before.tinted, 0);
    QSignalSpy selections(viewer, &PdfViewer::selectionChanged);
    ViewerController controller;
    viewer->setController(&controller);

    dragAcross(page, line);

    const QString expected = QString::fromStdString(linesOf(page)[std::size_t(line)]);
    // A drag may report several selections as it grows, so the last one is compared and the count
    // is left open.
    EXPECT_EQ(last<QString>(selections), expected);
    // Where an item made from it lands: the top of the line, up from the page's foot.
    ASSERT_TRUE(controller.selectionPlace().has_value());
    EXPECT_EQ(controller.selectionPlace()->page, page);
    // The baseline is measured down from the page's top, so it is taken from the page height of
    // 792 points and 0.8 of the line's height added to reach its top. The tolerance grows with the
    // line: 4.6 points for a 12 point line, 8.2 for the heading.
    const double top = 792 - PdfBuilder::textBaseline(line) + 0.8 * lineHeight(line);
    EXPECT_NEAR(controller.selectionPlace()->top, top, 0.3 * lineHeight(line) + 1);
    EXPECT_EQ(viewer->selectedText(), expected);
    const Pixels after = countPixels(grab(), sample);
    EXPECT_EQ(after.white, 0);
    EXPECT_GT(after.tinted, 0);
}

// Takes the heading, a middle line and the last line, each on another page, so an offset that
// happens to work on page 1 still fails.
INSTANTIATE_TEST_SUITE_P(, PdfViewerDrag,
                         ::testing::Values(LineCase{1, 0}, LineCase{2, 1}, LineCase{3, 3}));

struct ClearCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::function<void(PdfViewer*, ViewerController&)> clear;
};

class PdfViewerClear : public PdfViewerTest, public ::testing::WithParamInterface<ClearCase> {};

// The spy starts after the drag, so the single report it must hold is the clearing itself. White
// pixels have to return as well, which shows that the view was repainted and not only the stored
// text emptied.
TEST_P(PdfViewerClear, RemovesTheHighlightAndReportsNoText) {
    ViewerController controller;
    viewer->setController(&controller);
    openText(2);
    dragAcross(1, 2);
    ASSERT_EQ(viewer->selectedText(), "Second line of page 1");
    QSignalSpy selections(viewer, &PdfViewer::selectionChanged);

    GetParam().clear(viewer, controller);

    ASSERT_EQ(selections.count(), 1);
    EXPECT_EQ(last<QString>(selections), "");
    EXPECT_EQ(viewer->selectedText(), "");
    const Pixels pixels = countPixels(grab(), lineSample(1, 2));
    EXPECT_GT(pixels.white, 0);
    EXPECT_EQ(pixels.tinted, 0);
}

INSTANTIATE_TEST_SUITE_P(
    , PdfViewerClear,
    ::testing::Values(
        ClearCase{"PlainClick",
                  [](PdfViewer* viewer, ViewerController&) {
                      // Press and release at one spot: without movement there is nothing to
                      // select, and the old selection goes.
                      QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {},
                                        viewer->viewportPoint(1, {300, 400}).toPoint());
                  }},
        ClearCase{"ClearSelection",
                  [](PdfViewer* viewer, ViewerController&) { viewer->clearSelection(); }},
        ClearCase{"Controller",
                  [](PdfViewer*, ViewerController& controller) { controller.clearSelection(); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PdfViewerTest, RightButtonKeepsTheSelectionForCopying) {
    // A window shortcut on the same keys must not take the copy from the viewer.
    QAction windowCopy(&window);
    windowCopy.setShortcut(QKeySequence::Copy);
    window.addAction(&windowCopy);
    QSignalSpy windowCopies(&windowCopy, &QAction::triggered);
    openText(1);
    dragAcross(1, 1);
    ASSERT_EQ(viewer->selectedText(), "First line of page 1");
    ASSERT_TRUE(viewer->hasFocus());
    QSignalSpy selections(viewer, &PdfViewer::selectionChanged);

    // Away from the selected line, so a right press that moved or dropped the selection would show
    // in the checks below.
    const QPoint elsewhere = at(1, {300, 500});
    QTest::mousePress(viewer->viewport(), Qt::RightButton, {}, elsewhere);
    QTest::mouseRelease(viewer->viewport(), Qt::RightButton, {}, elsewhere);
    // QTest offers a key to shortcuts before the widget gets it, so the window's action has a real
    // chance to take the copy.
    QTest::keyClick(viewer, Qt::Key_C, Qt::ControlModifier);

    EXPECT_EQ(windowCopies.count(), 0);
    EXPECT_EQ(selections.count(), 0);
    EXPECT_EQ(viewer->selectedText(), "First line of page 1");
    EXPECT_GT(countPixels(grab(), lineSample(1, 1)).tinted, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "First line of page 1");
}

// These pages have no text, yet the drag runs over the same spot as on a text page. As nothing was
// selected before either, no signal is expected at all, not even one with empty text.
TEST_F(PdfViewerTest, DragOnAPageWithoutTextSelectsNothing) {
    viewer->open(PdfBuilder().addPages(2).build());
    ASSERT_TRUE(waitRendered(1));
    QSignalSpy selections(viewer, &PdfViewer::selectionChanged);

    dragAcross(1, 1);

    EXPECT_EQ(selections.count(), 0);
    EXPECT_EQ(viewer->selectedText(), "");
    EXPECT_EQ(countPixels(grab(), lineSample(1, 1)).tinted, 0);
}

// Pages and scrolling --------------------------------------------------------------------------

struct ScrollCase {
    const char* name;
    // Has to bring the view from page 1 to page 5 of an eight page document, by its own means.
    std::function<void(PdfViewer*, ViewerController&)> toPageFive;
};

class PdfViewerCurrentPage : public PdfViewerTest,
                             public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(PdfViewerCurrentPage, FollowsTheView) {
    ViewerController controller;
    viewer->setController(&controller);
    // The spy and the controller are in place before the document opens, so both see the report of
    // page 1.
    QSignalSpy pages(viewer, &PdfViewer::currentPageChanged);
    openText(8);
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(last<int>(pages), 1);
    EXPECT_EQ(controller.currentPage(), 1);

    GetParam().toPageFive(viewer, controller);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->currentPage() == 5; }));

    EXPECT_EQ(last<int>(pages), 5);
    EXPECT_EQ(controller.currentPage(), 5);
    // Reported on changes only: one report per page passed, none for staying.
    const auto reports = pages.count();
    // At most five: page 1 on opening, then 2, 3, 4 and 5. A direct jump may give as few as two.
    EXPECT_LE(reports, 5);
    viewer->jumpToPage(5);
    EXPECT_EQ(pages.count(), reports);
}

INSTANTIATE_TEST_SUITE_P(
    , PdfViewerCurrentPage,
    ::testing::Values(
        ScrollCase{"ScrollBar",
                   [](PdfViewer* viewer, ViewerController&) {
                       QScrollBar* bar = viewer->verticalScrollBar();
                       // pageRect() is relative to the viewport, so adding the bar's value gives
                       // the page's place in the whole document. The extra 40 pixels go a little
                       // past its top edge.
                       bar->setValue(bar->value() + int(viewer->pageRect(5).top()) + 40);
                   }},
        ScrollCase{"Wheel",
                   [](PdfViewer* viewer, ViewerController&) {
                       // The limit on notches ends the loop if scrolling does nothing; the wait
                       // for page 5 in the test then fails instead of hanging.
                       for (int notch = 0; notch < 400 && viewer->currentPage() < 5; ++notch) {
                           wheel(viewer, {300, 300}, -120, {});
                       }
                   }},
        ScrollCase{"PageDown",
                   [](PdfViewer* viewer, ViewerController&) {
                       for (int key = 0; key < 40 && viewer->currentPage() < 5; ++key) {
                           QTest::keyClick(viewer, Qt::Key_PageDown);
                       }
                   }},
        ScrollCase{"JumpToPage",
                   [](PdfViewer* viewer, ViewerController&) { viewer->jumpToPage(5); }},
        ScrollCase{"Controller",
                   [](PdfViewer*, ViewerController& controller) { controller.jumpToPage(5); }}),
    [](const auto& test) { return std::string(test.param.name); });

struct JumpCase {
    int requested;
    int shown;
};

class PdfViewerJump : public PdfViewerTest, public ::testing::WithParamInterface<JumpCase> {};

// Requests outside 1 to 8 go to the nearest end: -3 shows page 1 and 99 shows page 8. Even the
// last page can reach the top of the view, because a page fitted to this window's width is taller
// than the window.
TEST_P(PdfViewerJump, ClampsAndShowsThePageTopAtTheTop) {
    openText(8);
    viewer->jumpToPage(4); // start elsewhere than any case
    viewer->jumpToPage(GetParam().requested);
    EXPECT_EQ(viewer->currentPage(), GetParam().shown);
    EXPECT_NEAR(viewer->pageRect(GetParam().shown).top(), 0, 1);
    EXPECT_TRUE(waitRendered(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(, PdfViewerJump,
                         ::testing::Values(JumpCase{0, 1}, JumpCase{-3, 1}, JumpCase{1, 1},
                                           JumpCase{6, 6}, JumpCase{8, 8}, JumpCase{99, 8}));

// A place a bookmark gives: the height on the page at the top of the view, at the PDF's zoom;
// what the view shows reads back as that place.
TEST_F(PdfViewerTest, JumpsToAPlaceAndTellsThePlaceShown) {
    openText(8);
    ViewerController controller;
    viewer->setController(&controller);
    // Read from the viewer and not assumed to be 1: zoom() is 1 at the fitted size, while this
    // value is the PDF's own scale. It is the reference for the jump with zoom 0, which must leave
    // it alone.
    const double fitted = viewer->topOfView()->pdfZoom;
    viewer->jumpToPlace(5, 400, 0);
    std::optional<PdfViewer::Place> shown = viewer->topOfView();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->page, 5);
    EXPECT_NEAR(shown->top, 400, 1);
    EXPECT_DOUBLE_EQ(shown->pdfZoom, fitted) << "no zoom given: the viewer's stays";
    EXPECT_EQ(controller.currentView()->page, 5);

    // This jump goes back to an earlier page and changes the zoom at once, so the height must hold
    // at the new scale too.
    viewer->jumpToPlace(2, 700, 1.5);
    shown = viewer->topOfView();
    EXPECT_EQ(shown->page, 2);
    EXPECT_NEAR(shown->top, 700, 1);
    EXPECT_NEAR(shown->pdfZoom, 1.5, 0.02);
    EXPECT_TRUE(waitRendered(2));
}

TEST_F(PdfViewerTest, ResizeKeepsThePageInView) {
    openText(8);
    viewer->jumpToPage(6);
    // Narrower, then wider but lower, then the fixture's own size again, so the page has to keep
    // its place through shrinking and growing.
    for (const QSize size : {QSize(480, 560), QSize(900, 400), QSize(700, 560)}) {
        window.resize(size);
        // Fitted to the width, margins aside, once the scroll bars have settled.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // The first condition waits for the layout to pass on the new size, the second for the
            // page to be fitted to it. Checking the page alone could pass on sizes from before the
            // resize.
            return viewer->width() == size.width() &&
                   viewer->pageRect(6).width() ==
                       viewer->viewport()->width() - 2 * PdfViewer::margin;
        })) << size.width();
        EXPECT_EQ(viewer->currentPage(), 6) << size.width();
        EXPECT_NEAR(viewer->pageRect(6).top(), 0, 1) << size.width();
        EXPECT_TRUE(waitRendered(6)) << size.width();
    }
}

TEST_F(PdfViewerTest, KeysScrollOnceFocusedByClick) {
    openText(8);
    EXPECT_EQ(viewer->accessibleName(), "PDF pages");
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, at(1, {300, 700}));
    ASSERT_TRUE(viewer->hasFocus());
    QScrollBar* bar = viewer->verticalScrollBar();
    const int view = viewer->viewport()->height();
    // The order is part of the test, since each key starts from where the last one left the bar.
    // With a maximum of M the values go M/2, one view further, one step further, back one view, M,
    // M less a step, and 0.
    struct {
        Qt::Key key;
        std::function<int(int)> expected; // from the value before
    } const cases[] = {
        {Qt::Key_PageDown, [&](int v) { return v + view; }},
        {Qt::Key_Down, [&](int v) { return v + bar->singleStep(); }},
        {Qt::Key_PageUp, [&](int v) { return v - view; }},
        {Qt::Key_End, [&](int) { return bar->maximum(); }},
        {Qt::Key_Up, [&](int v) { return v - bar->singleStep(); }},
        {Qt::Key_Home, [&](int) { return 0; }},
    };
    // Starting halfway leaves room both ways; near an end the bar would clamp and the expected
    // sums would not hold.
    bar->setValue(bar->maximum() / 2);
    for (const auto& c : cases) {
        const int before = bar->value();
        QTest::keyClick(viewer, c.key);
        EXPECT_EQ(bar->value(), c.expected(before)) << c.key;
    }
    EXPECT_EQ(viewer->currentPage(), 1);
}

// Zoom -----------------------------------------------------------------------------------------

struct ZoomCase {
    const char* name;
    double from;
    double to;
    bool wheel; // else keys, about the view's centre
    int delta;  // wheel notches, or +1 / -1 / 0 for Ctrl+plus / minus / 0
};

class PdfViewerZoom : public PdfViewerTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(PdfViewerZoom, KeepsTheSpotUnderThePointer) {
    const ZoomCase& c = GetParam();
    openText(6);
    viewer->jumpToPage(3);
    // Zooming about the centre can bring another page under the view, so the code below asks for
    // the current page and doesn't assume 3.
    viewer->setZoom(c.from, QRectF(viewer->viewport()->rect()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->isPageRendered(viewer->currentPage()); }));
    // Off the page's centre for the wheel, so both directions have something to keep.
    const QRectF shown =
        viewer->pageRect(viewer->currentPage()).intersected(QRectF(viewer->viewport()->rect()));
    const QPointF spot = c.wheel
                             ? shown.topLeft() + QPointF(0.3 * shown.width(), 0.6 * shown.height())
                             : QRectF(viewer->viewport()->rect()).center();
    // The place on the page under the spot.
    int page = 1;
    // Stops at the last page even if no page holds the spot, as when it falls in a gap between
    // two, so the ASSERT below has to confirm the match.
    while (page < viewer->pageCount() && !viewer->pageRect(page).contains(spot)) {
        ++page;
    }
    const QRectF rect = viewer->pageRect(page);
    ASSERT_TRUE(rect.contains(spot));
    // Scales pixels to points on a page of 612 by 792. With the page drawn 1224 pixels wide, a
    // spot 306 pixels from its left edge is at 153 points.
    const QPointF onPage((spot.x() - rect.left()) * 612 / rect.width(),
                         (spot.y() - rect.top()) * 792 / rect.height());

    if (c.wheel) {
        // Two notches arrive as one event with a delta of 240, not as two events.
        wheel(viewer, spot, 120 * c.delta, Qt::ControlModifier);
    } else {
        QTest::keyClick(viewer,
                        c.delta > 0   ? Qt::Key_Plus
                        : c.delta < 0 ? Qt::Key_Minus
                                      : Qt::Key_0,
                        Qt::ControlModifier);
    }
    QTest::qWait(0); // scroll bars shown or hidden

    EXPECT_NEAR(viewer->zoom(), c.to, 1e-9);
    // The same point on the page is mapped back at the new zoom and has to fall where it was,
    // within 2 pixels. Where the zoom is already at its limit, the view must not shift at all
    // beyond that.
    const QPointF now = viewer->viewportPoint(page, onPage);
    EXPECT_NEAR(now.x(), spot.x(), 2);
    EXPECT_NEAR(now.y(), spot.y(), 2);
    // Rendered again for the new size, the old rendering shown meanwhile.
    EXPECT_TRUE(waitRendered(page));
}

// A notch or a key press multiplies or divides by 1.15, so two notches from 1 give 1.3225 and one
// step out from 2 gives about 1.739. The zoom stays between 0.25 and 4, and Ctrl+0 returns to 1.
INSTANTIATE_TEST_SUITE_P(, PdfViewerZoom,
                         ::testing::Values(ZoomCase{"WheelIn", 1, 1.15, true, 1},
                                           ZoomCase{"WheelOut", 2, 2 / 1.15, true, -1},
                                           ZoomCase{"WheelTwoNotches", 1, 1.15 * 1.15, true, 2},
                                           ZoomCase{"WheelBeyondMost", 4, 4, true, 1},
                                           ZoomCase{"WheelBeyondLeast", 0.25, 0.25, true, -1},
                                           ZoomCase{"KeyIn", 1, 1.15, false, 1},
                                           ZoomCase{"KeyOut", 2, 2 / 1.15, false, -1},
                                           ZoomCase{"KeyBackToFit", 1.5, 1, false, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

// The counterpart of the zoom cases: the same wheel event without Ctrl moves the scroll bar and
// leaves the zoom exactly at 1.
TEST_F(PdfViewerTest, WheelWithoutControlScrolls) {
    openText(4);
    wheel(viewer, {300, 300}, -120, {});
    EXPECT_EQ(viewer->zoom(), 1.0);
    EXPECT_GT(viewer->verticalScrollBar()->value(), 0);
}

// Opening --------------------------------------------------------------------------------------

struct BadCase {
    const char* name;
    // A function, so the bytes are built when the test asks for them and not when the cases are
    // listed.
    std::function<QByteArray()> bytes;
    const char* says;
};

class PdfViewerLoad : public PdfViewerTest, public ::testing::WithParamInterface<BadCase> {};

// A good document is opened first, so the zeros at the end show that a failed open also drops the
// old pages and their cached renderings. Page 0 means no page, as pages count from 1.
TEST_P(PdfViewerLoad, ReportsWhatIsWrong) {
    openText(3);
    QSignalSpy failures(viewer, &PdfViewer::loadFailed);

    viewer->open(GetParam().bytes());

    // Checked straight after open(), without running the event loop, so the failure has to be
    // reported before open() returns. It also guards the indexing below.
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures[0][0].toString(), "Could not open the document");
    EXPECT_TRUE(failures[0][1].toString().contains(GetParam().says))
        << failures[0][1].toString().toStdString();
    EXPECT_EQ(viewer->pageCount(), 0);
    EXPECT_EQ(viewer->currentPage(), 0);
    EXPECT_EQ(viewer->cachedBytes(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , PdfViewerLoad,
    ::testing::Values(BadCase{"NotAPdf", [] { return QByteArray("just some text"); }, "not a PDF"},
                      BadCase{"Empty", [] { return QByteArray(); }, "not a PDF"},
                      BadCase{"Password", [] { return testing::encrypt(textPdf(1), "secret"); },
                              "password"}),
    [](const auto& test) { return std::string(test.param.name); });

// The view is moved to page 4 and text is selected first, because changes alone are reported: from
// page 1 with no selection, the new document would have nothing to tell. Each signal must come
// once, without steps in between.
TEST_F(PdfViewerTest, OpeningAgainReplacesTheDocument) {
    openText(5);
    viewer->jumpToPage(4);
    dragAcross(4, 1);
    ASSERT_FALSE(viewer->selectedText().isEmpty());
    QSignalSpy pages(viewer, &PdfViewer::currentPageChanged);
    QSignalSpy selections(viewer, &PdfViewer::selectionChanged);

    openText(2);

    EXPECT_EQ(pages.count(), 1);
    EXPECT_EQ(last<int>(pages), 1);
    EXPECT_EQ(selections.count(), 1);
    EXPECT_EQ(last<QString>(selections), "");
    EXPECT_EQ(viewer->pageCount(), 2);
    EXPECT_EQ(viewer->currentPage(), 1);
}

// Controller -----------------------------------------------------------------------------------

TEST_F(PdfViewerTest, FollowsOnlyItsLatestController) {
    ViewerController first;
    ViewerController second;
    openText(6);
    // A controller attached while a document is open learns the current page at once, with no
    // scrolling needed.
    viewer->setController(&first);
    EXPECT_EQ(first.currentPage(), 1);
    first.jumpToPage(3);
    EXPECT_EQ(viewer->currentPage(), 3);
    EXPECT_EQ(first.currentPage(), 3);

    // Replacing the controller cuts both directions: requests from the first no longer move the
    // viewer, and the first keeps the page it last heard of, 3, while the second follows to 5.
    viewer->setController(&second);
    EXPECT_EQ(second.currentPage(), 3);
    first.jumpToPage(1);
    EXPECT_EQ(viewer->currentPage(), 3);
    second.jumpToPage(5);
    EXPECT_EQ(viewer->currentPage(), 5);
    EXPECT_EQ(second.currentPage(), 5);
    EXPECT_EQ(first.currentPage(), 3);
}

// Rendering and the cache ----------------------------------------------------------------------

TEST_F(PdfViewerTest, CacheStaysWithinItsBoundWhileScrolling) {
    // Has to be enough pages to fill the cache, or the check on the highest use at the end would
    // fail.
    constexpr int pages = 300;
    openText(pages);
    QSignalSpy shown(viewer, &PdfViewer::pageShown);
    const auto wasShown = [&](int page) {
        return std::any_of(shown.begin(), shown.end(),
                           [page](const QList<QVariant>& args) { return args[0].toInt() == page; });
    };
    QScrollBar* bar = viewer->verticalScrollBar();
    qint64 most = 0;
    // Steps one view at a time and clamps the last step, so the very bottom is visited before the
    // loop ends. With a maximum of 1000 and a step of 300 the bar stands at 0, 300, 600, 900 and
    // 1000.
    for (int value = 0;; value += bar->pageStep()) {
        bar->setValue(std::min(value, bar->maximum()));
        const int page = viewer->currentPage();
        // Waits until the page has been shown at least once, so the cache is measured with its
        // rendering done.
        ASSERT_TRUE(QTest::qWaitFor([&] { return wasShown(page); })) << "page " << page;
        ASSERT_LE(viewer->cachedBytes(), PdfViewer::cacheLimitBytes) << "page " << page;
        most = std::max(most, viewer->cachedBytes());
        if (value >= bar->maximum()) {
            break;
        }
    }
    EXPECT_EQ(viewer->currentPage(), pages);
    // The cache filled up and let old pages go, rather than keeping little.
    const QSizeF page = viewer->pageRect(pages).size();
    // The highest use may fall short of the limit by 16 bytes for each pixel of a page, which
    // equals four page images at 4 bytes a pixel.
    EXPECT_GT(most, PdfViewer::cacheLimitBytes - qint64(4 * 4 * page.width() * page.height()));
}

} // namespace
} // namespace quirewell
