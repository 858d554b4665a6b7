#include "ui/dialogs/headings_dialog.h"

#include "support/headings_pdf.h"
#include "support/manual_pdf.h"
#include "support/outline_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::heading;
using testing::paragraph;
using testing::printOutline;

const std::vector<testing::SetPage> kReport = {
    {heading("Introduction", 18), paragraph(6), heading("Scope", 14), paragraph(4),
     heading("Terms", 12, true), paragraph(4)},
    {heading("Methods", 18), paragraph(4), heading("Sampling", 14), paragraph(4),
     heading("Sites", 12, true), paragraph(6)}};

OutlineImportRequest requestFor(const QByteArray& pdf, int pageCount) {
    OutlineImportRequest request;
    request.pdf = pdf;
    request.pageCount = pageCount;
    return request;
}

// Read, then the styles with their levels, and the tree; the keyboard turns a style off, gives
// it another level and merges it, and "Use N items" gives the tree.
TEST(HeadingsDialog, ReadsTheStylesAndTheirTreeWhichTheUserShapes) {
    std::vector<std::pair<int, double>> shown;
    OutlineImportRequest request = requestFor(testing::typesetPdf(kReport), 2);
    request.showPlace = [&](int page, double top) { shown.emplace_back(page, top); };
    HeadingsDialog dialog(request);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_FALSE(dialog.useButton()->isEnabled()) << "nothing read yet";
    QSignalSpy done(&dialog, &HeadingsDialog::readingDone);
    dialog.readHeadings();
    ASSERT_TRUE(done.wait(30'000));

    QTreeWidget* styles = dialog.stylesList();
    ASSERT_EQ(styles->topLevelItemCount(), 3);
    EXPECT_EQ(styles->topLevelItem(0)->text(0), "1");
    EXPECT_EQ(styles->topLevelItem(0)->text(1), "18 pt");
    EXPECT_EQ(styles->topLevelItem(0)->text(2), "2");
    EXPECT_EQ(styles->topLevelItem(0)->text(3), "Introduction");
    EXPECT_EQ(styles->topLevelItem(2)->text(1), "Bold 12 pt");
    EXPECT_EQ(dialog.useButton()->text(), "Use 6 items");
    EXPECT_EQ(dialog.previewTree()->topLevelItemCount(), 2);
    EXPECT_TRUE(dialog.replaceButton()->isChecked()) << "an empty outline is replaced";

    // The second style off, by keyboard: its headings go, and so does its level.
    styles->setFocus();
    QTest::keyClick(styles, Qt::Key_Down);
    dialog.styleOnBox()->setFocus();
    QTest::keyClick(dialog.styleOnBox(), Qt::Key_Space);
    EXPECT_EQ(styles->topLevelItem(1)->text(0), "Off");
    EXPECT_EQ(dialog.useButton()->text(), "Use 4 items");
    EXPECT_EQ(QApplication::focusWidget(), dialog.styleOnBox()) << "the keyboard stays put";
    EXPECT_EQ(printOutline(dialog.preview()), canonicalOutline(R"(
Introduction @1
  Terms @1
Methods @2
  Sites @2
)"));
    QTest::keyClick(dialog.styleOnBox(), Qt::Key_Space);

    // The third style one level up.
    QTest::keyClick(styles, Qt::Key_Down);
    EXPECT_EQ(dialog.levelBox()->value(), 3);
    dialog.levelBox()->setFocus();
    QTest::keyClick(dialog.levelBox(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), dialog.levelBox());
    EXPECT_EQ(printOutline(dialog.preview()), canonicalOutline(R"(
Introduction @1
  Scope @1
  Terms @1
Methods @2
  Sampling @2
  Sites @2
)"));

    // The third merged into the first: one style of four headings.
    ASSERT_EQ(dialog.mergeChoice()->count(), 2);
    EXPECT_EQ(dialog.mergeChoice()->currentData().toInt(), 1) << "the style just above";
    dialog.mergeChoice()->setCurrentIndex(0);
    QTest::mouseClick(dialog.mergeButton(), Qt::LeftButton);
    ASSERT_EQ(styles->topLevelItemCount(), 2);
    EXPECT_EQ(styles->topLevelItem(0)->text(2), "4");
    EXPECT_EQ(printOutline(dialog.preview()), canonicalOutline(R"(
Introduction @1
  Scope @1
Terms @1
Methods @2
  Sampling @2
Sites @2
)"));

    // The item the keyboard is on shows in the viewport, at its line.
    dialog.previewTree()->setFocus();
    dialog.previewTree()->setCurrentItem(dialog.previewTree()->topLevelItem(2));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().first, 2);
    EXPECT_GT(shown.back().second, 600);

    QTest::mouseClick(dialog.afterButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.useButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ(dialog.result()->placement, ImportPlacement::after);
    EXPECT_EQ(printOutline(dialog.result()->items), printOutline(dialog.preview()));
    ASSERT_TRUE(dialog.result()->items.front()->target);
    EXPECT_TRUE(dialog.result()->items.front()->target->top);
}

// Cancel while a long document is read closes the dialog at once, and the reading stops within
// a page; nothing is given.
TEST(HeadingsDialog, CancelStopsTheReadingAtOnce) {
    testing::ManualShape shape;
    shape.pages = 600;
    shape.bookmarks = 60;
    shape.linksPerPage = 0;
    shape.headings = true;
    HeadingsDialog dialog(requestFor(testing::manualPdf(shape), shape.pages));
    dialog.show();
    dialog.readHeadings();
    EXPECT_TRUE(dialog.reading());
    QTest::qWait(300);
    EXPECT_TRUE(dialog.progressBar()->isVisible());
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.result().has_value());
    const int stoppedAt = dialog.pagesRead();
    QTest::qWait(500);
    EXPECT_LT(dialog.pagesRead(), shape.pages);
    // Each reading thread (one a core) finishes the page it is on.
    EXPECT_LE(dialog.pagesRead(),
              stoppedAt + int(std::max(2u, std::thread::hardware_concurrency())));
}

// A document whose pages hold no text says so, and offers nothing to use.
TEST(HeadingsDialog, SaysWhenThereIsNoTextToRead) {
    testing::PdfBuilder blank;
    blank.addPages(2);
    HeadingsDialog dialog(requestFor(blank.build(), 2));
    QSignalSpy done(&dialog, &HeadingsDialog::readingDone);
    dialog.readHeadings();
    ASSERT_TRUE(done.wait(30'000));
    EXPECT_EQ(dialog.statusLabel()->text(),
              "The document has no text to read: its pages may be images.");
    EXPECT_FALSE(dialog.useButton()->isEnabled());
}

} // namespace
} // namespace quirewell
