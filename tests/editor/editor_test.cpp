/*
 * Drives an OutlineEditorPage through loading, editing, saving and closing, with a FakeEditorHost
 * answering where a user would. A test first queues its answers on the host, then lets runTask
 * carry the page's operation to its end, and finally checks three things: the page's own state,
 * what the host recorded, and the snapshots taken at each changed signal. An answer has to be
 * queued before the call that asks for it. The host's records and the snapshots pile up over a
 * test, so tests that look at one operation clear them first or count from the start.
 */
#include "editor/outline_editor_page.h"

#include "pdf/pdf_outline_service.h"
#include "store/outline_draft_store.h"

#include "support/book_pdf.h"
#include "support/damaged_pdf.h"
#include "support/fake_editor_host.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::findItem;
using testing::PdfBuilder;
using testing::printOutline;
using testing::runTask;
using testing::Target;

// Targets count pages from 0 while the printed outline counts from 1, so Target::dest(2) for
// "Section" reads back as "Section @3".
QByteArray book() {
    PdfBuilder pdf;
    pdf.addPages(5).addOutline({
        {"Preface", Target::dest(0), {}},
        {"Chapter 1", Target::dest(1), {{"Section", Target::dest(2), {}}}},
    });
    return pdf.build();
}

// Each test gets a new fixture, so neither the page, the folder nor the queued answers carry over
// from one test to the next.
class Editor : public ::testing::Test {
protected:
    // Takes a snapshot at every changed signal. Phases that are over by the time runTask returns,
    // such as loading or a save's progress, can be checked only from these.
    Editor() {
        QObject::connect(&editor, &OutlineEditorPage::changed, [this] {
            states.push_back({editor.isLoading(), editor.isSaving(), editor.saveProgress(),
                              editor.saveProgressLabel()});
        });
    }

    // Returns the full path inside the temporary folder. The QFile is closed as the function
    // returns, which flushes the bytes, so a caller that opens the path finds the file whole.
    QString file(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    // Goes through a real file on disk, so the page has a document path and a folder. A test that
    // needs neither calls loadPdfFromPathOrBytes with bytes alone.
    void load(const QString& name, const QByteArray& bytes) {
        runTask(editor.loadPdfFromPathOrBytes(file(name, bytes)));
        ASSERT_FALSE(editor.errorMessage().has_value()) << editor.errorMessage()->toStdString();
    }

    // Values are copied at the moment of the signal, since the page's own have moved on by the
    // time a test reads them.
    struct State {
        bool loading;
        bool saving;
        double progress;
        QString label;
    };

    // Members are built in this order and destroyed in reverse: the home and the host exist before
    // the page that is handed the host, and outlive it.
    testing::TempHome home;
    QTemporaryDir dir;
    testing::FakeEditorHost host;
    OutlineEditorPage editor{host};
    std::vector<State> states;
};

// The progress label already has its first phase's text before any save has begun, so the label
// alone does not tell that a save is running; isSaving does.
TEST_F(Editor, StartsEmpty) {
    EXPECT_FALSE(editor.pdfBytes().has_value());
    EXPECT_FALSE(editor.documentPath().has_value());
    EXPECT_TRUE(editor.outline().empty());
    EXPECT_TRUE(editor.replaceExistingOutlines());
    EXPECT_FALSE(editor.showViewport());
    EXPECT_EQ(editor.saveProgressLabel(), "Preparing PDF");
}

TEST_F(Editor, LoadThroughTheDialog) {
    // An error left standing shows that a load clears it. The snapshots are cleared after it so
    // that the first one left belongs to the load.
    editor.showError("an old error");
    states.clear();
    const QByteArray bytes = book();
    // Nothing is written to this path. The dialog's answer carries the bytes itself, and the path
    // only has to come back as the document's path.
    host.openAnswers.push_back(EditorHost::OpenedFile{dir.filePath("book.pdf"), "book.pdf", bytes});
    runTask(editor.handleFileMenuSelection(FileMenuAction::load));

    EXPECT_EQ(editor.pdfBytes(), bytes);
    EXPECT_EQ(editor.documentPath(), dir.filePath("book.pdf"));
    EXPECT_EQ(editor.pageCount(), 5);
    EXPECT_EQ(editor.viewportPage(), 1);
    EXPECT_FALSE(editor.hasUnsavedChanges());
    EXPECT_FALSE(editor.isLoading());
    EXPECT_FALSE(editor.errorMessage().has_value());
    EXPECT_EQ(printOutline(editor.outline()),
              canonicalOutline("Preface @1\nChapter 1 @2\n  Section @3"));
    // Same text but separate items: the baseline must be a deep copy, or an edit to the outline
    // would change what it is compared with and no difference would ever show.
    EXPECT_EQ(printOutline(editor.baselineOutline()), printOutline(editor.outline()));
    EXPECT_NE(editor.outline()[1]->children[0], editor.baselineOutline()[1]->children[0]);
    EXPECT_EQ(host.messages, std::vector<QString>{"Loaded book.pdf"});
    // Two snapshots are the least that can show a start and an end; the assertion also keeps
    // front() and back() off an empty vector.
    ASSERT_GE(states.size(), 2U);
    EXPECT_TRUE(states.front().loading);
    EXPECT_FALSE(states.back().loading);
}

TEST_F(Editor, LoadResetsTheViewOfThePreviousDocument) {
    load("first.pdf", book());
    editor.selectOutlineItem(editor.outline()[0]);
    editor.toggleExpanded(editor.outline()[1]);
    editor.setViewportPage(4);
    runTask(editor.handleFileMenuSelection(FileMenuAction::toggleReplaceExisting));
    editor.toggleShowChanges();
    // Every value has to differ from what a load sets it to, or the checks after the second load
    // would pass without anything having been reset.
    ASSERT_TRUE(editor.selectedItem() && editor.expandedItems().size() == 1 &&
                editor.viewportPage() == 4 && editor.showChanges() &&
                !editor.replaceExistingOutlines());
    // This document has no bookmarks, so an empty outline afterwards also shows that none of the
    // first one's items were kept.
    load("second.pdf", PdfBuilder().addPages(2).build());
    EXPECT_FALSE(editor.selectedItem());
    EXPECT_TRUE(editor.expandedItems().empty());
    EXPECT_EQ(editor.viewportPage(), 1);
    EXPECT_FALSE(editor.showChanges());
    // Replacing existing outlines is a choice about saving, not part of the view of one document,
    // so it outlives the load that resets the rest.
    EXPECT_FALSE(editor.replaceExistingOutlines()) << "kept across documents";
    EXPECT_TRUE(editor.outline().empty());
}

// With no path to show, the display name stands in for it both as the document's path and in the
// confirmation.
TEST_F(Editor, LoadFromBytesWithoutPathUsesTheDisplayName) {
    runTask(
        editor.loadPdfFromPathOrBytes(std::nullopt, book(), QStringLiteral("Mail attachment.pdf")));
    EXPECT_EQ(editor.documentPath(), "Mail attachment.pdf");
    EXPECT_EQ(host.messages, std::vector<QString>{"Loaded Mail attachment.pdf"});
}

TEST_F(Editor, FailedLoadsKeepThePreviousDocument) {
    struct Case {
        std::optional<QString> path;
        std::optional<QByteArray> bytes;
        std::optional<QString> displayName;
        const char* error;
    };
    load("book.pdf", book());
    // A copy taken before the failures, so each later comparison is with the bytes of the good
    // load and not with whatever the page holds by then.
    const QByteArray loaded = *editor.pdfBytes();
    // The message names the file that failed, not the document that stays open.
    const Case cases[] = {
        {dir.filePath("notes.txt"), QByteArray("just some notes"), std::nullopt,
         "Could not load notes.txt: the file is not a PDF"},
        {dir.filePath("missing.pdf"), std::nullopt, std::nullopt,
         "Could not load missing.pdf: cannot read "},
        {std::nullopt, QByteArray("%PDF-1.7 cut short"), QStringLiteral("Mail attachment.pdf"),
         "Could not load Mail attachment.pdf: "},
        {std::nullopt, std::nullopt, std::nullopt, "Could not load PDF: no file was given to load"},
    };
    // The cases fail at different points: bytes that are no PDF, a file that cannot be read, a PDF
    // that breaks off, and nothing given at all. Only the start of each message is compared, as
    // some go on with details of the failure.
    for (const auto& c : cases) {
        states.clear();
        runTask(editor.loadPdfFromPathOrBytes(c.path, c.bytes, c.displayName));
        ASSERT_TRUE(editor.errorMessage().has_value());
        EXPECT_TRUE(editor.errorMessage()->startsWith(c.error))
            << editor.errorMessage()->toStdString();
        EXPECT_EQ(editor.pdfBytes(), loaded);
        EXPECT_EQ(editor.documentPath(), dir.filePath("book.pdf"));
        EXPECT_EQ(editor.outline().size(), 2U);
        EXPECT_FALSE(editor.isLoading());
        // Loading is announced before the input is looked at, even when there is none, so a
        // failure must also take it back.
        EXPECT_TRUE(states.front().loading);
    }
    // The one message is the confirmation of the first load; failures go to errorMessage and not
    // to the host's messages.
    EXPECT_EQ(host.messages.size(), 1U);
}

// A big outline shows as it is read: its top level first, then its top-level items whole, a
// part at a time, with how far the reading got; then it is the outline read whole, which
// nothing differs from.
TEST_F(Editor, ABigOutlineShowsAsItIsRead) {
    // 5,000 bookmarks, packed, on pages of their own.
    testing::BookShape shape = testing::bigOutline(50);
    // The 5,000 bookmarks make 50 top-level items with 100 bookmarks to each, counting the item
    // itself. The progress checks below rest on those two numbers.
    shape.pages = 60;
    const QByteArray bytes = testing::bookPdf(shape);
    // One look at the page during the load: how many top-level items show, how many of them have
    // their children, and what progress is reported at that moment.
    struct Seen {
        bool loading;
        std::size_t top;
        std::size_t whole; // top-level items with what is below them
        std::optional<OutlineEditorPage::LoadingProgress> progress;
    };
    std::vector<Seen> seen;
    // A second listener beside the fixture's, because State does not hold the outline's size or
    // the loading progress.
    QObject::connect(&editor, &OutlineEditorPage::changed, [&] {
        // Before an item is read whole it shows without children, so a non-empty child list marks
        // it as done. This works because every top-level item of this outline has children.
        const auto whole = std::count_if(editor.outline().begin(), editor.outline().end(),
                                         [](const auto& item) { return !item->children.empty(); });
        seen.push_back({editor.isLoading(), editor.outline().size(), std::size_t(whole),
                        editor.loadingProgress()});
    });
    load("book.pdf", bytes);
    const auto shown = [&](auto&& when) { return std::any_of(seen.begin(), seen.end(), when); };
    // The first stage: all 50 top-level items are there, none has children yet, and progress
    // stands at 0 of 50.
    EXPECT_TRUE(shown([](const Seen& s) {
        return s.loading && s.top == 50 && s.whole == 0 && s.progress && s.progress->done == 0 &&
               s.progress->of == 50;
    })) << "the top level alone";
    // A middle stage: the items shown with children are exactly as many as progress calls done. At
    // 100 bookmarks to each, 10 done items must come with a count above 999, that is at least
    // 1,000.
    EXPECT_TRUE(shown([](const Seen& s) {
        return s.loading && s.progress && s.progress->done > 0 && s.progress->done < 50 &&
               s.whole == s.progress->done && s.progress->items > 100 * s.progress->done - 1;
    })) << "a part read whole before the rest";
    EXPECT_FALSE(editor.isLoading());
    EXPECT_FALSE(editor.loadingProgress().has_value());
    // Reads the same bytes again in one go, without the page, as the measure for the outline that
    // was put together in parts.
    const LoadedPdf read = PdfOutlineService::load(bytes);
    const std::string asRead = OutlineItem::listToJson(read.outline, OriginKeys::all).dump();
    EXPECT_EQ(OutlineItem::listToJson(editor.baselineOutline(), OriginKeys::all).dump(), asRead);
    EXPECT_EQ(OutlineItem::listToJson(editor.outline(), OriginKeys::all).dump(), asRead);
    // Looks below the top level, since children that arrive later must be copied for the baseline
    // too and not shared with it.
    EXPECT_NE(editor.outline()[7]->children[3], editor.baselineOutline()[7]->children[3]);
    EXPECT_FALSE(editor.hasUnsavedChanges());
    EXPECT_EQ(editor.draftChanges().total(), 0);
    // Each item is paired with the file's.
    editor.updateTitle(editor.outline()[7]->children[3], QStringLiteral("Renamed"));
    // An item without its pair in the baseline would count as added, with the file's item removed.
    // "1 modified" shows that the pairing survived the reading in parts.
    EXPECT_EQ(editor.draftChanges().summary(), "1 modified");
}

// Only the unreadable bookmark is left out; A and C around it keep their pages. The messages come
// in a fixed order: confirmation first, then what was lost, then the repair.
TEST_F(Editor, DamageFoundWhileLoadingIsSaidAfterTheConfirmation) {
    load("dest.pdf", testing::DamagedPdf::unreadableEntry());
    EXPECT_EQ(printOutline(editor.outline()), canonicalOutline("A @1\nC @3"));
    EXPECT_EQ(host.messages,
              (std::vector<QString>{"Loaded dest.pdf",
                                    "Some bookmarks of this PDF are damaged and could not be read",
                                    "The PDF was damaged and has been repaired (1 problem)"}));
}

// Damaged pages do not stop the load, which reports them as a message and sets no error. The
// refusal comes with the save.
TEST_F(Editor, ASaveThatWouldLosePagesFailsBeforeWriting) {
    load("pages.pdf", testing::DamagedPdf::unreadablePage());
    EXPECT_EQ(host.messages,
              (std::vector<QString>{
                  "Loaded pages.pdf",
                  "Some pages of this PDF are damaged and could not be read, so it cannot be saved",
                  "The PDF was damaged and has been repaired (4 problems)"}));
    // With unsaved changes set beforehand, the last check can show that a failed save does not
    // clear them.
    editor.markDirty();
    host.saveAnswers.push_back(dir.filePath("out.pdf"));
    EXPECT_FALSE(runTask(editor.savePdf()));
    EXPECT_EQ(editor.errorMessage(),
              "Could not save PDF: the PDF is damaged: saving it would lose pages");
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
    EXPECT_TRUE(editor.hasUnsavedChanges());
}

// No snapshot at all means that the page does not even announce loading until the dialog has given
// it a file.
TEST_F(Editor, CancelledOpenDialogChangesNothing) {
    host.openAnswers.push_back(std::nullopt);
    runTask(editor.loadPdf());
    EXPECT_EQ(host.openRequests, 1);
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(editor.pdfBytes().has_value());
}

// One error is held at a time and a newer one replaces it. Copying also closes the error and
// confirms with a message; dismissing closes it silently, so the message count stays at 1.
TEST_F(Editor, ErrorsAndMessages) {
    editor.showError("first");
    editor.showError("second");
    EXPECT_EQ(editor.errorMessage(), "second");
    runTask(editor.copyError());
    EXPECT_EQ(host.clipboard, "second");
    EXPECT_FALSE(editor.errorMessage().has_value());
    EXPECT_EQ(host.messages, std::vector<QString>{"Copied error"});
    editor.showError("third");
    editor.dismissError();
    EXPECT_FALSE(editor.errorMessage().has_value());
    EXPECT_EQ(host.messages.size(), 1U);
}

// Two reasons to refuse at once: no document, and no item left that could be written. The save
// dialog is not opened for either.
TEST_F(Editor, SaveRefusals) {
    EXPECT_FALSE(runTask(editor.savePdf()));
    EXPECT_EQ(editor.errorMessage(), "Load a PDF first.");

    load("blank.pdf", PdfBuilder().addPages(2).addOutline("A\n  Hidden child @2\nB").build());
    // Titles the user emptied drop their items with their children.
    editor.updateTitle(editor.outline()[0], QStringLiteral("  "));
    // A null title counts as empty just as the title of spaces above does. "Hidden child" still
    // has its title, but it goes with its parent, so nothing is left to save.
    editor.updateTitle(editor.outline()[1], QString());
    EXPECT_FALSE(runTask(editor.savePdf()));
    EXPECT_EQ(editor.errorMessage(), "Add at least one outline item before saving.");
    EXPECT_TRUE(host.saveRequests.empty());
}

TEST_F(Editor, CancelledSaveDialogChangesNothing) {
    load("report.final.pdf", book());
    editor.markDirty();
    states.clear();
    host.saveAnswers.push_back(std::nullopt);
    EXPECT_FALSE(runTask(editor.savePdf()));
    ASSERT_EQ(host.saveRequests.size(), 1U);
    EXPECT_EQ(host.saveRequests[0].title, "Save outlined PDF");
    // Only the last extension is cut off: "report.final.pdf" gives "report.final" and then
    // "-outlined.pdf", so dots inside a name survive.
    EXPECT_EQ(host.saveRequests[0].suggestedName, "report.final-outlined.pdf");
    EXPECT_EQ(host.saveRequests[0].folder, dir.path());
    EXPECT_TRUE(editor.hasUnsavedChanges());
    // The saving state starts only after a target is chosen, so a cancelled dialog leaves no trace
    // for the view to show.
    EXPECT_TRUE(states.empty());
    EXPECT_FALSE(editor.errorMessage().has_value());
}

TEST_F(Editor, ASaveThatWouldNotWriteValuesAsShownAsksFirst) {
    // One edit of the document and the question it must lead to, with the item and field that
    // should get the keyboard afterwards.
    struct Case {
        std::optional<QString> answer; // none closes the question
        const char* emptied;           // the item whose title is emptied, if any
        int page;                      // given to B
        const char* asked;
        const char* focused;
        bool pageField;
    };
    // In a 30-page document, emptying A1 also loses "Deep" below it, hence "with 1 item under it",
    // while page 3 for B is valid. Page 40 is past the end and page 0 before the start, so both
    // are out of range. In the last case both problems occur, and A2 is focused because it comes
    // before B in display order.
    const Case cases[] = {
        {QStringLiteral("Go back"), "A1", 3,
         "1 item has no title and will not be saved, with 1 item under it.", "A1", false},
        {std::nullopt, "", 40,
         "1 item has a page outside the document and will be saved with the nearest page.", "B",
         true},
        {QStringLiteral("Go back"), "A2", 0,
         "1 item has no title and will not be saved.\n1 item has a page outside the document and "
         "will be saved with the nearest page.",
         "A2", false},
    };
    for (const auto& c : cases) {
        // A file for each case: a draft of the one before must not come back.
        load(QStringLiteral("book%1.pdf").arg(&c - cases),
             PdfBuilder()
                 .addPages(30)
                 .addOutline("A @1\n  A1 @2\n    Deep @2\n  A2 @3\nB @4")
                 .build());
        ASSERT_TRUE(editor.expandedItems().empty());
        // An empty string stands for "no title is emptied", so the second case changes only B's
        // page.
        if (*c.emptied) {
            editor.updateTitle(findItem(editor.outline(), QString::fromUtf8(c.emptied)), QString());
        }
        editor.updatePage(findItem(editor.outline(), QStringLiteral("B")), c.page);
        // Read just before the save, so that the check for request + 1 shows that this save asked
        // for the focus, and once.
        const int request = editor.fieldToFocus().request;
        // The host keeps questions from earlier cases; without this the size check would fail from
        // the second case on.
        host.questions.clear();
        host.questionAnswers.push_back(c.answer);
        EXPECT_FALSE(runTask(editor.savePdf()));
        ASSERT_EQ(host.questions.size(), 1U) << c.asked;
        EXPECT_EQ(host.questions[0].title, "Some items will not be saved as shown");
        EXPECT_EQ(host.questions[0].text, c.asked);
        EXPECT_EQ(host.questions[0].answers, QStringList({"Go back", "Save anyway"}));
        // Going back and closing the question both end the save before the file dialog.
        EXPECT_TRUE(host.saveRequests.empty()) << "no file was asked for";
        EXPECT_TRUE(editor.hasUnsavedChanges());
        // The first such item is brought into view, and its field is given the keyboard.
        const OutlineItemPtr focused = editor.fieldToFocus().item;
        ASSERT_NE(focused, nullptr) << c.asked;
        // An emptied item has no title left to recognise it by, so the name it had is used
        // instead. At most one item is emptied in each case, so this cannot mean another one.
        EXPECT_EQ(focused->title.isEmpty() ? QString::fromUtf8(c.emptied) : focused->title,
                  c.focused);
        EXPECT_EQ(editor.fieldToFocus().pageField, c.pageField);
        EXPECT_EQ(editor.fieldToFocus().request, request + 1);
        // A1 and A2 lie under the first top-level item, which must be expanded to show them. B is
        // at the top level, so focusing it must expand nothing.
        const bool nested = focused != findItem(editor.outline(), QStringLiteral("B"));
        EXPECT_EQ(editor.expandedItems().contains(editor.outline()[0]), nested) << c.asked;
    }
}

// A folder is suggested only if it exists. Bytes with a mere display name have none, and the
// folder "gone" is never created; its load works all the same because the bytes are passed along
// with the path.
TEST_F(Editor, SuggestionsWithoutAFolderOnDisk) {
    runTask(editor.loadPdfFromPathOrBytes(std::nullopt, book(), QStringLiteral("attachment")));
    host.saveAnswers.push_back(std::nullopt);
    runTask(editor.savePdf());
    runTask(editor.loadPdfFromPathOrBytes(dir.filePath("gone/book.pdf"), book()));
    host.saveAnswers.push_back(std::nullopt);
    runTask(editor.savePdf());
    ASSERT_EQ(host.saveRequests.size(), 2U);
    EXPECT_EQ(host.saveRequests[0].suggestedName, "attachment-outlined.pdf");
    EXPECT_EQ(host.saveRequests[0].folder, std::nullopt);
    EXPECT_EQ(host.saveRequests[1].suggestedName, "book-outlined.pdf");
    EXPECT_EQ(host.saveRequests[1].folder, std::nullopt);
}

TEST_F(Editor, SavedFileBecomesTheLoadedDocument) {
    // Titles the user typed are trimmed, and blank ones dropped; those of the file are not.
    load("book.pdf", PdfBuilder()
                         .addPages(5)
                         .addOutline("Intro @5\n  Gone\n  Part @2\nAlso gone\nEnd\n\" \" @3")
                         .build());
    // Becomes "Intro" in the saved outline. The last bookmark's title is a single space from the
    // file itself, which nobody typed, so it must come back unchanged.
    editor.updateTitle(editor.outline()[0], QStringLiteral("  Intro  "));
    editor.updateTitle(editor.outline()[0]->children[0], QStringLiteral(" "));
    editor.updateTitle(editor.outline()[1], QString());
    // A draft stored under the source's path, so that the check further down can show that a
    // successful save removes it, although the result goes to another path.
    OutlineDraft draft;
    draft.path = editor.documentPath();
    draft.savedAt = QDateTime::currentDateTime();
    runTask(OutlineDraftStore::save(draft));
    editor.markDirty();
    editor.toggleShowChanges();
    states.clear();

    // Emptied titles bring up the question first; only "Save anyway" leads on to the save dialog,
    // which takes the next answer.
    host.questionAnswers.push_back(QStringLiteral("Save anyway"));
    host.saveAnswers.push_back(dir.filePath("result.pdf"));
    EXPECT_TRUE(runTask(editor.savePdf()));
    ASSERT_EQ(host.questions.size(), 1U);
    // Neither "Gone" nor "Also gone" has children, so the text has no part about items under them.
    EXPECT_EQ(host.questions[0].text, "2 items have no title and will not be saved.");

    const QString target = dir.filePath("result.pdf");
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_EQ(editor.documentPath(), target);
    // The page now shows the outline as saved: dropped items are gone, and "End", which was given
    // no page, stands on page 1.
    EXPECT_EQ(printOutline(editor.outline()),
              canonicalOutline("Intro @5\n  Part @2\nEnd @1\n\" \" @3"));
    EXPECT_EQ(printOutline(editor.baselineOutline()), printOutline(editor.outline()));
    EXPECT_FALSE(editor.hasUnsavedChanges());
    EXPECT_FALSE(editor.showChanges());
    EXPECT_FALSE(editor.isLoading());
    EXPECT_FALSE(editor.isSaving());
    EXPECT_EQ(editor.saveProgress(), 0);
    EXPECT_EQ(host.messages.back(), "Saved result.pdf. 2 items had no title and were not saved.");
    // The page must hold the very bytes on disk, or a second save would start from something other
    // than the document it names.
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(editor.pdfBytes(), saved.readAll());
    // Looked up by the old path, since that is where the draft was filed.
    EXPECT_FALSE(runTask(OutlineDraftStore::loadForPath(dir.filePath("book.pdf"))).has_value());

    // The card's phases, in order.
    std::vector<QString> labels;
    // Neighbouring snapshots with the same label count as one phase, as progress may change many
    // times within it. Snapshots outside a save are skipped, because the label has a value then
    // too.
    for (const auto& s : states) {
        if (s.saving && (labels.empty() || labels.back() != s.label)) {
            labels.push_back(s.label);
        }
        // The range the progress animation may cover: it begins where "Generating outlines"
        // stands, at 0.12, and stays below the 0.82 at which "Writing file" begins.
        if (s.label == "Generating PDF") {
            EXPECT_GE(s.progress, 0.12);
            EXPECT_LE(s.progress, 0.76);
        }
    }
    std::erase(labels, QStringLiteral("Generating PDF")); // only when the write takes a while
    EXPECT_EQ(labels, (std::vector<QString>{"Preparing PDF", "Generating outlines", "Writing file",
                                            "Saved"}));
    // Takes the first snapshot with the label, so the values below are those at which each phase
    // starts.
    const auto at = [&](const char* label) {
        return std::find_if(states.begin(), states.end(),
                            [&](const State& s) { return s.label == label; })
            ->progress;
    };
    EXPECT_DOUBLE_EQ(at("Preparing PDF"), 0.08);
    EXPECT_DOUBLE_EQ(at("Generating outlines"), 0.12);
    EXPECT_GE(at("Writing file"), 0.82);
    EXPECT_DOUBLE_EQ(at("Saved"), 1.0);
    EXPECT_EQ(host.frames, 2);
}

// The extension is recognised whatever its case, so the name is not turned into "Final.PDF.pdf".
TEST_F(Editor, UpperCaseExtensionIsKept) {
    load("book.pdf", book());
    host.saveAnswers.push_back(dir.filePath("Final.PDF"));
    EXPECT_TRUE(runTask(editor.savePdf()));
    EXPECT_EQ(editor.documentPath(), dir.filePath("Final.PDF"));
}

// One save fails because its target folder does not exist, the other because the document has no
// pages. In both, the page must end as it was before the save, with its progress back at 0.
TEST_F(Editor, FailedSavesKeepTheDocument) {
    struct Case {
        QByteArray pdf;
        QString target;
        const char* error;
    };
    const Case cases[] = {
        {PdfBuilder().addPages(5).addOutline("Mine @1").build(),
         dir.filePath("no/such/folder/out.pdf"), "Could not save PDF: cannot write "},
        {PdfBuilder().addOutline("Mine").build(), dir.filePath("out.pdf"),
         "Could not save PDF: the PDF has no pages for its bookmarks to point to"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Counts up before use, giving source1.pdf and source2.pdf, so each case has a document
        // path of its own.
        const QString source = QStringLiteral("source%1.pdf").arg(++n);
        load(source, c.pdf);
        editor.markDirty();
        host.saveAnswers.push_back(c.target);
        EXPECT_FALSE(runTask(editor.savePdf()));
        ASSERT_TRUE(editor.errorMessage().has_value());
        EXPECT_TRUE(editor.errorMessage()->startsWith(c.error))
            << editor.errorMessage()->toStdString();
        EXPECT_EQ(editor.documentPath(), dir.filePath(source));
        EXPECT_TRUE(editor.hasUnsavedChanges());
        // Holds for the PDF without pages as well: a bookmark without a destination is read as
        // page 1 whether or not that page exists.
        EXPECT_EQ(printOutline(editor.outline()), "Mine @1\n");
        EXPECT_FALSE(editor.isLoading());
        EXPECT_FALSE(editor.isSaving());
        EXPECT_EQ(editor.saveProgress(), 0);
        // A failed save must leave nothing at the target.
        EXPECT_FALSE(QFile::exists(c.target));
    }
}

// The curve is 0.12 + 0.64 * (1 - exp(-seconds / T)). T grows by 0.45 s with each MiB but is held
// between 1.2 s and 8 s: 1 MiB would give 0.45 and gets 1.2, 10 MiB gives 4.5, and 100 MiB would
// give 45 and gets 8.
TEST(SaveProgress, RisesTowardsButNeverReaches76Percent) {
    struct Case {
        double seconds;
        qint64 bytes;
        double expected;
    };
    // The share covered once the time equals T, about 0.632. The three middle cases use exactly
    // that time, so each expects 0.12 + 0.64 * 0.632, about 0.525, whatever the file's size.
    const double e = 1.0 - std::exp(-1.0);
    const Case cases[] = {
        {0, 1 << 20, 0.12},
        {1.2, 1 << 20, 0.12 + 0.64 * e},     // small files: T = 1.2 s
        {4.5, 10LL << 20, 0.12 + 0.64 * e},  // 0.45 s a MiB
        {8.0, 100LL << 20, 0.12 + 0.64 * e}, // large files: T = 8 s
        {1000, 1 << 20, 0.76},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(OutlineEditorPage::saveProgressAt(c.seconds, c.bytes), c.expected, 1e-9);
    }
}

TEST_F(Editor, AnimatorMovesOnlyUpwards) {
    constexpr qint64 bytes = 1 << 20;
    // Started before the animator and after it, the two clocks bound the animator's time at
    // each tick, however long the ticks take to come.
    QElapsedTimer longer;
    // Its reading at any moment is at least the animator's own time, so it gives the upper bound.
    longer.start();
    QTimer* animator = editor.startSaveProgressAnimator(bytes);
    QElapsedTimer shorter;
    shorter.start();
    // Starting the animator does not change the phase yet; the label turns to "Generating PDF"
    // with the first tick.
    EXPECT_EQ(editor.saveProgressLabel(), "Generating outlines");
    EXPECT_DOUBLE_EQ(editor.saveProgress(), 0.12);
    QSignalSpy ticks(animator, &QTimer::timeout);
    double last = 0.12;
    for (int tick = 1; tick <= 3; ++tick) {
        // Taken before waiting for the tick. The curve only rises with time, so the progress set
        // at the tick cannot be lower than this.
        const double atLeast = OutlineEditorPage::saveProgressAt(shorter.elapsed() / 1000.0, bytes);
        // Returns as soon as a tick arrives; the 20 seconds are only the limit after which the
        // test gives up.
        ASSERT_TRUE(ticks.wait(20000));
        const double atMost = OutlineEditorPage::saveProgressAt(longer.elapsed() / 1000.0, bytes);
        EXPECT_EQ(editor.saveProgressLabel(), "Generating PDF");
        EXPECT_GT(editor.saveProgress(), last) << "tick " << tick;
        EXPECT_GE(editor.saveProgress(), atLeast) << "tick " << tick;
        EXPECT_LE(editor.saveProgress(), atMost) << "tick " << tick;
        last = editor.saveProgress();
    }
    // The caller ends the animation by deleting the timer, here while the page it reports to still
    // exists.
    delete animator;
}

// Without unsaved changes the page may close and nobody is asked.
TEST_F(Editor, ExitGuard) {
    EXPECT_TRUE(runTask(editor.confirmExit()));
    EXPECT_EQ(host.exitQuestions, 0);

    load("book.pdf", book());
    editor.markDirty();
    struct Case {
        std::optional<PendingExitAction> choice;
        std::optional<QString> saveTarget; // for save: the save dialog's answer
        bool exits;
    };
    // The order matters, as all cases share one document. Cancelling, closing the question, giving
    // up the save dialog and ignoring all leave the changes unsaved, so the next case is asked
    // again. The save that succeeds has to come last.
    const Case cases[] = {
        {PendingExitAction::cancel, {}, false},
        {std::nullopt, {}, false},
        {PendingExitAction::save, std::nullopt, false},
        {PendingExitAction::ignore, {}, true},
        {PendingExitAction::save, dir.filePath("saved.pdf"), true},
    };
    for (const auto& c : cases) {
        host.exitAnswers.push_back(c.choice);
        // Only this choice opens the save dialog. An answer queued for another choice would be
        // left over and taken by a later save.
        if (c.choice == PendingExitAction::save) {
            host.saveAnswers.push_back(c.saveTarget);
        }
        EXPECT_EQ(runTask(editor.confirmExit()), c.exits);
    }
    // One question for each of the five cases, which also shows that ignoring the changes did not
    // mark them as saved.
    EXPECT_EQ(host.exitQuestions, 5);
    EXPECT_FALSE(editor.hasUnsavedChanges()) << "the last choice saved";
}

// Showing the viewport leaves the document clean, while the replace option counts as a change to
// be saved. Switching it back does not take the unsaved mark away again.
TEST_F(Editor, MenuOptions) {
    load("book.pdf", book());
    runTask(editor.handleFileMenuSelection(FileMenuAction::toggleViewport));
    EXPECT_TRUE(editor.showViewport());
    EXPECT_FALSE(editor.hasUnsavedChanges());
    runTask(editor.handleFileMenuSelection(FileMenuAction::toggleReplaceExisting));
    EXPECT_FALSE(editor.replaceExistingOutlines());
    EXPECT_TRUE(editor.hasUnsavedChanges());
    runTask(editor.handleFileMenuSelection(FileMenuAction::toggleReplaceExisting));
    EXPECT_TRUE(editor.replaceExistingOutlines());
    EXPECT_TRUE(editor.hasUnsavedChanges());
    // No selection, as when a menu is closed without a choice, does nothing: the single save
    // request below comes from the save action alone.
    runTask(editor.handleFileMenuSelection(std::nullopt));
    host.saveAnswers.push_back(std::nullopt);
    runTask(editor.handleFileMenuSelection(FileMenuAction::save));
    EXPECT_EQ(host.saveRequests.size(), 1U);
}

} // namespace
} // namespace quirewell
