// A long-lived installation: what the program finds in its home folder at start, the save
// dialog's question before replacing a file, and what still runs when it closes.
#include "app/quirewell_app.h"
#include "editor/outline_editor_page.h"
#include "model/run_in_background.h"
#include "pdf/pdf_outline_service.h"
#include "store/json_file.h"
#include "store/outline_draft_store.h"
#include "store/path_rules.h"
#include "store/recent_documents_store.h"
#include "ui/dialogs/question_dialog.h"
#include "ui/draft_notice_panel.h"
#include "ui/main_window.h"
#include "ui/message_bar.h"
#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_panel.h"
#include "ui/outline/outline_row.h"
#include "ui/outline/outlined_field.h"
#include "ui/store_notice_panel.h"
#include "ui/top_bar.h"

#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/thread_pool_gate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace quirewell {
namespace {

using testing::PdfBuilder;

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray draftText(const QString& path, int pageCount) {
    OutlineDraft draft;
    draft.savedAt = QDateTime::currentDateTime();
    draft.path = path;
    draft.pageCount = pageCount;
    draft.outline = testing::parseOutline("Drafted @2");
    return QByteArray::fromStdString(JsonFile::pretty(draft.toJson()));
}

// Answers the modal dialogs that come up, one after another, as a user would: each answer
// is given the dialog on top and says whether it was the one expected.
class DialogAnswers {
public:
    explicit DialogAnswers(std::vector<std::function<bool(QWidget*)>> answers)
        : _answers(std::move(answers)) {
        QObject::connect(&_poll, &QTimer::timeout, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog != nullptr && _next < _answers.size() && _answers[_next](dialog)) {
                ++_next;
            }
        });
        _poll.start(10);
    }
    bool allGiven() const { return _next == _answers.size(); }

private:
    std::vector<std::function<bool(QWidget*)>> _answers;
    std::size_t _next = 0;
    QTimer _poll;
};

bool clickButton(QWidget* dialog, const QString& text) {
    for (auto* button : dialog->findChildren<QPushButton*>()) {
        if (button->text().remove(u'&') == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

// Started with each kind of damaged or foreign file in its home folder, the program starts,
// says what it found, and every file it did not write is as it was, byte for byte (a damaged
// draft under another name).
TEST(Session, StartsWithWhateverItsHomeHoldsAndSaysWhatItFound) {
    testing::TempHome home;
    QTemporaryDir dir;
    const QString report = dir.filePath("Report.pdf");
    writeFile(report, PdfBuilder().addPages(3).addOutline("One @1").build());
    const auto draftFile = [](const QString& name) {
        return OutlineDraftStore::fileForPath(QStringLiteral("/docs/") + name);
    };
    QByteArray deep = "{\"schema\": \"quirewell.outlineDraft\", \"sourcePdf\": {\"path\": "
                      "\"/docs/Deep.pdf\"}, \"outline\": ";
    deep += QByteArray("[{\"children\": ").repeated(100'000) + "[]" +
            QByteArray("}]").repeated(100'000) + "}";
    QByteArray newer = draftText(QStringLiteral("/docs/Newer.pdf"), 3);
    newer.replace("\"schemaVersion\": 1", "\"schemaVersion\": 2");
    // The file a draft is set aside as, or the file itself when it is left where it is.
    const std::map<QString, std::pair<QByteArray, QString>> files = {
        {draftFile("Cut.pdf"),
         {draftText(QStringLiteral("/docs/Cut.pdf"), 3).left(50),
          draftFile("Cut.pdf") + ".unreadable"}},
        {draftFile("Deep.pdf"), {deep, draftFile("Deep.pdf") + ".unreadable"}},
        {draftFile("Newer.pdf"), {newer, draftFile("Newer.pdf")}},
        // The newest draft, for the file at its path, which has 3 pages, not 99.
        {OutlineDraftStore::fileForPath(report),
         {draftText(report, 99), OutlineDraftStore::fileForPath(report) + ".set-aside"}},
        {OutlineDraftStore::collectionFile(),
         {R"({"schema": "quirewell.outlineDrafts", "schemaVersion": 7, "drafts": []})",
          OutlineDraftStore::collectionFile()}},
        {RecentDocumentsStore::file(),
         {R"({"schema": "quirewell.recentDocuments", "schemaVersion": 2, "documents": []})",
          RecentDocumentsStore::file()}},
    };
    for (const auto& [path, content] : files) {
        writeFile(path, content.first);
    }

    DialogAnswers answers({[](QWidget* dialog) {
        return qobject_cast<QuestionDialog*>(dialog) != nullptr &&
               clickButton(dialog, QStringLiteral("Open the file as it is"));
    }});
    QuirewellApp app(*qApp);
    QSignalSpy messages(app.window().messageBar(), &MessageBar::enqueued);
    app.start(std::nullopt);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app.window().editor().documentPath() == report; }, 20'000));
    testing::settleStartedWork();
    EXPECT_TRUE(answers.allGiven());
    EXPECT_TRUE(app.window().isVisible());
    EXPECT_FALSE(app.window().editor().errorMessage().has_value());
    EXPECT_EQ(testing::printOutline(app.window().editor().outline()), "One @1\n");

    // In passing, what the user's answer did; the files found, in one notice that stays, its
    // details one button away.
    QStringList passing;
    for (const auto& message : messages) {
        passing << message.front().toString();
    }
    EXPECT_EQ(app.window().storeNotice()->text(),
              "2 recovery drafts could not be read and were set aside. 2 recovery draft files of "
              "another version of Quirewell are left as they are. The list of recent documents of "
              "another version of Quirewell is left as it is.");
    EXPECT_TRUE(app.window().storeNotice()->isVisible());
    QString details;
    DialogAnswers detailsShown({[&](QWidget* dialog) {
        if (qobject_cast<QuestionDialog*>(dialog) == nullptr) {
            return false;
        }
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            details += label->text() + QStringLiteral("\n");
        }
        return clickButton(dialog, QStringLiteral("Close"));
    }});
    QTest::mouseClick(app.window().storeNotice()->detailsButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return detailsShown.allGiven(); }));
    // Closed, and done with: the details hold nothing open.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    QTest::qWait(50);
    const QStringList detailed = details.split(u'\n');
    for (const char* start :
         {"The recovery draft of Cut.pdf could not be read (",
          "The recovery draft of Deep.pdf "
          "could not be read (",
          "The recovery draft of Newer.pdf was written by another version of Quirewell",
          "The recovery drafts in outline-drafts.json were written by another version",
          "Recent documents are not recorded: "}) {
        EXPECT_EQ(detailed.filter(QString::fromUtf8(start)).size(), 1) << start << "\n"
                                                                       << details.toStdString();
        EXPECT_EQ(passing.filter(QString::fromUtf8(start)).size(), 0) << start;
    }
    for (const char* start :
         {"The recovery draft of Report.pdf is kept as ", "Loaded Report.pdf"}) {
        EXPECT_EQ(passing.filter(QString::fromUtf8(start)).size(), 1)
            << start << "\n"
            << passing.join("\n").toStdString();
    }
    QTest::mouseClick(app.window().storeNotice()->dismissButton(), Qt::LeftButton);
    EXPECT_FALSE(app.window().storeNotice()->isVisible());
    for (const auto& [path, content] : files) {
        EXPECT_EQ(bytesOf(content.second), content.first) << content.second.toStdString();
    }
}

// The save dialog adds ".pdf" before it asks about replacing a file: typing "book" where
// book.pdf is (the document open, here) asks first, and No writes nothing.
TEST(Session, TheSaveDialogAsksBeforeReplacingTheFileItNames) {
    testing::TempHome home;
    QTemporaryDir dir;
    const QString book = dir.filePath("book.pdf");
    writeFile(book, PdfBuilder().addPages(2).addOutline("One @1").build());
    const QByteArray before = bytesOf(book);
    MainWindow window;
    window.show();
    testing::runTask(window.editor().loadPdfFromPathOrBytes(book));
    window.editor().updateTitle(window.editor().outline()[0], QStringLiteral("Changed"));

    for (const bool replace : {false, true}) {
        QString question;
        const auto typeBook = [](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            if (files == nullptr) {
                return false;
            }
            files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("book");
            QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
            return true;
        };
        std::vector<std::function<bool(QWidget*)>> steps = {
            typeBook, [&](QWidget* dialog) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                if (box == nullptr) {
                    return false;
                }
                question = box->text();
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                return true;
            }};
        if (!replace) {
            steps.push_back([](QWidget* dialog) {
                auto* files = qobject_cast<QFileDialog*>(dialog);
                if (files != nullptr) {
                    files->reject();
                }
                return files != nullptr;
            });
        }
        DialogAnswers answers(std::move(steps));
        const bool saved = testing::runTask(window.editor().savePdf());
        EXPECT_TRUE(answers.allGiven());
        EXPECT_TRUE(question.contains("book.pdf")) << question.toStdString();
        EXPECT_EQ(saved, replace);
        if (!replace) {
            EXPECT_EQ(bytesOf(book), before) << "No writes nothing";
            EXPECT_FALSE(QFile::exists(dir.filePath("book")));
        }
    }
    EXPECT_EQ(window.editor().documentPath(), book);
    EXPECT_EQ(testing::printOutline(window.editor().outline()), "Changed @1\n");
}

// Work still running when the program closes is waited for, before the program's statics go:
// a document it read must reach the thread that frees documents while that thread is there.
TEST(Session, ClosingWaitsForTheWorkStillRunning) {
    testing::TempHome home;
    QTemporaryDir dir;
    const QString book = dir.filePath("book.pdf");
    writeFile(book, PdfBuilder().addPages(400).addOutline("One @1").build());
    {
        QuirewellApp app(*qApp);
        testing::ThreadPoolGate gate;
        auto loading = app.window().editor().loadPdfFromPathOrBytes(book);
        gate.open();
    }
    EXPECT_EQ(backgroundPool().activeThreadCount(), 0);
}

// What the outline shows of the changes: each row that carries a change, by its title and the
// first line of its tooltip, and each removed row.
QStringList changesShown(MainWindow& window) {
    QStringList shown;
    OutlineListView* list = window.outlinePanel()->list();
    for (const auto& entry : list->entries()) {
        if (entry.kind == OutlineListView::Entry::Kind::removed) {
            shown << OutlineListView::removedRowText(*entry.removed);
        } else if (const OutlineRow* row = entry.kind == OutlineListView::Entry::Kind::row
                                               ? list->rowFor(entry.item)
                                               : nullptr;
                   row != nullptr && !row->toolTip().isEmpty()) {
            shown << entry.item->title + ": " + row->toolTip().section(u'\n', 0, 0);
        }
    }
    return shown;
}

// A removal and a move, made through the window, show as that and nothing else, and the same
// after a restart that restores them from the draft.
TEST(Session, ChangesShowWhatTheUserDidAndComeBackFromTheDraft) {
    testing::TempHome home;
    QTemporaryDir dir;
    const QString book = dir.filePath("Book.pdf");
    writeFile(book, PdfBuilder()
                        .addPages(6)
                        .addOutline("One @1\nTwo @2\nThree @3\nFour @4\nFive @5\nSix @6")
                        .build());
    const QStringList afterBoth = {"Removed: Two (page 2)", "Five: Item moved"};
    {
        QuirewellApp app(*qApp);
        MainWindow& window = app.window();
        app.start(book);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.editor().outline().size() == 6; }, 20'000));
        testing::settleStartedWork();
        OutlineListView* list = window.outlinePanel()->list();
        QTest::mouseClick(list->rowFor(window.editor().outline()[1])->removeButton(),
                          Qt::LeftButton);
        QPushButton* toggle = window.topBar()->changesToggle();
        ASSERT_TRUE(toggle->isEnabled());
        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_EQ(changesShown(window), QStringList{"Removed: Two (page 2)"})
            << "the items after it only shifted up";

        OutlineRow* five = list->rowFor(window.editor().outline()[3]);
        ASSERT_EQ(five->titleField()->text(), "Five");
        five->titleField()->setFocus();
        QTest::keyClick(five->titleField(), Qt::Key_Up, Qt::AltModifier);
        ASSERT_EQ(window.editor().outline()[2]->title, "Five");
        EXPECT_EQ(changesShown(window), afterBoth);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto draft = testing::runTask(OutlineDraftStore::loadForPath(book));
                return draft && draft->outline.size() == 5 && draft->outline[2]->title == "Five";
            },
            5000));
    }
    QuirewellApp app(*qApp);
    MainWindow& window = app.window();
    app.start(book);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.editor().outline().size() == 5; }, 20'000));
    testing::settleStartedWork();
    EXPECT_EQ(window.draftNotice()->text(), "Recovered draft loaded. 1 moved, 1 removed");
    QTest::mouseClick(window.topBar()->changesToggle(), Qt::LeftButton);
    EXPECT_EQ(changesShown(window), afterBoth);
}

// An item whose title the user emptied is not saved: the save asks first, "Go back" brings
// its row into view with the keyboard in its title, and "Save anyway" writes the file without
// it and what was under it, and says so.
TEST(Session, ASaveAsksBeforeLeavingOutAnItemWithoutATitle) {
    testing::TempHome home;
    QTemporaryDir dir;
    const QString book = dir.filePath("Book.pdf");
    std::string tree;
    for (int i = 1; i <= 40; ++i) {
        tree += "Item " + std::to_string(i) + " @1\n" + (i == 35 ? "  Under 35 @1\n" : "");
    }
    writeFile(book, PdfBuilder().addPages(2).addOutline(tree).build());
    MainWindow window;
    window.resize(900, 700);
    window.show();
    window.activateWindow();
    testing::runTask(window.editor().loadPdfFromPathOrBytes(book));
    const OutlineItemPtr emptied = window.editor().outline()[34];
    window.editor().updateTitle(emptied, QString());
    OutlineListView* list = window.outlinePanel()->list();
    QApplication::processEvents();
    ASSERT_EQ(list->rowFor(emptied), nullptr) << "out of sight, at the top of the list";
    QSignalSpy messages(window.messageBar(), &MessageBar::enqueued);

    const auto answer = [](const QString& button) {
        return [button](QWidget* dialog) {
            return qobject_cast<QuestionDialog*>(dialog) != nullptr && clickButton(dialog, button);
        };
    };
    {
        DialogAnswers answers({answer(QStringLiteral("Go back"))});
        EXPECT_FALSE(testing::runTask(window.editor().savePdf()));
        EXPECT_TRUE(answers.allGiven());
    }
    // Scrolled there over the next frames.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const OutlineRow* shown = list->rowFor(emptied);
            // The window's focus: without a window manager, no window is active after a dialog.
            return shown != nullptr && window.focusWidget() == shown->titleField();
        },
        5000));
    OutlineRow* row = list->rowFor(emptied);
    const QRect place(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
    EXPECT_TRUE(list->viewport()->rect().contains(place));
    EXPECT_EQ(row->titleField()->warning(), "No title: this item and its child will not be saved");

    {
        DialogAnswers answers({answer(QStringLiteral("Save anyway")), [&](QWidget* dialog) {
                                   auto* files = qobject_cast<QFileDialog*>(dialog);
                                   if (files == nullptr) {
                                       return false;
                                   }
                                   files->selectFile(dir.filePath("Saved.pdf"));
                                   QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
                                   return true;
                               }});
        EXPECT_TRUE(testing::runTask(window.editor().savePdf()));
        EXPECT_TRUE(answers.allGiven());
    }
    const LoadedPdf saved = PdfOutlineService::load(bytesOf(dir.filePath("Saved.pdf")));
    ASSERT_EQ(saved.outline.size(), 39U);
    EXPECT_EQ(saved.outline[33]->title, "Item 34");
    EXPECT_EQ(saved.outline[34]->title, "Item 36");
    QStringList said;
    for (const auto& message : messages) {
        said << message.front().toString();
    }
    EXPECT_TRUE(said.contains(
        "Saved Saved.pdf. 1 item had no title and was not saved, with 1 item under it."))
        << said.join("\n").toStdString();
}

} // namespace
} // namespace quirewell
