#include "editor/outline_editor_page.h"
#include "pdf/pdf_outline_service.h"
#include "ui/dialogs/page_labels_dialog.h"
#include "ui/main_window.h"
#include "ui/outline/outline_panel.h"
#include "ui/top_bar.h"

#include "support/pdf_builder.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using Style = PageLabelRange::Style;

// "PDF page [19] is printed page [1]" and Fill in: roman numerals before, numbers from it; the
// preview shows a few pages of each range.
TEST(PageLabelsDialog, TheOneStepCaseFillsInTheRanges) {
    PageLabelsDialog dialog(PageLabels(), 311);
    EXPECT_EQ(dialog.previewText(), "Pages are shown by their PDF page numbers.");
    EXPECT_EQ(dialog.table()->rowCount(), 0);
    dialog.bodyPage()->setValue(19);
    dialog.bodyNumber()->setValue(1);
    QTest::mouseClick(dialog.fillButton(), Qt::LeftButton);
    const PageLabels filled({{1, Style::lowerRoman, {}, 1}, {19, Style::decimal, {}, 1}});
    EXPECT_EQ(dialog.labels(), filled);
    EXPECT_EQ(dialog.previewText(), "PDF page 1: i · PDF page 2: ii · PDF page 3: iii · "
                                    "PDF page 19: 1 · PDF page 20: 2");

    // The table edits the ranges: an appendix with a prefix.
    // A range added goes on with the numbering before it: no two pages print "1".
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.table()->rowCount(), 3);
    EXPECT_EQ(dialog.labels().ranges().back(), (PageLabelRange{20, Style::decimal, {}, 2}));
    EXPECT_EQ(dialog.labels().pageOf(QStringLiteral("1"), 311, 311), 19);
    static_cast<QSpinBox*>(dialog.table()->cellWidget(2, 0))->setValue(300);
    static_cast<QSpinBox*>(dialog.table()->cellWidget(2, 3))->setValue(1);
    auto* style = static_cast<QComboBox*>(dialog.table()->cellWidget(2, 1));
    style->setCurrentIndex(style->findText("1, 2, 3"));
    static_cast<QLineEdit*>(dialog.table()->cellWidget(2, 2))->setText("A-");
    EXPECT_EQ(dialog.labels().labelOf(301), "A-2");
    EXPECT_TRUE(dialog.previewText().endsWith("PDF page 300: A-1 · PDF page 301: A-2"));
    // A range on the last page leaves no page for another.
    EXPECT_TRUE(dialog.addButton()->isEnabled());
    static_cast<QSpinBox*>(dialog.table()->cellWidget(2, 0))->setValue(311);
    EXPECT_FALSE(dialog.addButton()->isEnabled());
    static_cast<QSpinBox*>(dialog.table()->cellWidget(2, 0))->setValue(300);
    EXPECT_TRUE(dialog.addButton()->isEnabled());

    QTest::mouseClick(dialog.setButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ(dialog.result()->ranges().size(), 3U);

    // Removing every range leaves the PDF's own page numbers.
    PageLabelsDialog again(filled, 311);
    EXPECT_EQ(again.bodyPage()->value(), 19) << "the body's first page, as it is now";
    while (again.table()->rowCount() > 0) {
        QTest::mouseClick(again.removeButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(again.labels().empty());
    EXPECT_FALSE(again.removeButton()->isEnabled());
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_FALSE(again.result().has_value());
}

// What a save writes is what another reader, Qt PDF's own, reads back.
TEST(PageLabelsDialog, SavedNumbersReadBackInQtPdf) {
    const QByteArray input = testing::PdfBuilder().addPages(22).addOutline("One @1").build();
    const PageLabels labels({{1, Style::lowerRoman, {}, 1},
                             {19, Style::decimal, {}, 1},
                             {22, Style::upperLetters, QStringLiteral("App. "), 1}});
    QByteArray written = PdfOutlineService::writeOutlinesSync(
        input, PdfOutlineService::load(input).outline, true, {}, nullptr, labels);
    QBuffer buffer(&written);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    ASSERT_EQ(document.pageCount(), 22);
    for (const auto& [index, label] :
         {std::pair{0, "i"}, {17, "xviii"}, {18, "1"}, {20, "3"}, {21, "App. A"}}) {
        EXPECT_EQ(document.pageLabel(index), label) << index;
    }
}

// Numbers given to a document are a change the changes view says, above the items.
TEST(PageLabelsDialog, TheChangesViewSaysThePageNumbersChanged) {
    testing::TempHome home;
    MainWindow window;
    window.show();
    OutlineEditorPage& editor = window.editor();
    testing::runTask(editor.loadPdfFromPathOrBytes(
        std::nullopt, testing::PdfBuilder().addPages(30).addOutline("One @1").build(),
        QStringLiteral("book.pdf")));
    QPushButton* toggle = window.topBar()->changesToggle();
    EXPECT_FALSE(toggle->isEnabled());
    editor.setPageLabels(PageLabels({{19, Style::decimal, {}, 1}}));
    ASSERT_TRUE(toggle->isEnabled());
    QLabel* said = window.outlinePanel()->pageLabelsChangedLabel();
    EXPECT_FALSE(said->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(said->isVisible());
    EXPECT_EQ(said->text(), "Page numbers changed");
    editor.undo();
    EXPECT_FALSE(said->isVisible());
    EXPECT_FALSE(toggle->isEnabled());
}

} // namespace
} // namespace quirewell
