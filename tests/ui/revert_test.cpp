// "Revert to saved" in the Files menu, through the real window on a real file.
#include "store/outline_draft_store.h"
#include "ui/dialogs/question_dialog.h"
#include "ui/file_menu_button.h"
#include "ui/main_window.h"
#include "ui/message_bar.h"
#include "ui/top_bar.h"

#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::printOutline;

// The edits reach the draft on disk; choosing the entry asks, with "Cancel" in focus: Escape and
// Return keep them, "Revert" reads the file again and removes the draft. Without changes it
// reverts at once.
TEST(Revert, FromTheFilesMenuAsksWhileThereAreChanges) {
    testing::TempHome home;
    QTemporaryDir dir;
    const QString path = dir.filePath("Book.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testing::PdfBuilder().addPages(3).addOutline("A @1\nB @2").build());
    // The file object lives until the test ends, so without this the bytes could still be in its
    // buffer when the editor reads the path.
    file.close();
    MainWindow window;
    window.resize(1100, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    OutlineEditorPage& editor = window.editor();
    testing::runTask(editor.loadPdfFromPathOrBytes(path));
    editor.updateTitle(editor.outline()[0], QStringLiteral("Edited"));
    QSignalSpy drafts(&editor, &OutlineEditorPage::draftWritesEnded);
    // The draft has to be on disk before the first round, as its presence later shows whether the
    // edit was kept.
    ASSERT_TRUE(drafts.wait(10'000));
    const QString draftFile = OutlineDraftStore::fileForPath(path);
    ASSERT_TRUE(QFile::exists(draftFile));
    // Watched from here on, so messages from loading do not count.
    QSignalSpy messages(window.messageBar(), &MessageBar::enqueued);

    const auto chooseRevert = [&] {
        FileMenuButton* files = window.topBar()->filesButton();
        files->setFocus();
        QTest::keyClick(files, Qt::Key_Space);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
        }
        // Stops here if the menu's order has changed, before Return can trigger some other entry.
        ASSERT_EQ(menu->activeAction()->text(), "Revert to saved");
        QTest::keyClick(menu, Qt::Key_Return);
    };
    // Tab then Space is the keyboard's way to "Revert".
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Tab}) {
        // Tab comes last because it is the round that reverts: the two before it keep the edit, so
        // the next round still has something to ask about.
        chooseRevert();
        // Turns null when the dialog is destroyed, which is how the end of the question is noticed
        // below.
        QPointer<QuestionDialog> question;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            question = qobject_cast<QuestionDialog*>(QApplication::activeModalWidget());
            // Being modal is not enough: the focus widget read next belongs to the active window,
            // so the dialog has to be that window first.
            return question && QApplication::activeWindow() == question;
        }));
        EXPECT_EQ(question->windowTitle(), "Revert to the saved file?");
        auto* answer = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->text(), "Cancel");
        // Escape dismisses the dialog, Return presses the focused "Cancel", and Tab moves on to
        // the next button without answering.
        QTest::keyClick(answer, key);
        if (key == Qt::Key_Tab) {
            answer = qobject_cast<QPushButton*>(QApplication::focusWidget());
            ASSERT_NE(answer, nullptr);
            ASSERT_EQ(answer->text(), "Revert");
            QTest::keyClick(answer, Qt::Key_Space);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return question.isNull(); }));
        // Reverting loads the file again, so the outline is compared after that load has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.isLoading(); }));
        testing::settleStartedWork();
        const bool reverted = key == Qt::Key_Tab;
        EXPECT_EQ(printOutline(editor.outline()),
                  canonicalOutline(reverted ? "A @1\nB @2" : "Edited @1\nB @2"));
        EXPECT_EQ(window.isWindowModified(), !reverted);
        EXPECT_EQ(QFile::exists(draftFile), !reverted);
        // The spy adds up over the rounds: 0 after Escape, 0 after Return, 1 after Tab.
        EXPECT_EQ(messages.size(), reverted ? 1 : 0);
    }
    EXPECT_EQ(messages.front().front().toString(), "Reverted to the saved Book.pdf");

    // Clean: no question.
    chooseRevert();
    // The second message is this revert's own. A question waiting for an answer would hold it back
    // and the wait would run out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 2; }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    testing::settleStartedWork();
}

} // namespace
} // namespace quirewell
