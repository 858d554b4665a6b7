#include "editor/outline_editor_page.h"
#include "ui/dialogs/import_text_dialog.h"
#include "ui/main_window.h"

#include "settling_window.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "window_files.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::printOutline;

// A book of 34 pages: a title page, its contents on pages 2-3 (30 entries in three levels,
// numbered, with leaders), a blank page, and the body, whose printed page 1 is PDF page 5.
// Each entry's heading stands at the top of its own page.
struct Book {
    QByteArray pdf;
    std::string outline; // what its contents give, in PDF pages
};

Book printedContentsBook() {
    const char* chapters[] = {"Getting Started", "Working Daily", "Going Further"};
    const char* sections[] = {"Installing the Tools", "Writing Reports", "Sharing Results"};
    const char* subsections[] = {"On Windows 10", "On Linux"};
    std::vector<std::pair<std::string, int>> entries; // title, level
    for (int c = 0; c < 3; ++c) {
        const std::string chapter = std::to_string(c + 1);
        entries.emplace_back(chapter + " " + chapters[c], 0);
        for (int s = 0; s < 3; ++s) {
            const std::string section = chapter + "." + std::to_string(s + 1);
            entries.emplace_back(section + " " + sections[s] + " " + chapters[c], 1);
            for (int u = 0; u < 2; ++u) {
                entries.emplace_back(section + "." + std::to_string(u + 1) + " " + subsections[u] +
                                         " for " + sections[s],
                                     2);
            }
        }
    }
    Book book;
    std::vector<std::string> contents[2] = {{"Contents"}, {"Contents (continued)"}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Printed page i + 1, so PDF page i + 5.
        contents[i < 15 ? 0 : 1].push_back(entries[i].first + " . . . . . . . . " +
                                           std::to_string(i + 1));
        book.outline += std::string(std::size_t(2 * entries[i].second), ' ') + entries[i].first +
                        " @" + std::to_string(i + 5) + "\n";
    }
    testing::PdfBuilder pdf;
    pdf.addTextPage({"A Field Guide to Reports"});
    pdf.addTextPage(contents[0]);
    pdf.addTextPage(contents[1]);
    pdf.addPages(1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        pdf.addTextPage({entries[i].first, "Some words about it.", std::to_string(i + 1)});
    }
    book.pdf = pdf.build();
    return book;
}

OutlineImportRequest requestFor(const QByteArray& pdf, int pageCount) {
    OutlineImportRequest request;
    request.pdf = pdf;
    request.pageCount = pageCount;
    return request;
}

// "Use contents pages… 2-3" and Import: the outline, its levels from the numbering and its
// pages through the offset the dialog found in the document's text, with nothing typed.
TEST(ImportTextDialog, TheContentsPagesOfTheDocumentGiveItsOutline) {
    const Book book = printedContentsBook();
    ImportTextDialog dialog(requestFor(book.pdf, 34));
    EXPECT_FALSE(dialog.importButton()->isEnabled()) << "nothing to import yet";
    EXPECT_TRUE(dialog.replaceButton()->isChecked()) << "an empty outline is replaced";
    EXPECT_FALSE(dialog.underButton()->isEnabled()) << "nothing is selected";

    // The pages that read as contents are proposed, found off the window's thread.
    QSignalSpy proposed(&dialog, &ImportTextDialog::contentsPagesFound);
    QTest::mouseClick(dialog.contentsPagesButton(), Qt::LeftButton);
    ASSERT_TRUE(proposed.wait());
    EXPECT_EQ(dialog.contentsFrom()->value(), 2);
    EXPECT_EQ(dialog.contentsTo()->value(), 3);
    EXPECT_EQ(dialog.contentsStatus()->text(), "PDF pages 2-3 read as contents.");
    QSignalSpy read(&dialog, &ImportTextDialog::contentsPagesRead);
    QTest::mouseClick(dialog.useContentsButton(), Qt::LeftButton);
    ASSERT_TRUE(read.wait());

    EXPECT_EQ(dialog.offsetBox()->value(), 5) << "printed page 1 is PDF page 5";
    EXPECT_TRUE(dialog.offsetStatus()->text().startsWith("Found in the document"))
        << dialog.offsetStatus()->text().toStdString();
    EXPECT_GE(dialog.foundOffset().agreed.size(), 20U);
    QTreeWidget* tree = dialog.previewTree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    QTreeWidgetItem* first = tree->topLevelItem(0);
    EXPECT_EQ(first->text(0), "1 Getting Started");
    EXPECT_EQ(first->text(1), "5");
    EXPECT_EQ(first->text(2), "1") << "as printed";
    EXPECT_EQ(first->text(3), "✓ page 5");
    ASSERT_EQ(first->childCount(), 3);
    EXPECT_EQ(first->child(0)->childCount(), 2);
    // The contents pages' headings gave no item, and say so.
    EXPECT_EQ(dialog.preview().skipped.size(), 2U);
    EXPECT_TRUE(dialog.problemsLabel()->text().contains("2 lines left out as page headers"));
    EXPECT_EQ(dialog.textArea()->extraSelections().size(), 2);
    EXPECT_EQ(dialog.importButton()->text(), "Import 30 items");

    QTest::mouseClick(dialog.importButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ(dialog.result()->placement, ImportPlacement::replace);
    EXPECT_EQ(printOutline(dialog.result()->items), canonicalOutline(book.outline));
}

// A document that prints other numbers than its contents gives: its labels are the first
// reading, and an offset the other.
TEST(ImportTextDialog, ALabelledDocumentCanBeReadThroughAnOffsetInstead) {
    const Book book = printedContentsBook();
    OutlineImportRequest request = requestFor(book.pdf, 34);
    request.labels = PageLabels({{1, PageLabelRange::Style::decimal, {}, 1}});
    ImportTextDialog dialog(std::move(request));
    dialog.show();
    testing::runTask(dialog.useContentsPages(2, 3));
    EXPECT_TRUE(dialog.useLabelsBox()->isVisible());
    EXPECT_FALSE(dialog.offsetBox()->isVisible());
    EXPECT_EQ(dialog.previewTree()->topLevelItem(0)->text(1), "1") << "printed 1 is page 1";

    QTest::mouseClick(dialog.useLabelsBox(), Qt::LeftButton);
    EXPECT_TRUE(dialog.offsetBox()->isVisible());
    EXPECT_EQ(dialog.offsetBox()->value(), 5);
    EXPECT_EQ(dialog.previewTree()->topLevelItem(0)->text(1), "5");
    EXPECT_EQ(dialog.previewTree()->topLevelItem(0)->text(2), "1") << "as the contents print it";
    EXPECT_TRUE(dialog.preview().problems.isEmpty());
}

// Pages that hold no contents leave the text as it was and say why; contents pages replace it as
// one step that Undo takes back.
TEST(ImportTextDialog, PagesThatHoldNoContentsLeaveTheTextAsItWas) {
    const Book book = printedContentsBook();
    ImportTextDialog dialog(requestFor(book.pdf, 34));
    const QString typed = QStringLiteral("Typed by hand .... 1\n");
    dialog.setText(typed);
    const struct {
        int from;
        int to;
        const char* said;
    } cases[] = {
        {1, 1, "No line of PDF page 1 ends in a page number: no contents there."},
        {4, 4, "PDF page 4: no text to read."},
        {3, 2, "The last page comes before the first."},
    };
    for (const auto& c : cases) {
        testing::runTask(dialog.useContentsPages(c.from, c.to));
        EXPECT_EQ(dialog.text(), typed) << c.said;
        EXPECT_EQ(dialog.contentsStatus()->text(), c.said);
    }
    testing::runTask(dialog.useContentsPages(2, 3));
    EXPECT_TRUE(dialog.text().startsWith("Contents\n1 Getting Started ........ 1\n"))
        << dialog.text().toStdString();
    dialog.textArea()->undo();
    EXPECT_EQ(dialog.text(), typed);

    // The last page field never goes below the first.
    dialog.contentsFrom()->setValue(9);
    EXPECT_EQ(dialog.contentsTo()->minimum(), 9);
}

// A printed number that the cover and the first chapter both print: the page the title stands
// on, or, where it stands on neither, both pages marked in the preview and said.
TEST(ImportTextDialog, APageNumberSeveralPagesPrintIsFoundOrMarked) {
    using Style = PageLabelRange::Style;
    const Book book = printedContentsBook();
    OutlineImportRequest request = requestFor(book.pdf, 34);
    request.labels = PageLabels(
        {{1, Style::decimal, {}, 1}, {2, Style::lowerRoman, {}, 1}, {5, Style::decimal, {}, 1}});
    ImportTextDialog dialog(std::move(request));
    dialog.setText(QStringLiteral("1 Getting Started .... 1\n"));
    QTreeWidgetItem* row = dialog.previewTree()->topLevelItem(0);
    EXPECT_EQ(row->text(1), "5") << "where its title stands";
    EXPECT_TRUE(dialog.preview().problems.isEmpty());

    dialog.setText(QStringLiteral("A Missing Title .... 1\n"));
    row = dialog.previewTree()->topLevelItem(0);
    EXPECT_EQ(row->text(1), "1/5?");
    EXPECT_EQ(row->toolTip(1), "could be page 1 or 5");
    EXPECT_TRUE(dialog.problemsLabel()->text().contains(
        "Line 1: printed page 1 could be PDF page 1 or 5; read as 1"))
        << dialog.problemsLabel()->text().toStdString();
    EXPECT_EQ(dialog.textArea()->extraSelections().size(), 1) << "the line is marked";
}

// The offset typed by hand holds; lines that gave an item only in part are marked.
TEST(ImportTextDialog, AnOffsetSetByHandHoldsAndProblemLinesAreMarked) {
    const Book book = printedContentsBook();
    ImportTextDialog dialog(requestFor(book.pdf, 34));
    dialog.setText(QStringLiteral("1 Getting Started .... 1\nInstalling\nWriting .... 900\n"));
    EXPECT_EQ(dialog.offset(), 0) << "one title found on its page is not enough";
    // Pasted, the contents are searched with the rest: a page that holds three titles or more
    // is taken for a contents page, and says nothing.
    dialog.setText(QStringLiteral("1 Getting Started .... 1\nInstalling\nWriting .... 900\n"
                                  "1.1 Installing the Tools Getting Started .... 2\n"
                                  "1.1.1 On Windows 10 for Installing the Tools .... 3\n"));
    EXPECT_EQ(dialog.offset(), 4) << "three are";
    dialog.offsetBox()->setValue(3);
    EXPECT_EQ(dialog.offset(), 2);
    EXPECT_EQ(dialog.offsetStatus()->text(), "Set by hand.");
    dialog.setText(dialog.text() + QStringLiteral("Sharing .... 2\n"));
    EXPECT_EQ(dialog.offset(), 2) << "set by hand, it is no longer looked for";
    ASSERT_EQ(dialog.previewTree()->topLevelItemCount(), 4);
    EXPECT_EQ(dialog.previewTree()->topLevelItem(3)->text(0), "Sharing");
    EXPECT_EQ(dialog.previewTree()->topLevelItem(3)->text(1), "4");
    EXPECT_EQ(dialog.preview().problemLines, (std::vector<int>{2, 3}));
    EXPECT_EQ(dialog.textArea()->extraSelections().size(), 2);
    EXPECT_TRUE(dialog.problemsLabel()->text().startsWith("Line 2: no page"));
}

// Typed text waits for a pause before it is read again.
TEST(ImportTextDialog, TypingIsReadAfterAPause) {
    ImportTextDialog dialog(requestFor(testing::PdfBuilder().addPages(3).build(), 3));
    dialog.show();
    QTest::keyClicks(dialog.textArea(), "One\t2");
    EXPECT_EQ(dialog.previewTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.previewTree()->topLevelItemCount() == 1; }));
    EXPECT_EQ(dialog.importButton()->text(), "Import 1 item");
    QTest::keyClick(dialog.textArea(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.result().has_value());

    // Return is a new line; Ctrl+Return imports what was typed, pause or not.
    ImportTextDialog again(requestFor(testing::PdfBuilder().addPages(3).build(), 3));
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&again));
    QTest::keyClicks(again.textArea(), "One\t2");
    QTest::keyClick(again.textArea(), Qt::Key_Return);
    QTest::keyClicks(again.textArea(), "Two\t3");
    QTest::keyClick(again.textArea(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(again.result().has_value());
    EXPECT_EQ(printOutline(again.result()->items), canonicalOutline("One @2\nTwo @3"));
}

// Export, then import in place of the outline: the same outline, through the window's own
// dialogs, with printed page numbers in the text, and an item without a title.
TEST(ImportTextDialog, AnExportedOutlineImportsAsItWas) {
    testing::TempHome home;
    QTemporaryDir dir;
    testing::SettlingWindow window;
    window.show();
    OutlineEditorPage& editor = window.editor();
    testing::PdfBuilder pdf;
    pdf.addPages(12).setPageLabels("<< /Nums [0 << /S /r >> 2 << /S /D >>] >>");
    pdf.addOutline("Preface @2\nOne @3\n  One, first @4\n    Deep @5\n  Two; (second) @6\n"
                   "\"\" @7\nÜnïcode — title @12\n");
    testing::runTask(
        editor.loadPdfFromPathOrBytes(std::nullopt, pdf.build(), QStringLiteral("book.pdf")));
    const std::string before = printOutline(editor.outline());
    const QString path = dir.filePath(QStringLiteral("book-outline.txt"));
    testing::answerSaveDialog(path);
    ASSERT_TRUE(testing::runTask(editor.exportOutlineAsText()));

    QTimer::singleShot(0, &window, [&] {
        auto* dialog = window.findChild<ImportTextDialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->openTextFile(path));
        EXPECT_TRUE(dialog->preview().problems.isEmpty());
        EXPECT_FALSE(dialog->offsetBox()->isVisibleTo(dialog)) << "its pages are PDF pages";
        EXPECT_EQ(dialog->previewTree()->topLevelItem(1)->text(2), "1") << "the printed page";
        QTest::mouseClick(dialog->replaceButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    });
    testing::runTask(editor.importOutlineFromText());
    EXPECT_EQ(printOutline(editor.outline()), before);
    EXPECT_EQ(editor.undoText(), "import outline");
}

} // namespace
} // namespace quirewell
