/*
 * Drives the real main window through recovery drafts, checking when the draft notice appears,
 * what it says, where it stands and how it goes away. The fixture writes a small PDF, stores a
 * draft for the same path and then opens the PDF, so the draft has to be on disk before the load
 * starts. The tests then act through the editor or by simulated clicks and keys, and compare the
 * notice with the outline, the top bar and the message bar. Loads and dialogs finish through the
 * event loop, so expectations come after a wait for the work they depend on.
 */
#include "store/outline_draft_store.h"
#include "ui/dialogs/question_dialog.h"
#include "ui/draft_notice_panel.h"
#include "ui/error_panel.h"
#include "ui/main_window.h"
#include "ui/message_bar.h"
#include "ui/top_bar.h"
#include "ui/work_area.h"

#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::parseOutline;
using testing::PdfBuilder;
using testing::runTask;

// Three top-level items on pages 1 to 3 of a five-page file, which leaves pages 4 and 5 free for
// added or moved targets.
constexpr const char* documentTree = "A @1\nB @2\nC @3";

// The real window opening a real file for which a recovery draft is stored.
class DraftNotice : public ::testing::Test {
protected:
    DraftNotice() {
        window.resize(1100, 700);
        window.show();
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    OutlineEditorPage& editor() { return window.editor(); }
    DraftNoticePanel* notice() { return window.draftNotice(); }

    // Writes the document and its draft, then opens the document as the user would.
    void openWithDraft(const char* draftTree, bool replaceExisting) {
        const QString path = dir.filePath(QStringLiteral("Book.pdf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PdfBuilder().addPages(5).addOutline(documentTree).build());
        // Closing flushes QFile's buffer, so the load further down reads the complete PDF.
        file.close();
        OutlineDraft draft;
        draft.savedAt = QDateTime::currentDateTime();
        draft.path = path;
        draft.pageCount = 5;
        draft.replaceExistingOutlines = replaceExisting;
        const OutlineList inFile = parseOutline(documentTree);
        // The file's items are numbered before the draft tree is parsed against them, so that
        // "Bee<-B" can count as B modified rather than as one item removed and another added.
        OutlineItem::numberOrigins(inFile);
        draft.outline = testing::parseEditedOutline(inFile, draftTree);
        runTask(OutlineDraftStore::save(draft));
        runTask(editor().loadPdfFromPathOrBytes(path));
        ASSERT_EQ(editor().documentPath(), path);
    }

    // Members are built in this order and destroyed in reverse, so the window starts and ends
    // while the temporary home and directory exist.
    testing::TempHome home;
    QTemporaryDir dir;
    MainWindow window;
};

TEST_F(DraftNotice, ShownWhenAnAppliedDraftLeavesChangesUnsaved) {
    struct Case {
        const char* draft;
        bool replaceExisting;
        const char* text; // nullptr: no notice
    };
    // The last two cases hold the same tree as the file and differ in the replace flag alone:
    // false still brings up the notice, true leaves nothing to report.
    const Case cases[] = {
        {"A @1\nBee<-B @2\nC @3\nD @4", true, "Recovered draft loaded. 1 added, 1 modified"},
        {"A @1\nC @3", true, "Recovered draft loaded. 1 removed"},
        {"C @3\nA @1\nB @2", true, "Recovered draft loaded. 1 moved"},
        {documentTree, false, "Recovered draft loaded. No outline differences detected."},
        {documentTree, true, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(notice()->isVisible()) << "none before the load";
        openWithDraft(c.draft, c.replaceExisting);
        EXPECT_EQ(notice()->isVisible(), c.text != nullptr) << c.draft;
        if (c.text != nullptr) {
            EXPECT_EQ(notice()->text(), c.text);
        }
        // The toggle goes by the number of differences, not by the notice: in the fourth case the
        // notice is up without an outline difference.
        EXPECT_EQ(window.topBar()->changesToggle()->isEnabled(),
                  editor().draftChanges().total() >= 1);
        // The next case opens a document without differences first, which hides the notice.
        runTask(editor().loadPdfFromPathOrBytes(std::nullopt, PdfBuilder().addPages(1).build(),
                                                QStringLiteral("plain.pdf")));
    }
}

TEST_F(DraftNotice, FollowsEditsUntilDismissed) {
    openWithDraft("A @1\nBee<-B @2\nC @3\nD @4", true);
    ASSERT_TRUE(notice()->isVisible());
    EXPECT_EQ(window.messageBar()->current(), "Loaded draft for Book.pdf");
    // Index 3 is D, which the draft added, so removing it cancels the addition and leaves the
    // renamed B as the one difference.
    editor().removeItem(editor().outline(), 3);
    EXPECT_EQ(notice()->text(), "Recovered draft loaded. 1 modified");
    // B already has its page 2, so restoring the title makes the tree equal to the file's. The
    // notice stays up and changes its text.
    editor().updateTitle(editor().outline()[1], QStringLiteral("B"));
    EXPECT_EQ(notice()->text(), "Recovered draft loaded. No outline differences detected.");
    editor().updatePage(editor().outline()[0], 4);
    EXPECT_EQ(notice()->text(), "Recovered draft loaded. 1 modified");

    QToolButton* dismiss = notice()->dismissButton();
    EXPECT_EQ(dismiss->toolTip(), "Dismiss");
    EXPECT_EQ(dismiss->accessibleName(), "Dismiss");
    EXPECT_FALSE(dismiss->icon().isNull());
    QTest::mouseClick(dismiss, Qt::LeftButton);
    EXPECT_FALSE(notice()->isVisible());
    EXPECT_FALSE(editor().showDraftNotice());
    // A moves from page 4 to 5, a real change and still within the five pages.
    editor().updatePage(editor().outline()[0], 5);
    EXPECT_FALSE(notice()->isVisible()) << "an edit does not bring it back";
    EXPECT_TRUE(editor().hasUnsavedChanges());
}

// "Discard draft", beside the cross, asks first with "Cancel" in focus: Escape and Return keep
// everything, the question's "Discard draft" opens the file as it is and removes the draft.
TEST_F(DraftNotice, DiscardDraftAsksThenOpensTheFileAsItIs) {
    openWithDraft("A @1\nBee @2\nC @3\nD @4", true);
    const QString draftFile = OutlineDraftStore::fileForPath(*editor().documentPath());
    ASSERT_TRUE(QFile::exists(draftFile));
    QPushButton* discard = notice()->discardButton();
    QToolButton* dismiss = notice()->dismissButton();
    EXPECT_EQ(discard->text(), "Discard draft");
    EXPECT_TRUE(discard->isVisible());
    EXPECT_LT(discard->geometry().right(), dismiss->geometry().left());
    // Centres are whole pixels, so widgets with odd and even heights can differ by one though they
    // are aligned.
    EXPECT_LE(std::abs(discard->geometry().center().y() - dismiss->geometry().center().y()), 1);
    // Created after the load, so the message about the loaded draft is not counted.
    QSignalSpy messages(window.messageBar(), &MessageBar::enqueued);

    // Tab then Space is the keyboard's way to "Discard draft".
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Tab}) {
        QTest::mouseClick(discard, Qt::LeftButton);
        // QPointer becomes null when the dialog is deleted, which is what the wait after the key
        // press looks for.
        QPointer<QuestionDialog> question;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            question = qobject_cast<QuestionDialog*>(QApplication::activeModalWidget());
            // Being modal is not enough: the focus widget read next belongs to the active window.
            return question && QApplication::activeWindow() == question;
        }));
        EXPECT_EQ(question->windowTitle(), "Discard the recovered draft?");
        auto* answer = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->text(), "Cancel");
        QTest::keyClick(answer, key);
        if (key == Qt::Key_Tab) {
            answer = qobject_cast<QPushButton*>(QApplication::focusWidget());
            ASSERT_NE(answer, nullptr);
            ASSERT_EQ(answer->text(), "Discard draft");
            QTest::keyClick(answer, Qt::Key_Space);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return question.isNull(); }));
        // Discarding loads the file again, so the outline is compared after that load has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor().isLoading(); }));
        testing::settleStartedWork();
        const bool discarded = key == Qt::Key_Tab;
        EXPECT_EQ(notice()->isVisible(), !discarded);
        EXPECT_EQ(testing::printOutline(editor().outline()),
                  testing::canonicalOutline(discarded ? documentTree : "A @1\nBee @2\nC @3\nD @4"));
        EXPECT_EQ(window.isWindowModified(), !discarded);
        EXPECT_EQ(QFile::exists(draftFile), !discarded);
        // The spy keeps counting across the rounds: 0 after Escape, 0 after Return, 1 after Tab
        // and Space.
        EXPECT_EQ(messages.size(), discarded ? 1 : 0);
    }
    EXPECT_EQ(messages.front().front().toString(), "Discarded the draft of Book.pdf");
}

TEST_F(DraftNotice, StandsBetweenTheErrorPanelAndTheWorkArea) {
    openWithDraft("A @1\nBee<-B @2\nC @3", true);
    editor().showError(QStringLiteral("Could not save draft: the disk is full"));
    // Lets the pending layout run, as positions read before it would be the old ones.
    QApplication::processEvents();
    const auto top = [&](QWidget* w) { return w->mapTo(&window, QPoint(0, 0)).y(); };
    // One past the last pixel, unlike QRect::bottom(): a panel at 40 with height 30 gives 70, and
    // the next one starts at 70 if there is no gap.
    const auto bottom = [&](QWidget* w) { return top(w) + w->height(); };
    ASSERT_TRUE(window.errorPanel()->isVisible());
    ASSERT_TRUE(notice()->isVisible());
    EXPECT_EQ(top(window.errorPanel()), bottom(window.topBar()));
    EXPECT_EQ(top(notice()), bottom(window.errorPanel()));
    EXPECT_EQ(top(window.workArea()), bottom(notice()));
    EXPECT_EQ(notice()->width(), window.width()) << "across the full width";

    editor().dismissError();
    QApplication::processEvents();
    // With the error gone the notice moves up against the top bar, leaving no empty strip.
    EXPECT_EQ(top(notice()), bottom(window.topBar()));
    EXPECT_EQ(top(window.workArea()), bottom(notice()));
}

} // namespace
} // namespace quirewell
