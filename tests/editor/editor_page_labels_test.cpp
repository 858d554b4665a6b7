#include "editor/outline_editor_page.h"

#include "pdf/pdf_outline_service.h"
#include "store/outline_draft_store.h"

#include "support/fake_editor_host.h"
#include "support/pdf_builder.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::PdfBuilder;
using testing::runTask;
using Style = PageLabelRange::Style;

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class EditorPageLabels : public ::testing::Test {
protected:
    QString book() {
        const QString path = dir.filePath("book.pdf");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PdfBuilder()
                       .addPages(30)
                       .addOutline("Preface @2\nInstallation @23")
                       .setPageLabels("<< /Nums [0 << /S /D >>] >>")
                       .build());
        return path;
    }

    testing::TempHome home;
    QTemporaryDir dir;
    testing::FakeEditorHost host;
    OutlineEditorPage editor{host};
};

const PageLabels kBody({{1, Style::lowerRoman, {}, 1}, {19, Style::decimal, {}, 1}});

// The printed page numbers the user gives are part of the document's edited state: unsaved,
// one step of the history, kept in the draft and restored from it, and written by the save.
TEST_F(EditorPageLabels, AreEditedStateOfTheDocument) {
    const QString path = book();
    runTask(editor.loadPdfFromPathOrBytes(path));
    ASSERT_EQ(editor.pageLabels().labelOf(23), "23");
    EXPECT_FALSE(editor.pageLabelsChanged());

    // Cancelled: nothing changes.
    host.pageLabelAnswers.push_back(std::nullopt);
    runTask(editor.editPageLabels());
    ASSERT_EQ(host.pageLabelDialogs.size(), 1U);
    EXPECT_EQ(host.pageLabelDialogs[0].first, editor.pageLabels());
    EXPECT_EQ(host.pageLabelDialogs[0].second, 30);
    EXPECT_FALSE(editor.hasUnsavedChanges());

    host.pageLabelAnswers.push_back(kBody);
    runTask(editor.editPageLabels());
    EXPECT_EQ(editor.pageLabels(), kBody);
    EXPECT_TRUE(editor.pageLabelsChanged());
    EXPECT_TRUE(editor.hasUnsavedChanges());
    EXPECT_EQ(editor.undoText(), "change page numbers");
    editor.undo();
    EXPECT_EQ(editor.pageLabels().labelOf(23), "23");
    EXPECT_FALSE(editor.pageLabelsChanged());
    editor.redo();
    EXPECT_EQ(editor.pageLabels(), kBody);

    // Kept in the draft, and back with it when the document is opened again.
    QSignalSpy drafts(&editor, &OutlineEditorPage::draftWritesEnded);
    ASSERT_TRUE(drafts.wait(10'000));
    const auto draft = runTask(OutlineDraftStore::loadForPath(path));
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(draft->pageLabels, kBody);
    {
        testing::FakeEditorHost otherHost;
        OutlineEditorPage reopened(otherHost);
        runTask(reopened.loadPdfFromPathOrBytes(path));
        EXPECT_EQ(reopened.pageLabels(), kBody);
        EXPECT_TRUE(reopened.pageLabelsChanged());
        EXPECT_TRUE(reopened.hasUnsavedChanges());
    }

    // Saved: the file has them, and they are no change any more.
    host.saveAnswers.push_back(dir.filePath("saved.pdf"));
    ASSERT_TRUE(runTask(editor.savePdf()));
    EXPECT_EQ(PdfOutlineService::load(bytesOf(dir.filePath("saved.pdf"))).pageLabels, kBody);
    EXPECT_EQ(editor.pageLabels(), kBody);
    EXPECT_FALSE(editor.pageLabelsChanged());
}

// The outline as plain text, to a file the user chooses: as it is now, with the printed numbers.
TEST_F(EditorPageLabels, ExportOutlineAsText) {
    runTask(editor.loadPdfFromPathOrBytes(book()));
    editor.setPageLabels(kBody);
    host.saveAnswers.push_back(std::nullopt);
    EXPECT_FALSE(runTask(editor.exportOutlineAsText()));
    ASSERT_EQ(host.saveRequests.size(), 1U);
    EXPECT_EQ(host.saveRequests[0].title, "Export outline as text");
    EXPECT_EQ(host.saveRequests[0].suggestedName, "book-outline.txt");
    EXPECT_EQ(host.saveRequests[0].kind, EditorHost::SavedKind::text);

    const QString target = dir.filePath("book-outline.txt");
    host.saveAnswers.push_back(target);
    EXPECT_TRUE(runTask(editor.exportOutlineAsText()));
    EXPECT_EQ(bytesOf(target), "Preface\t2 [ii]\nInstallation\t23 [5]\n");
    EXPECT_EQ(host.messages.back(), "Exported book-outline.txt");

    // A folder that cannot be written: said, nothing else changes.
    host.saveAnswers.push_back(dir.filePath("missing/folder/out.txt"));
    EXPECT_FALSE(runTask(editor.exportOutlineAsText()));
    ASSERT_TRUE(editor.errorMessage().has_value());
    EXPECT_TRUE(editor.errorMessage()->startsWith("Could not export the outline: "));
}

} // namespace
} // namespace quirewell
