/*
 * Runs the outline editor against real PDF files in a temporary directory and checks what it
 * leaves on disk and what it tells the user. A typical test writes a PDF, opens it by path, edits
 * it and then reads the recovery draft back from the store instead of trusting the editor's own
 * state. Dialogs are answered by a fake host from queues, so an answer has to be queued before the
 * call that will ask for it. Writes and restores go on in the background, and a test must wait for
 * a signal, a condition or settled work before it looks at the files. Tests of start-up or of a
 * single case build a second editor page with its own host, so that its messages and questions are
 * counted from zero. The last test needs no editor and checks how recent documents are grouped.
 */
#include "editor/loaded_editor.h"
#include "editor/recent_document_group.h"
#include "store/store_test_files.h"

#include "model/saved_values.h"
#include "pdf/pdf_error.h"
#include "pdf/pdf_outline_service.h"
#include "store/json_file.h"
#include "store/outline_draft_store.h"
#include "store/recent_documents_store.h"

#include "support/qt_printers.h"
#include "support/raw_outline_pdf.h"
#include "support/thread_pool_gate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::PdfBuilder;
using testing::runTask;

// Documents on disk, opened by path, with their drafts and recent list in the test's HOME.
class EditorDrafts : public testing::LoadedEditor {
protected:
    // Writing to a name already used replaces that file's contents. Some tests rely on this to put
    // another PDF under a path that already has a draft or is open.
    QString write(const QString& name, const QByteArray& pdf) {
        const QString path = dir.filePath(name);
        testing::writeText(path, pdf);
        return path;
    }
    // Three pages by default, the same count that draft() records, so a draft made there fits this
    // file and is applied without a question.
    QString book(const QString& name, const char* tree = "One @1\nTwo @2") {
        return write(name, PdfBuilder().addPages(3).addOutline(tree).build());
    }
    // For loads that must succeed. The ASSERT leaves only this helper and the calling test goes
    // on, so tests that expect an error or a refusal call the load directly instead.
    void open(const QString& path) {
        runTask(editor.loadPdfFromPathOrBytes(path));
        ASSERT_FALSE(editor.errorMessage().has_value()) << editor.errorMessage()->toStdString();
    }
    // What the editor said in passing, and the details of its notice of files set aside.
    static std::vector<QString> said(const testing::FakeEditorHost& host,
                                     const OutlineEditorPage& page) {
        // A copy, so the details added below never reach the host's own list, which several tests
        // compare as a whole.
        std::vector<QString> all = host.messages;
        for (const QString& detail : page.storeNotice().details()) {
            all.push_back(detail);
        }
        return all;
    }
    // For the fixture's own editor. The static overload serves tests that start a second page with
    // another host.
    std::vector<QString> said() const { return said(host, editor); }
    // Reads the store on disk, not the editor, so an edit still waiting for its delayed write does
    // not show here.
    std::optional<OutlineDraft> draftOf(const QString& path) {
        return runTask(OutlineDraftStore::loadForPath(path));
    }
    // A draft as if left by an earlier session, to be saved or written by the test itself. Its
    // file field is not filled in, so the page count is what a test changes to make the draft look
    // made for another PDF. With replace false the draft differs from the file by that option
    // alone, even when the outlines are equal.
    static OutlineDraft draft(const QString& path, const char* tree, bool replace = true) {
        OutlineDraft d;
        d.savedAt = QDateTime::currentDateTime();
        d.path = path;
        d.pageCount = 3;
        d.replaceExistingOutlines = replace;
        d.outline = testing::parseOutline(tree);
        // As the editor writes it: each item from the file's entry at its place.
        OutlineItem::numberOrigins(d.outline);
        return d;
    }

    // Holds the PDFs only; drafts and the recent list live under the test's HOME. Each test gets a
    // fixture of its own, so names such as a.pdf can be used again from test to test.
    QTemporaryDir dir;
};

// Each edit restarts the delay, so a burst writes one draft, of its last state.
TEST_F(EditorDrafts, ABurstOfEditsWritesOneDraftOfItsLastEdit) {
    const QString path = book("a.pdf");
    open(path);
    // Has to exist before the first edit, as a spy counts only what is emitted after it is made.
    QSignalSpy written(&editor, &OutlineEditorPage::draftWritesEnded);
    QTimer* delay = nullptr;
    // No event loop runs between these edits, so the timer cannot fire inside the loop, however
    // slow the machine is, and the check that no draft exists yet is reliable.
    for (const char* title : {"First", "Second", "Third"}) {
        editor.updateTitle(editor.outline()[0], QString::fromUtf8(title));
        // The timer is reached by its object name among the page's children, so renaming it in the
        // editor breaks this lookup.
        delay = editor.findChild<QTimer*>(QStringLiteral("draftDelay"));
        ASSERT_NE(delay, nullptr);
        EXPECT_TRUE(delay->isActive());
        EXPECT_TRUE(delay->isSingleShot());
        EXPECT_EQ(delay->interval(), 450);
        EXPECT_FALSE(QFile::exists(OutlineDraftStore::fileForPath(path))) << "not before it ends";
    }
    // Runs the event loop, which lets the timer fire, and returns as soon as the signal comes; the
    // ten seconds are only a limit for slow machines.
    ASSERT_TRUE(written.wait(10'000));
    EXPECT_FALSE(delay->isActive()) << "nothing left to write";
    // Gives a second, unwanted write the time to end, without which the count of one below could
    // pass too early.
    testing::settleStartedWork();
    EXPECT_EQ(written.count(), 1) << "one draft for the burst";
    const std::optional<OutlineDraft> draft = draftOf(path);
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(testing::printOutline(draft->outline), canonicalOutline("Third @1\nTwo @2"));
}

// Draft writes of one document never overlap: asked for while one runs, the newest state is
// written after it, and a save that deletes the draft waits for them, so that none brings the
// draft back.
TEST_F(EditorDrafts, DraftWritesLandInOrderAndNoneOutlivesTheSave) {
    const QString path = book("a.pdf");
    open(path);
    QSignalSpy written(&editor, &OutlineEditorPage::draftWritesEnded);
    {
        // Holds the pool's work back until the block ends, so both states are asked for before the
        // first write can finish.
        testing::ThreadPoolGate gate;
        editor.updateTitle(editor.outline()[0], QStringLiteral("Older"));
        // Answering ignore makes confirmExit write the draft without waiting for the edit delay,
        // which gives the test a write it can start at an exact moment.
        host.exitAnswers.push_back(PendingExitAction::ignore);
        auto first = editor.confirmExit(); // writes at once, and waits at the gate
        editor.updateTitle(editor.outline()[0], QStringLiteral("Newer"));
        host.exitAnswers.push_back(PendingExitAction::ignore);
        auto second = editor.confirmExit();
        // Nothing can have ended while the gate is shut. A count above zero here would mean the
        // writes never overlapped and the test proves nothing.
        EXPECT_EQ(written.count(), 0);
    }
    ASSERT_TRUE(written.wait(10'000));
    testing::settleStartedWork();
    // The signal marks the end of a run of writes, not each write: Older and Newer are two states
    // but give one signal.
    EXPECT_EQ(written.count(), 1) << "the second state was written by the same run of writes";
    EXPECT_EQ(testing::printOutline(draftOf(path)->outline), canonicalOutline("Newer @1\nTwo @2"));

    // An edit's write still running when the save deletes the draft.
    editor.updateTitle(editor.outline()[0], QStringLiteral("Saved"));
    // The path the save dialog will return. It differs from a.pdf, so the draft to be deleted is
    // the one filed under the old path.
    host.saveAnswers.push_back(dir.filePath("saved.pdf"));
    {
        // The order matters: the draft write is started first and held, then the save is started
        // behind it. Locals are destroyed in reverse, so both task handles are gone before the
        // gate opens, and the work has to finish without them.
        testing::ThreadPoolGate gate;
        host.exitAnswers.push_back(PendingExitAction::ignore);
        auto writing = editor.confirmExit();
        auto saving = editor.savePdf();
    }
    testing::settleStartedWork();
    // Shows that the save really ended. Without this, a missing draft could also mean that neither
    // task had run.
    EXPECT_EQ(editor.documentPath(), dir.filePath("saved.pdf"));
    // Checked in two ways, since a load that gives no draft does not by itself show that no file
    // is left.
    EXPECT_FALSE(draftOf(path).has_value());
    EXPECT_FALSE(QFile::exists(OutlineDraftStore::fileForPath(path)));
}

// Nothing waits between the edit and the second open, so the draft can only be there because
// opening b wrote it first. The second half follows that draft back: its outline is shown, while
// the baseline stays the file's own.
TEST_F(EditorDrafts, OpeningAnotherDocumentWritesTheDraftFirstAndReopeningAppliesIt) {
    const QString a = book("a.pdf");
    const QString b = book("b.pdf");
    open(a);
    editor.updateTitle(editor.outline()[1], QStringLiteral("Changed"));
    open(b);
    const std::optional<OutlineDraft> saved = draftOf(a);
    ASSERT_TRUE(saved.has_value()) << "written before b was read, though 450 ms had not passed";
    EXPECT_EQ(testing::printOutline(saved->outline), canonicalOutline("One @1\nChanged @2"));
    EXPECT_EQ(editor.documentPath(), b);
    EXPECT_FALSE(editor.hasUnsavedChanges());

    // The host keeps every message since the test began, so the list is emptied to compare the
    // next one exactly.
    host.messages.clear();
    open(a);
    EXPECT_EQ(host.messages, std::vector<QString>{"Loaded draft for a.pdf"});
    EXPECT_EQ(tree_(), canonicalOutline("One @1\nChanged @2"));
    // The baseline is what changes are counted against. If the draft's outline became the
    // baseline, the summary below would find no change at all.
    EXPECT_EQ(testing::printOutline(editor.baselineOutline()), canonicalOutline("One @1\nTwo @2"));
    EXPECT_TRUE(editor.showDraftNotice());
    EXPECT_TRUE(editor.hasUnsavedChanges());
    EXPECT_EQ(editor.draftChanges().summary(), "1 modified");
    // Only the notice goes; the draft and its changes are not touched by dismissing it.
    editor.dismissDraftNotice();
    EXPECT_FALSE(editor.showDraftNotice());
}

// A bookmark whose values hold bytes that are not UTF-8 (a Latin-1 link) no longer stops its
// document's drafts; through the draft and the save, what the user did not change stays as it
// was.
TEST_F(EditorDrafts, EntriesHoldingAnyBytesKeepTheirDraftAndTheirSave) {
    // The doubled backslash leaves \351 in the PDF as an octal escape, which a PDF reader turns
    // into the single byte 0xE9, and that byte alone is not valid UTF-8. The other entries add a
    // blank title with a child below it, and an extra key on the entry that gets edited.
    const QByteArray original = testing::RawOutlinePdf::build({
        {"/Title (Link) /A << /S /URI /URI (http://x/r\\351sum\\351.pdf) >>", {}},
        {"/Title () /Dest [{p2} /Fit]", {{"/Title (Under a blank one) /Dest [{p3} /Fit]", {}}}},
        {"/Title (Edited) /Dest [{p4} /Fit] /SE {se}", {}},
    });
    const QString path = write("latin1.pdf", original);
    open(path);
    // The one change made. The link and the blank entry are never touched, so they have to come
    // through the draft and the save as they were.
    editor.updateTitle(editor.outline()[2], QStringLiteral("Renamed"));
    // Opening another document forces the draft to be written now, which several tests use in
    // place of waiting for the delay.
    open(book("other.pdf"));
    ASSERT_TRUE(draftOf(path).has_value()) << "the draft was written";
    EXPECT_FALSE(editor.errorMessage().has_value());

    open(path);
    EXPECT_EQ(editor.outline()[2]->title, QStringLiteral("Renamed"));
    host.saveAnswers.push_back(dir.filePath("saved.pdf"));
    ASSERT_TRUE(runTask(editor.savePdf()));
    // The expected text is the original's description with one title exchanged, so any other
    // difference in the saved file fails the test. The 8 is the length of (Edited) with its
    // parentheses; if that text were not found, replace would throw.
    std::string expected = testing::RawOutlinePdf::describe(original);
    expected.replace(expected.find("(Edited)"), 8, "(Renamed)");
    EXPECT_EQ(testing::RawOutlinePdf::describe(testing::readText(dir.filePath("saved.pdf"))),
              expected);
}

// A draft that cannot be read is said, when its document is opened or at start, and kept
// aside; the document opens as it is, and the next time nothing is said.
TEST_F(EditorDrafts, ADamagedDraftIsSaidAndKeptAside) {
    const QString path = book("Report.pdf");
    const QString file = OutlineDraftStore::fileForPath(path);
    // The first 70 bytes of a real draft. The object is cut before its closing brace, so it can no
    // longer be parsed as JSON.
    const QByteArray cutShort =
        QByteArray::fromStdString(JsonFile::pretty(draft(path, "A @1").toJson())).left(70);
    // Shared by the opening and the start-up half. Only the beginning and the end of the message
    // are compared, which leaves the parser's reason between the parentheses free to change.
    const auto expectSaid = [&](const std::vector<QString>& messages, const QByteArray& bytes) {
        const auto said = std::find_if(messages.begin(), messages.end(), [&](const QString& m) {
            return m.startsWith("The recovery draft of Report.pdf could not be read (") &&
                   m.endsWith("It is kept as " + file + ".unreadable");
        });
        // The leading :: is needed, since testing alone means quirewell::testing inside this
        // namespace.
        EXPECT_NE(said, messages.end()) << ::testing::PrintToString(messages);
        EXPECT_EQ(testing::readText(file + ".unreadable"), bytes) << "byte for byte";
        // The damaged file has to be moved, not copied. Left in place, it would be reported again
        // at the next opening.
        EXPECT_FALSE(QFile::exists(file));
    };

    // Written before the document is opened, so that opening it is what meets the damage.
    testing::writeText(file, cutShort);
    open(path);
    expectSaid(said(), cutShort);
    EXPECT_EQ(editor.storeNotice().summary(),
              "1 recovery draft could not be read and was set aside.");
    EXPECT_EQ(tree_(), canonicalOutline("One @1\nTwo @2")) << "the file as it is";
    EXPECT_FALSE(editor.hasUnsavedChanges());
    // said() joins the messages and the notice, so both are emptied; either one left over would
    // look like a second report.
    host.messages.clear();
    editor.dismissStoreNotice();
    open(path);
    EXPECT_EQ(said(), std::vector<QString>{"Loaded Report.pdf"}) << "said once";

    // At start, with a draft nested far deeper than outlines are read (one of 100,000 levels
    // overflowed the stack at every start).
    QFile::remove(file + ".unreadable");
    // Put together as text, with a path that points at the real PDF, so nothing but the outline's
    // depth stands in the way of this draft.
    QByteArray deep = "{\"schema\": \"quirewell.outlineDraft\", \"sourcePdf\": {\"path\": \"" +
                      path.toUtf8() + "\"}, \"outline\": ";
    // Each level opens one array and one object and closes both again, so 100,000 levels nest
    // 200,000 containers inside the outer object. The brackets balance: it is the depth that has
    // to be refused, not the syntax.
    deep += QByteArray("[{\"children\": ").repeated(100'000) + "[]" +
            QByteArray("}]").repeated(100'000) + "}";
    testing::writeText(file, deep);
    // A page that has opened nothing yet, with a host that has heard nothing, as at a real start.
    testing::FakeEditorHost startHost;
    OutlineEditorPage started(startHost);
    started.start();
    testing::settleStartedWork();
    expectSaid(said(startHost, started), deep);
    EXPECT_FALSE(started.errorMessage().has_value());
    // A draft that cannot be read does not lead to its document being opened at start; that
    // happens only when the user opens it.
    EXPECT_FALSE(started.documentPath().has_value());
}

// A file where a document's draft is written that this version did not write as a draft (one of
// another version, one cut short, something else) is never written over nor deleted: the first
// draft write sets it aside, byte for byte, and says where.
TEST_F(EditorDrafts, AFileOfAnotherVersionOrKindIsSetAsideBeforeTheDraftIsWritten) {
    const QString path = book("Report.pdf");
    const QString file = OutlineDraftStore::fileForPath(path);
    // Well-formed and with the right schema name; only the version, 2, sets it apart. It must
    // therefore be told from a damaged file, with a suffix and a message of its own.
    const QByteArray newer = R"({"schema": "quirewell.outlineDraft", "schemaVersion": 2, )"
                             R"("sourcePdf": {"path": ")" +
                             path.toUtf8() + R"("}, "outline": [{"title": "Theirs"}]})";
    const QByteArray cutShort =
        QByteArray::fromStdString(JsonFile::pretty(draft(path, "A @1").toJson())).left(60);
    // One row for each kind of file found in the draft's place: what it holds, when it appears,
    // the suffix it is moved to and how the message begins.
    const struct {
        const char* name;
        QByteArray bytes;
        bool beforeOpening; // else it appears while the document is open
        const char* suffix;
        const char* said;
    } cases[] = {
        {"another version", newer, true, ".other-version",
         "The recovery draft of Report.pdf was written by another version of Quirewell. It is "
         "kept as "},
        {"not a draft", "[1, 2, 3]", true, ".unreadable",
         "The recovery draft of Report.pdf could not be read (it is not a recovery draft). It is "
         "kept as "},
        {"cut short", cutShort, false, ".unreadable",
         "The recovery draft of Report.pdf could not be read ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the draft and the set-aside copies of the round before, so the name with the
        // suffix is free and a copy found later was made in this round.
        QDir(OutlineDraftStore::draftsDirectory()).removeRecursively();
        host.messages.clear();
        if (c.beforeOpening) {
            testing::writeText(file, c.bytes);
        }
        // In the third case this open finds no draft at all, and the draft write further down is
        // the first to meet the foreign file.
        open(path);
        if (!c.beforeOpening) {
            testing::writeText(file, c.bytes);
        }
        // Needed to give the editor something to write. Without an edit, no draft write would come
        // to displace the file.
        editor.updateTitle(editor.outline()[0], QStringLiteral("Mine"));
        open(book("other.pdf")); // writes the draft first
        EXPECT_EQ(testing::readText(file + c.suffix), c.bytes) << "byte for byte";
        const QString saying = QString::fromUtf8(c.said);
        const std::vector<QString> all = said();
        // Exactly one, so a message that is missing and one that is repeated both fail.
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                [&](const QString& m) {
                                    return m.startsWith(saying) && m.endsWith(file + c.suffix);
                                }),
                  1)
            << ::testing::PrintToString(all);
        // Needed for the next round: the message of the second case, "could not be read (it is not
        // a recovery draft)", also begins and ends as the third case expects. Left in the notice,
        // it would be counted there and give 2 in place of 1.
        editor.dismissStoreNotice();
        // The draft written is this version's, and a save removes it alone.
        open(path);
        EXPECT_EQ(tree_(), canonicalOutline("Mine @1\nTwo @2"));
        // Saving under another name leaves Report.pdf as it was, so the next round starts again
        // from One and Two.
        host.saveAnswers.push_back(dir.filePath("saved.pdf"));
        ASSERT_TRUE(runTask(editor.savePdf()));
        EXPECT_FALSE(draftOf(path).has_value());
        // The save deletes the working draft by its own path, and the copy with the suffix is not
        // that file.
        EXPECT_EQ(testing::readText(file + c.suffix), c.bytes) << "still there after the save";
    }
}

// A draft made for another file at the same path (another page count, size or time) is
// applied only when the user chooses it; else the file opens as it is and the draft is kept
// aside, or, without an answer, nothing is opened. The start-up restore asks the same.
TEST_F(EditorDrafts, ADraftForAnotherFileIsAppliedOnlyWhenChosen) {
    const QString path = book("Report.pdf");
    const QString file = OutlineDraftStore::fileForPath(path);
    // Its page, 50, lies beyond the three pages of the file, so an applied draft cannot be taken
    // for the file's own outline.
    OutlineDraft made = draft(path, "Drafted @50");
    // The mismatch that brings up the question: 99 pages recorded, 3 in the file. Both numbers
    // appear in the text expected below.
    made.pageCount = 99;
    const std::string question = "The recovery draft of Report.pdf may not belong to the file "
                                 "there now: it was made for a PDF of 99 pages, and the file has "
                                 "3. Open the file as it is and keep the draft aside, or apply "
                                 "the draft anyway?";
    // No answer (Escape, the window's close button) opens nothing and leaves the draft.
    const struct {
        std::optional<QString> answer;
        const char* outline; // none: nothing opened
    } cases[] = {
        {QStringLiteral("Open the file as it is"), "One @1\nTwo @2"},
        {std::nullopt, nullptr},
        {QStringLiteral("Apply the draft"), "Drafted @50"},
    };
    // Each answer is tried by opening the document and by the start-up restore, six runs in all,
    // with the same result expected from both ways.
    for (const auto& c : cases) {
        for (const bool atStart : {false, true}) {
            QDir(OutlineDraftStore::draftsDirectory()).removeRecursively();
            // Saved anew in each run, because the run before may have moved the draft aside.
            runTask(OutlineDraftStore::save(made));
            testing::FakeEditorHost asked;
            OutlineEditorPage opening(asked);
            // Queued before the page starts, since the question comes up during the load itself.
            asked.questionAnswers.push_back(c.answer);
            if (atStart) {
                opening.start();
                // The test has no task to wait for after start(), so the restore is given time to
                // end this way.
                testing::settleStartedWork();
            } else {
                runTask(opening.loadPdfFromPathOrBytes(path));
            }
            ASSERT_EQ(asked.questions.size(), 1U) << atStart;
            EXPECT_EQ(asked.questions[0].text.toStdString(), question);
            if (c.outline == nullptr) {
                // Without an answer the load is given up whole: no document, no loading state left
                // on, and the draft still in its place.
                EXPECT_FALSE(opening.documentPath().has_value()) << atStart;
                EXPECT_FALSE(opening.isLoading());
                EXPECT_TRUE(QFile::exists(file)) << "the draft stays where it was";
                // Asked again the next time.
                asked.questionAnswers.push_back(QStringLiteral("Apply the draft"));
                runTask(opening.loadPdfFromPathOrBytes(path));
                // One question from the first attempt and one from this, which shows that closing
                // the dialog was not remembered as a choice.
                EXPECT_EQ(asked.questions.size(), 2U);
                EXPECT_EQ(testing::printOutline(opening.outline()),
                          canonicalOutline("Drafted @50"));
                // The checks below suit only runs whose first load opened the document.
                continue;
            }
            EXPECT_EQ(opening.documentPath(), path);
            EXPECT_EQ(testing::printOutline(opening.outline()), canonicalOutline(c.outline));
            const bool applied = c.answer == QStringLiteral("Apply the draft");
            // An applied draft stays under its usual name as the working draft; a refused one is
            // found only under the set-aside name. In no case are both there.
            EXPECT_EQ(QFile::exists(file), applied) << "kept aside unless applied";
            EXPECT_EQ(QFile::exists(file + ".set-aside"), !applied);
            if (!applied) {
                EXPECT_NE(
                    std::find(asked.messages.begin(), asked.messages.end(),
                              "The recovery draft of Report.pdf is kept as " + file + ".set-aside"),
                    asked.messages.end());
            }
        }
    }
    // A draft for this very file is applied without a question, its size and time recorded.
    QDir(OutlineDraftStore::draftsDirectory()).removeRecursively();
    open(path);
    editor.updateTitle(editor.outline()[0], QStringLiteral("Mine"));
    open(book("other.pdf"));
    // The editor records the PDF's size with the draft it writes, unlike the drafts built by
    // draft(). A later open can then recognise the same file.
    ASSERT_TRUE(draftOf(path)->file.has_value());
    EXPECT_EQ(draftOf(path)->file->size, QFileInfo(path).size());
    open(path);
    // The loop above used hosts of its own, so this list covers every open made with the fixture's
    // editor, and none of them asked.
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(tree_(), canonicalOutline("Mine @1\nTwo @2"));
}

// A draft applied to another file at its path keeps nothing that leads somewhere in the file
// it was made for: each item is saved on the page its row shows, never through a name the new
// file defines otherwise, and a page the new file does not have is asked about before saving.
TEST_F(EditorDrafts, ADraftAppliedToAnotherFileIsSavedOnThePagesItsRowsShow) {
    using testing::Bookmark;
    using testing::Target;
    // Page numbers given to Target count from zero, while the printed trees count from one: 1, 4
    // and 8 in the first file become @2, @5 and @9.
    const auto withNames = [](int pages, std::vector<Bookmark> outline) {
        return PdfBuilder().addPages(pages).addOutline(outline).build();
    };
    // "sec" is page 2 here, and page 3 in the file that takes its place.
    const QString path = write(
        "manual.pdf", withNames(9, {{"Intro", Target::named("sec", 1, Target::Where::dests), {}},
                                    {"Body", Target::dest(4), {}},
                                    {"End", Target::goTo(8), {}}}));
    // This draft is made by the editor itself, from a named destination, a direct one and a go-to
    // action, so that each kind of target has to lose its tie to the old file.
    open(path);
    editor.updateTitle(editor.outline()[1], QStringLiteral("Main"));
    open(book("other.pdf"));
    ASSERT_TRUE(draftOf(path).has_value());
    // The replacement has three pages, not nine, which raises the question at the next open. Its
    // sec leads to another page, so a name kept by mistake would show in the result.
    write("manual.pdf", withNames(3, {{"Own", Target::named("sec", 2, Target::Where::dests), {}}}));

    host.questionAnswers.push_back(QStringLiteral("Apply the draft"));
    open(path);
    // The rows keep the pages they had in the old file, even 5 and 9, which this file does not
    // have. Pages are brought into range only when saving.
    EXPECT_EQ(tree_(), canonicalOutline("Intro @2\nMain @5\nEnd @9"));
    EXPECT_NE(std::find(host.messages.begin(), host.messages.end(),
                        "3 items of the draft led to places in the file it was made for: they "
                        "will be saved on the pages their rows show"),
              host.messages.end());
    // Told for a file of three pages: the row still says 9, and the text says where the item will
    // really go.
    EXPECT_EQ(SavedValues::pageText(*editor.outline()[2], 3), "Page 9 is past the end: saved as 3");

    // Answers the question at saving. The answer queued before it was used up when the draft was
    // applied.
    host.questionAnswers.push_back(QStringLiteral("Save anyway"));
    host.saveAnswers.push_back(dir.filePath("saved.pdf"));
    ASSERT_TRUE(runTask(editor.savePdf()));
    // The first question came with the draft, the second with the save, so index 1 below is the
    // one about pages.
    ASSERT_EQ(host.questions.size(), 2U);
    EXPECT_EQ(host.questions[1].title.toStdString(), "Some items will not be saved as shown");
    const std::string saved =
        testing::describeOutline(testing::readText(dir.filePath("saved.pdf")));
    // Page 2 is what the row showed. Had the item been saved through sec, it would lead to page 3
    // in the new file.
    EXPECT_NE(saved.find("Intro -> p2"), std::string::npos) << saved;
    // Main was on page 5 and End on page 9; both are past the end and go to the last page, 3.
    EXPECT_NE(saved.find("Main -> p3"), std::string::npos) << saved;
    EXPECT_NE(saved.find("End -> p3"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("sec"), std::string::npos) << "no name of the other file: " << saved;
}

// The drafts set aside are listed with their document, date and reason; the one chosen
// replaces the open document's outline as one undo step and is then its working draft. One that
// cannot be read is listed, and cannot be applied.
TEST_F(EditorDrafts, ADraftSetAsideCanBeAppliedAgain) {
    // The list is filled in two ways: one draft is set aside by the editor after the user's
    // answer, the other is put in place by hand as an unreadable file.
    const QString path = book("Report.pdf");
    const QString file = OutlineDraftStore::fileForPath(path);
    OutlineDraft made = draft(path, "Drafted @2\n  Below @3");
    // Does not match the three pages of Report.pdf, so opening it asks, and the answer queued
    // below sends the draft aside.
    made.pageCount = 99;
    // A fixed time, so the date in the list can be compared exactly with the one stored.
    made.savedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
    runTask(OutlineDraftStore::save(made));
    host.questionAnswers.push_back(QStringLiteral("Open the file as it is"));
    open(path);
    ASSERT_TRUE(QFile::exists(file + ".set-aside"));
    // The contents hold no path, so the name Cut.pdf in the list has to come from the name of the
    // file.
    testing::writeText(OutlineDraftStore::fileForPath(dir.filePath("Cut.pdf")) + ".unreadable",
                       "{ cut");

    // The fake host picks from the list by document name.
    host.setAsideAnswers.push_back(QStringLiteral("Report.pdf"));
    runTask(editor.openSetAsideDrafts());
    ASSERT_EQ(host.setAsideLists.size(), 1U);
    const std::vector<SetAsideDraft>& listed = host.setAsideLists.front();
    ASSERT_EQ(listed.size(), 2U);
    // Looked up by name, so the test does not depend on the order of the list.
    const auto report = std::find_if(listed.begin(), listed.end(), [](const SetAsideDraft& d) {
        return d.documentName == "Report.pdf";
    });
    ASSERT_NE(report, listed.end());
    EXPECT_EQ(report->reason, "kept aside by your choice");
    EXPECT_EQ(report->savedAt, made.savedAt);
    EXPECT_EQ(report->file, file + ".set-aside");
    const auto cut = std::find_if(listed.begin(), listed.end(), [](const SetAsideDraft& d) {
        return d.documentName == "Cut.pdf";
    });
    ASSERT_NE(cut, listed.end());
    EXPECT_EQ(cut->reason, "could not be read");
    // With no draft in the entry there is nothing to apply, which is why choosing it further down
    // has to end in an error.
    EXPECT_FALSE(cut->draft.has_value());

    EXPECT_EQ(tree_(), canonicalOutline("Drafted @2\n  Below @3"));
    EXPECT_TRUE(editor.hasUnsavedChanges());
    // One call has to bring back both items of the file. If the draft were applied as several
    // edits, a single undo would leave a mixture.
    editor.undo();
    EXPECT_EQ(tree_(), canonicalOutline("One @1\nTwo @2")) << "one undo step";
    // Puts the applied outline back, so that it is what the draft written by the next open holds.
    editor.redo();
    open(book("other.pdf")); // writes the draft first
    ASSERT_TRUE(draftOf(path).has_value());
    EXPECT_EQ(testing::printOutline(draftOf(path)->outline),
              canonicalOutline("Drafted @2\n  Below @3"))
        << "the working draft";
    // Applying reads the set-aside copy without using it up, so it can be chosen again.
    EXPECT_TRUE(QFile::exists(file + ".set-aside")) << "the copy set aside stays";

    // One that cannot be read is not applied.
    host.setAsideAnswers.push_back(QStringLiteral("Cut.pdf"));
    runTask(editor.openSetAsideDrafts());
    // The refusal is shown as an error that names the document and repeats the reason given in the
    // list.
    ASSERT_TRUE(editor.errorMessage().has_value());
    EXPECT_EQ(editor.errorMessage()->toStdString(),
              "The draft of Cut.pdf cannot be applied: it could not be read");
}

// A recent list of another version is said once and left as it is: the program works on
// without one.
TEST_F(EditorDrafts, ARecentListOfAnotherVersionIsLeftAsItIs) {
    // Readable JSON with an empty list; the version number alone makes it foreign, so it is
    // neither damaged nor to be replaced.
    const QByteArray newer =
        R"({"schema": "quirewell.recentDocuments", "schemaVersion": 2, "documents": []})";
    testing::writeText(RecentDocumentsStore::file(), newer);
    editor.start();
    testing::settleStartedWork();
    // Two opens, each of which would normally record a document. Neither may write to the foreign
    // list, nor repeat the message.
    open(book("a.pdf"));
    open(book("b.pdf"));
    EXPECT_FALSE(editor.errorMessage().has_value());
    EXPECT_TRUE(editor.recentDocuments().empty());
    const std::vector<QString> all = said();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const QString& m) {
                                return m.startsWith("Recent documents are not recorded: ") &&
                                       m.contains("written by another version of Quirewell");
                            }),
              1);
    // Compared as bytes, so even a rewrite with the same meaning would fail.
    EXPECT_EQ(testing::readText(RecentDocumentsStore::file()), newer);
}

// While a save runs, another save or a load is refused with a word; the one running ends as
// it would have.
TEST_F(EditorDrafts, ASaveOrLoadIsRefusedWhileASaveRuns) {
    const QString path = book("a.pdf");
    const QString other = book("b.pdf");
    open(path);
    editor.updateTitle(editor.outline()[0], QStringLiteral("Saved"));
    host.saveAnswers.push_back(dir.filePath("saved.pdf"));
    {
        // Keeps the save from finishing, so the calls below surely meet it while it runs.
        testing::ThreadPoolGate gate;
        auto saving = editor.savePdf();
        // The flag is set before savePdf returns, with the write still held; a flag set only later
        // would let a second save slip in.
        ASSERT_TRUE(editor.isSaving());
        // Can return although the gate is shut, because a refusal needs nothing from the pool. A
        // second save that really started would wait here.
        EXPECT_FALSE(runTask(editor.savePdf()));
        runTask(editor.loadPdfFromPathOrBytes(other));
        EXPECT_EQ(host.saveRequests.size(), 1U) << "no second dialog";
        // One for the refused save and one for the refused load.
        EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(),
                             "Wait until the PDF being saved is written"),
                  2);
    }
    testing::settleStartedWork();
    EXPECT_EQ(editor.documentPath(), dir.filePath("saved.pdf"));
    EXPECT_EQ(tree_(), canonicalOutline("Saved @1\nTwo @2"));
    EXPECT_FALSE(editor.isSaving());
}

// The items of a document closed are freed: nothing of the editor keeps them alive.
TEST_F(EditorDrafts, TheItemsOfADocumentClosedAreFreed) {
    open(book("a.pdf"));
    // A weak pointer, so the test does not keep the item alive itself. For the same reason no
    // shared pointer to it is stored in a local below.
    std::weak_ptr<OutlineItem> first = editor.outline()[0];
    // The row key, the selection and the edit are three places in the editor that could go on
    // holding the item after its document is closed.
    editor.rowKeyFor(editor.outline()[0]);
    editor.selectOutlineItem(editor.outline()[0]);
    editor.updateTitle(editor.outline()[0], QStringLiteral("Edited"));
    open(book("b.pdf"));
    EXPECT_TRUE(first.expired());
}

// A recent document that is gone is said, and so is a list that could not be updated.
TEST_F(EditorDrafts, ARecentListThatCannotBeWrittenIsSaid) {
    const QString gone = book("gone.pdf");
    open(gone);
    // Copied, as the entry it comes from is about to be dropped from the list.
    const RecentDocument missing = editor.recentDocuments().front();
    QFile::remove(gone);
    // With at most 16 bytes to a file, the shortened list cannot be written. The limit holds to
    // the end of the test.
    testing::FileSizeLimit limit(16);
    runTask(editor.handleFileMenuSelection(missing));
    // Both failures come in one error, the missing file first and the list in parentheses, so
    // neither hides the other.
    ASSERT_TRUE(editor.errorMessage().has_value());
    EXPECT_TRUE(editor.errorMessage()->startsWith("Recent PDF no longer exists: " + gone +
                                                  " (could not update recent documents: "))
        << editor.errorMessage()->toStdString();
}

// A draft that would load as clean (the file's outline, and the option to replace it) holds
// nothing the file does not: it is removed, when its document is opened and at start, and the
// document opens as it is. One that keeps the old outline, or types printed page numbers, is a
// change, and is applied.
TEST_F(EditorDrafts, ADraftEqualToTheFileIsRemovedUnlessItKeepsTheOldOutline) {
    // The owner of an unrelated draft, there to show that removing one document's draft leaves the
    // others alone.
    const QString other = book("other.pdf");
    struct Case {
        bool replace;
        bool typePrinted;
        const char* opened;  // the message when its document is opened
        const char* started; // the message at start
    };
    // Only the first row has both options as an unchanged file has them. The message tells the two
    // outcomes apart: a removed draft gives the plain "Loaded", an applied one speaks of a draft.
    const Case cases[] = {
        {true, false, "Loaded same.pdf", "Loaded same.pdf"},
        {false, false, "Loaded draft for same.pdf", "Recovered draft outline"},
        {true, true, "Loaded draft for same.pdf", "Recovered draft outline"},
    };
    for (const Case& c : cases) {
        // For the three rows this gives false, true and true: keeping the old outline or typing
        // page numbers is enough on its own.
        const bool applied = !c.replace || c.typePrinted;
        for (const bool atStart : {false, true}) {
            // The two flags are printed as digits, so "10 at start" is the first row run through
            // the start-up restore.
            SCOPED_TRACE(std::to_string(c.replace) + std::to_string(c.typePrinted) +
                         (atStart ? " at start" : " opened"));
            QDir(OutlineDraftStore::draftsDirectory()).removeRecursively();
            const QString path = book("same.pdf");
            OutlineDraft older = draft(other, "Other @1");
            // A minute older, so the start-up restore, which takes the newest draft, picks the one
            // for same.pdf.
            older.savedAt = QDateTime::currentDateTime().addSecs(-60);
            runTask(OutlineDraftStore::save(older));
            OutlineDraft mine = draft(path, "One @1\nTwo @2", c.replace);
            mine.typePrintedPageNumbers = c.typePrinted;
            runTask(OutlineDraftStore::save(mine));
            testing::FakeEditorHost fresh;
            OutlineEditorPage opening(fresh);
            if (atStart) {
                opening.start();
                // Waits for the message first, which comes once the restore has a result, and then
                // lets the remaining work end, so that the removal of a draft is finished before
                // the disk is checked.
                ASSERT_TRUE(QTest::qWaitFor([&] { return !fresh.messages.empty(); }, 5000));
                testing::settleStartedWork();
            } else {
                runTask(opening.loadPdfFromPathOrBytes(path));
            }
            EXPECT_EQ(opening.documentPath(), path);
            // The whole list is compared, so a draft that is removed must not be mentioned in a
            // second message.
            EXPECT_EQ(fresh.messages, std::vector<QString>{atStart ? c.started : c.opened});
            EXPECT_FALSE(opening.errorMessage().has_value());
            EXPECT_EQ(testing::printOutline(opening.outline()), canonicalOutline("One @1\nTwo @2"));
            // These follow from the same question, whether the draft was applied: unsaved state,
            // notice and draft on disk have to agree.
            EXPECT_EQ(opening.hasUnsavedChanges(), applied);
            EXPECT_EQ(opening.showDraftNotice(), applied);
            EXPECT_EQ(opening.replaceExistingOutlines(), c.replace);
            EXPECT_EQ(opening.typePrintedPageNumbers(), c.typePrinted);
            EXPECT_EQ(draftOf(path).has_value(), applied);
            EXPECT_EQ(QFile::exists(OutlineDraftStore::fileForPath(path)), applied);
            EXPECT_TRUE(draftOf(other).has_value()) << "another document's draft stays";
        }
    }
}

// The ways back to the file as it is saved: each asks first, and going back leaves no draft, not
// even one whose write was still to come; a refusal changes nothing.
TEST_F(EditorDrafts, DiscardingTheDraftOrRevertingGoesBackToTheFile) {
    const QString other = book("other.pdf");
    struct Case {
        bool discard; // the notice's "Discard draft", else "Revert to saved"
        std::optional<QString> answer;
        const char* message; // nullptr: refused
    };
    // Both ways are tried with consent, with Cancel and with the dialog closed. The last two must
    // come to the same thing.
    const Case cases[] = {
        {true, QStringLiteral("Discard draft"), "Discarded the draft of a.pdf"},
        {true, QStringLiteral("Cancel"), nullptr},
        {true, std::nullopt, nullptr},
        {false, QStringLiteral("Revert"), "Reverted to the saved a.pdf"},
        {false, QStringLiteral("Cancel"), nullptr},
        {false, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.discard) + " " + c.answer.value_or("closed").toStdString());
        QDir(OutlineDraftStore::draftsDirectory()).removeRecursively();
        const QString path = book("a.pdf");
        runTask(OutlineDraftStore::save(draft(other, "Other @1")));
        // Against One and Two this draft has one edited item and one new item, so there is
        // something to lose before the test makes its own edit.
        runTask(OutlineDraftStore::save(draft(path, "One @1\nEdited @2\nNew @3")));
        testing::FakeEditorHost asked;
        OutlineEditorPage opened(asked);
        runTask(opened.loadPdfFromPathOrBytes(path));
        ASSERT_TRUE(opened.showDraftNotice());
        ASSERT_TRUE(opened.canRevert());
        // Starts the delay timer again. Going back has to stop it, or the discarded edits would be
        // written as a draft moments later.
        opened.updateTitle(opened.outline()[0], QStringLiteral("Also edited"));
        auto* delay = opened.findChild<QTimer*>(QStringLiteral("draftDelay"));
        ASSERT_TRUE(delay != nullptr && delay->isActive());
        // Drops the message about the loaded draft, so the final comparison holds only what going
        // back said.
        asked.messages.clear();
        asked.questionAnswers.push_back(c.answer);
        // The discard is called directly and the revert through the file menu, so the menu's route
        // is covered as well.
        runTask(c.discard ? opened.discardDraft()
                          : opened.handleFileMenuSelection(FileMenuAction::revert));
        testing::settleStartedWork();

        ASSERT_EQ(asked.questions.size(), 1U);
        EXPECT_EQ(asked.questions[0].answers,
                  (QStringList{c.discard ? "Discard draft" : "Revert", "Cancel"}));
        // An index into the answers above: 1 is Cancel.
        EXPECT_EQ(asked.questions[0].safeAnswer, 1) << "Return keeps the edits";
        EXPECT_TRUE(asked.questions[0].text.contains("a.pdf"));
        const bool back = c.message != nullptr;
        EXPECT_EQ(
            testing::printOutline(opened.outline()),
            canonicalOutline(back ? "One @1\nTwo @2" : "\"Also edited\" @1\nEdited @2\nNew @3"));
        EXPECT_EQ(opened.hasUnsavedChanges(), !back);
        EXPECT_EQ(opened.showDraftNotice(), !back);
        // Refused, the count is 3: the first title edited here, the second edited in the draft,
        // and the item New that was added.
        EXPECT_EQ(opened.draftChanges().total(), back ? 0 : 3);
        EXPECT_EQ(delay->isActive(), !back) << "the draft write still to come";
        // When refused, the draft saved at the start of the round is still there; the further edit
        // is waiting on the timer.
        EXPECT_EQ(draftOf(path).has_value(), !back);
        EXPECT_TRUE(draftOf(other).has_value()) << "another document's draft stays";
        // A refusal is silent: no message and no error.
        EXPECT_EQ(asked.messages, back ? std::vector<QString>{c.message} : std::vector<QString>{});
        EXPECT_FALSE(opened.errorMessage().has_value());
        EXPECT_FALSE(opened.isLoading());
    }
}

// Without changes, "Revert to saved" reads the file again at once: what another program wrote
// there since is shown. A document not read from a file has none to go back to.
TEST_F(EditorDrafts, RevertingWithoutChangesReadsTheFileAgainWithoutAsking) {
    // Loaded from bytes, so the editor has no path to read again.
    load("Bytes @1");
    EXPECT_FALSE(editor.canRevert());
    // Choosing the action anyway must do no harm, even though canRevert says no.
    runTask(editor.handleFileMenuSelection(FileMenuAction::revert));
    EXPECT_EQ(tree_(), canonicalOutline("Bytes @1"));

    const QString path = book("a.pdf");
    open(path);
    // Stands for another program writing to the open file: another outline and five pages in place
    // of three.
    write("a.pdf", PdfBuilder().addPages(5).addOutline("Rewritten @5").build());
    host.messages.clear();
    runTask(editor.handleFileMenuSelection(FileMenuAction::revert));
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(tree_(), canonicalOutline("Rewritten @5"));
    // The page count has to be read again too, or the new item on page 5 would seem to lie past
    // the end.
    EXPECT_EQ(editor.pageCount(), 5);
    EXPECT_EQ(host.messages, std::vector<QString>{"Reverted to the saved a.pdf"});
}

// A file that cannot be read again leaves everything as it was, the draft on disk too.
TEST_F(EditorDrafts, AWayBackThatCannotReadTheFileChangesNothing) {
    for (const bool discard : {true, false}) {
        // Written again in each round, because the round before deleted it.
        const QString path = book("a.pdf");
        runTask(OutlineDraftStore::save(draft(path, "Drafted @1")));
        testing::FakeEditorHost asked;
        OutlineEditorPage opened(asked);
        runTask(opened.loadPdfFromPathOrBytes(path));
        // Deleted while the document is open with its draft, so that the question can still be
        // answered but the read after it fails.
        QFile::remove(path);
        asked.questionAnswers.push_back(discard ? "Discard draft" : "Revert");
        runTask(discard ? opened.discardDraft() : opened.revertToSaved());
        ASSERT_TRUE(opened.errorMessage().has_value());
        EXPECT_TRUE(opened.errorMessage()->startsWith(discard ? "Could not discard draft: "
                                                              : "Could not revert: "))
            << opened.errorMessage()->toStdString();
        // The file must be read before anything is given up. Dropping the draft first would lose
        // these edits with nothing to put in their place.
        EXPECT_EQ(testing::printOutline(opened.outline()), canonicalOutline("Drafted @1"));
        EXPECT_TRUE(opened.hasUnsavedChanges());
        EXPECT_TRUE(opened.showDraftNotice());
        EXPECT_TRUE(draftOf(path).has_value());
        EXPECT_FALSE(opened.isLoading());
    }
}

// Drafts written before items kept where they came from: the changes are found by position,
// as they were then, and the next draft keeps origins.
TEST_F(EditorDrafts, ADraftWithoutOriginsIsPairedByPosition) {
    const QString path = book("a.pdf", "One @1\nTwo @2\nThree @3");
    // Starts from a current draft and takes the origin from each item, which gives the older form
    // without keeping a sample file. The outline is flat, so the top level is all there is to
    // strip.
    Json old = draft(path, "Two @2\nThree @3").toJson();
    for (Json& item : old["outline"]) {
        item.erase("origin");
    }
    // Written as text and not through the store, so that the file holds exactly this stripped
    // form.
    testing::writeText(OutlineDraftStore::fileForPath(path),
                       QByteArray::fromStdString(JsonFile::pretty(old)));
    open(path);
    // Paired by position, Two is compared with One and Three with Two, which makes two changes,
    // and the file's third entry has no partner. Pairing by title would give one removal and
    // nothing modified.
    EXPECT_EQ(editor.draftChanges().summary(), "2 modified, 1 removed");
    editor.updateTitle(editor.outline()[0], QStringLiteral("One"));
    // Waits for the new title and not merely for a draft, since the old one is there already and
    // would end the wait at once.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto written = draftOf(path);
            return written && written->outline[0]->title == "One";
        },
        3000));
    // Counted from zero: the second item now points to the file's second entry, as the pairing by
    // position found.
    EXPECT_EQ(draftOf(path)->outline[1]->origin, 1);
}

// Typing the old title back differs from an undo: the comparison with the file finds nothing, but
// the document still counts as edited, and so quitting still asks.
TEST_F(EditorDrafts, RevertingByHandHidesTheMarkersButStaysUnsaved) {
    open(book("a.pdf"));
    editor.updateTitle(editor.outline()[0], QStringLiteral("Other"));
    editor.toggleShowChanges();
    ASSERT_TRUE(editor.showChanges());
    EXPECT_EQ(editor.draftChanges().total(), 1);
    editor.updateTitle(editor.outline()[0], QStringLiteral("One"));
    EXPECT_EQ(editor.draftChanges().total(), 0);
    // With no change left to mark, the markers switch themselves off.
    EXPECT_FALSE(editor.showChanges());
    EXPECT_TRUE(editor.hasUnsavedChanges());
    // Cancel makes confirmExit return false, which keeps the program open.
    host.exitAnswers.push_back(PendingExitAction::cancel);
    EXPECT_FALSE(runTask(editor.confirmExit()));
    EXPECT_EQ(host.exitQuestions, 1);
}

// Moving an item is an edit like any other: it must update the comparison and start the delayed
// write.
TEST_F(EditorDrafts, MovesKeepTheChangesUpToDateAndWriteADraft) {
    const QString path = book("a.pdf");
    open(path);
    editor.moveDraggedItem({editor.outline()[0]}, editor.outline()[1], OutlineDropPlacement::after);
    // Both items now stand at another place, but only the one that was dragged counts as moved.
    EXPECT_EQ(editor.draftChanges().summary(), "1 moved");
    ASSERT_TRUE(QTest::qWaitFor([&] { return draftOf(path).has_value(); }, 3000));
    EXPECT_EQ(testing::printOutline(draftOf(path)->outline), canonicalOutline("Two @2\nOne @1"));
}

TEST_F(EditorDrafts, AFailedDraftWriteIsReported) {
    open(book("a.pdf"));
    // Makes the draft too large for the limit below: 4096 bytes for 300 items leave fewer than 14
    // bytes for each, too few for its JSON.
    for (int i = 0; i < 300; ++i) {
        editor.addChild(editor.outline(), 0);
    }
    {
        // Set before the event loop runs, so the delayed write cannot finish ahead of it, and
        // lifted again at the end of the block.
        testing::FileSizeLimit limit(4096);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.errorMessage().has_value(); }, 3000));
    }
    EXPECT_TRUE(editor.errorMessage()->startsWith("Could not save draft: "))
        << editor.errorMessage()->toStdString();
    // A failed write costs the user no edits; only the copy on disk is missing.
    EXPECT_EQ(editor.outline()[0]->children.size(), 300U) << "editing goes on";
}

TEST_F(EditorDrafts, QuittingWithIgnoreWritesTheLastEditsFirst) {
    const QString path = book("a.pdf");
    open(path);
    editor.updateTitle(editor.outline()[0], QStringLiteral("Last"));
    host.exitAnswers.push_back(PendingExitAction::ignore);
    // True lets the program quit. The draft has to be on disk by the time this returns, as nothing
    // would be left running to write it.
    EXPECT_TRUE(runTask(editor.confirmExit()));
    const std::optional<OutlineDraft> draft = draftOf(path);
    ASSERT_TRUE(draft.has_value()) << "written at once, not 450 ms later";
    EXPECT_EQ(testing::printOutline(draft->outline), canonicalOutline("Last @1\nTwo @2"));
}

TEST_F(EditorDrafts, EditsWhoseDraftCannotBeWrittenKeepTheDocumentOpen) {
    // Both PDFs are written before the limit is set, as they would otherwise be subject to it too.
    const QString path = book("a.pdf");
    const QString other = book("b.pdf");
    open(path);
    for (int i = 0; i < 300; ++i) {
        editor.addChild(editor.outline(), 0);
    }
    // Stays in force to the end, so the write fails for quitting and again for opening another
    // document.
    testing::FileSizeLimit limit(4096);
    host.exitAnswers.push_back(PendingExitAction::ignore);
    EXPECT_FALSE(runTask(editor.confirmExit())) << "quitting would lose them";
    ASSERT_TRUE(editor.errorMessage().has_value());
    EXPECT_TRUE(editor.errorMessage()->startsWith("Could not save draft: "));

    // Clears the first error, so the one checked below must come from the second attempt.
    editor.dismissError();
    // Called directly, because open() asserts that no error is shown and here one is expected.
    runTask(editor.loadPdfFromPathOrBytes(other));
    EXPECT_EQ(editor.documentPath(), path) << "opening another would lose them";
    ASSERT_TRUE(editor.errorMessage().has_value());
    EXPECT_TRUE(editor.errorMessage()->startsWith("Could not save draft: "));
    EXPECT_EQ(editor.outline()[0]->children.size(), 300U);
    EXPECT_TRUE(editor.hasUnsavedChanges());
}

// After a save under a new name the edits are in the new file: nothing counts as changed, and the
// draft filed under the old path is gone.
TEST_F(EditorDrafts, SavingResetsTheChangesAndRecordsTheNewFile) {
    const QString path = book("a.pdf");
    open(path);
    editor.updateTitle(editor.outline()[0], QStringLiteral("Other"));
    host.saveAnswers.push_back(dir.filePath("a-outlined.pdf"));
    ASSERT_TRUE(runTask(editor.savePdf()));
    EXPECT_EQ(editor.draftChanges().total(), 0);
    EXPECT_FALSE(draftOf(path).has_value());
    ASSERT_GE(editor.recentDocuments().size(), 2U);
    // The newest comes first: the saved copy has just been recorded, and its source follows.
    EXPECT_EQ(editor.recentDocuments()[0].path, dir.filePath("a-outlined.pdf"));
    EXPECT_EQ(editor.recentDocuments()[1].path, path);
}

TEST_F(EditorDrafts, AProtectedPdfAsksForItsPasswordAndStaysProtected) {
    const QString path =
        write(QStringLiteral("locked.pdf"),
              testing::encrypt(PdfBuilder().addPages(3).addOutline("One @1").build(), "sesame"));
    // The first is wrong on purpose, so that the editor has to ask a second time.
    host.passwordAnswers = {QStringLiteral("barley"), QStringLiteral("sesame")};
    open(path);
    using Question = std::pair<QString, bool>;
    // The flag is false for the first question and true for the one after a wrong password, which
    // lets the dialog say that it is asking again.
    EXPECT_EQ(host.passwordQuestions,
              (std::vector<Question>{{"locked.pdf", false}, {"locked.pdf", true}}));
    EXPECT_EQ(tree_(), canonicalOutline("One @1"));
    EXPECT_EQ(editor.pdfPassword(), "sesame");

    // The password is kept nowhere on disk.
    editor.updateTitle(editor.outline()[0], QStringLiteral("Uno"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return draftOf(path).has_value(); }, 3000));
    // The folder searched for stored files. Every file below it is read, whatever its name, so a
    // password put in any of them would be found.
    const QString stores = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDirIterator files(stores, QDir::Files, QDirIterator::Subdirectories);
    int checked = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        EXPECT_FALSE(testing::readText(file).contains("sesame")) << file.toStdString();
        ++checked;
    }
    // Keeps the search from passing on an empty folder, where the loop would never run.
    EXPECT_GE(checked, 2) << "the draft and the recent list";

    // Saved encrypted as it was, and read back with the same password.
    const QString saved = dir.filePath("locked-outlined.pdf");
    host.saveAnswers.push_back(saved);
    ASSERT_TRUE(runTask(editor.savePdf()));
    EXPECT_EQ(tree_(), canonicalOutline("Uno @1"));
    const QByteArray written = testing::readText(saved);
    // Loading the saved bytes without a password must fail, or the save would have removed the
    // protection.
    EXPECT_THROW(PdfOutlineService::load(written), PdfPasswordError);
    EXPECT_EQ(testing::printOutline(PdfOutlineService::load(written, "sesame").outline),
              canonicalOutline("Uno @1"));
    EXPECT_EQ(editor.pdfPassword(), "sesame") << "the saved file is the document now";

    // The start-up restore asks as well, and giving up leaves the draft for another time.
    editor.updateTitle(editor.outline()[0], QStringLiteral("Eins"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return draftOf(saved).has_value(); }, 3000));
    // Giving up comes first on purpose: the second round can restore the draft only if the first
    // left it alone. An empty string stands for giving up and is turned into no answer below.
    for (const char* answer : {"", "sesame"}) {
        testing::FakeEditorHost otherHost;
        OutlineEditorPage other(otherHost);
        otherHost.passwordAnswers.push_back(*answer ? std::optional<QString>(answer)
                                                    : std::nullopt);
        other.start();
        // The question is the one sign common to both rounds that the restore got as far as the
        // file.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !otherHost.passwordQuestions.empty(); }, 5000));
        if (*answer) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return other.documentPath().has_value(); }, 5000));
            EXPECT_EQ(other.outline()[0]->title, "Eins");
        } else {
            testing::settleStartedWork();
            EXPECT_FALSE(other.documentPath().has_value());
            EXPECT_FALSE(other.errorMessage().has_value());
            EXPECT_TRUE(draftOf(saved).has_value());
        }
    }

    // Giving up on another protected file changes nothing.
    const QString second = write(QStringLiteral("second.pdf"),
                                 testing::encrypt(PdfBuilder().addPages(1).build(), "other"));
    // Closing the password dialog ends the load quietly: the document already open stays, with no
    // error shown.
    host.passwordAnswers.push_back(std::nullopt);
    runTask(editor.loadPdfFromPathOrBytes(second));
    EXPECT_EQ(editor.documentPath(), saved);
    EXPECT_FALSE(editor.errorMessage().has_value());
    EXPECT_FALSE(editor.isLoading());

    // Reverting reads the file again with the password it was opened with.
    const std::size_t asked = host.passwordQuestions.size();
    host.questionAnswers.push_back(QStringLiteral("Revert"));
    runTask(editor.revertToSaved());
    // The count is unchanged, so the password already held was used and the user was not asked
    // again.
    EXPECT_EQ(host.passwordQuestions.size(), asked);
    // The title as saved, not the later Eins, which existed only in the draft.
    EXPECT_EQ(tree_(), canonicalOutline("Uno @1"));
    EXPECT_FALSE(editor.hasUnsavedChanges());
    EXPECT_EQ(editor.pdfPassword(), "sesame");
}

TEST_F(EditorDrafts, StartUpRestoresTheNewestDraft) {
    const QString older = book("older.pdf");
    const QString newer = book("newer.pdf");
    OutlineDraft first = draft(older, "Old @1");
    // The two drafts differ by a minute, and the older document is also created first, so only the
    // newest draft leads to newer.pdf.
    first.savedAt = QDateTime::currentDateTime().addSecs(-60);
    runTask(OutlineDraftStore::save(first));
    // The outline equals the file's, but replace is false, so the draft still holds a change and
    // is applied instead of being removed.
    runTask(OutlineDraftStore::save(draft(newer, "One @1\nTwo @2", false)));

    editor.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.documentPath().has_value(); }, 5000));
    // The document being set and the message are awaited apart, so the checks do not depend on
    // which of them comes first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.messages.empty(); }, 5000));
    EXPECT_EQ(editor.documentPath(), newer);
    EXPECT_EQ(tree_(), canonicalOutline("One @1\nTwo @2"));
    EXPECT_TRUE(editor.showDraftNotice()) << "always, also without differences";
    EXPECT_TRUE(editor.hasUnsavedChanges()) << "the draft keeps the old outline";
    EXPECT_FALSE(editor.replaceExistingOutlines());
    EXPECT_FALSE(editor.isLoading());
    EXPECT_EQ(host.messages, std::vector<QString>{"Recovered draft outline"});
    ASSERT_FALSE(editor.recentDocuments().empty());
    EXPECT_EQ(editor.recentDocuments().front().path, newer);
}

TEST_F(EditorDrafts, StartUpRestoreFailuresLoadNothing) {
    struct Case {
        bool fileThere;
        QByteArray contents;
        const char* error; // nullptr: nothing at all is shown
    };
    const Case cases[] = {
        {false, {}, "Draft found, but the source PDF no longer exists: "},
        {true, "not a PDF at all", "Could not restore draft: the file is not a PDF"},
    };
    for (const auto& c : cases) {
        // A new home for each case, so that a draft left by the case before is not the one found.
        // It is declared before the page and so outlives it.
        testing::TempHome fresh;
        const QString path = dir.filePath("gone.pdf");
        // The same path serves both cases; removing it first makes the missing file certain.
        QFile::remove(path);
        if (c.fileThere) {
            write("gone.pdf", c.contents);
        }
        runTask(OutlineDraftStore::save(draft(path, "A @1")));
        testing::FakeEditorHost quiet;
        OutlineEditorPage fresher(quiet);
        fresher.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fresher.errorMessage().has_value(); }, 5000));
        // Only the beginning is compared; for the missing file the full text with its path follows
        // below.
        EXPECT_TRUE(fresher.errorMessage()->startsWith(c.error))
            << fresher.errorMessage()->toStdString();
        if (!c.fileThere) {
            EXPECT_EQ(*fresher.errorMessage(), c.error + path);
            EXPECT_TRUE(runTask(OutlineDraftStore::loadForPath(path)).has_value())
                << "the draft stays";
        }
        EXPECT_FALSE(fresher.pdfBytes().has_value());
    }

    // A home without drafts or a recent list: an ordinary first start has to stay silent.
    testing::TempHome empty;
    testing::FakeEditorHost quiet;
    OutlineEditorPage fresher(quiet);
    fresher.start();
    testing::settleStartedWork();
    EXPECT_FALSE(fresher.errorMessage().has_value()) << "nothing stored, nothing shown";
    EXPECT_TRUE(quiet.messages.empty());
}

TEST_F(EditorDrafts, ADocumentOpenedBeforeTheRestoreEndsWins) {
    const QString drafted = book("drafted.pdf");
    const QString chosen = book("chosen.pdf", "Mine @1");
    runTask(OutlineDraftStore::save(draft(drafted, "Drafted @1")));
    {
        // Held, so that the restore cannot end before the document is opened.
        testing::ThreadPoolGate gate;
        // Starts the restore, which then waits at the gate while the user's choice is made.
        editor.start();
        auto opening = editor.loadPdfFromPathOrBytes(chosen);
        // Opened by hand, since the load needs the pool and waiting for it with the gate shut
        // would never end.
        gate.open();
        runTask(std::move(opening));
    }
    // The restore may end after the load, so it is given time to do so; stopping earlier could
    // miss a late takeover.
    testing::settleStartedWork();
    EXPECT_EQ(editor.documentPath(), chosen);
    EXPECT_EQ(tree_(), canonicalOutline("Mine @1"));
    EXPECT_FALSE(editor.showDraftNotice());
    EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(),
                         QStringLiteral("Recovered draft outline")),
              0)
        << QStringList(host.messages.begin(), host.messages.end()).join(" | ").toStdString();
}

TEST_F(EditorDrafts, MissingRecentDocumentIsRemovedWithItsMessage) {
    const QString kept = book("kept.pdf");
    const QString gone = book("gone.pdf");
    open(kept);
    open(gone);
    ASSERT_EQ(editor.recentDocuments().size(), 2U);
    // The front entry is gone.pdf, as it was opened last. It is copied because the entry itself is
    // removed during the call.
    const RecentDocument missing = editor.recentDocuments().front();
    QFile::remove(gone);
    runTask(editor.handleFileMenuSelection(missing));
    EXPECT_EQ(editor.errorMessage(), "Recent PDF no longer exists: " + gone);
    // Only the missing document is dropped from the list, and the one that is left can still be
    // opened.
    ASSERT_EQ(editor.recentDocuments().size(), 1U);
    EXPECT_EQ(editor.recentDocuments().front().path, kept);

    runTask(editor.handleFileMenuSelection(editor.recentDocuments().front()));
    EXPECT_EQ(editor.documentPath(), kept);
}

// A damaged recent list is set aside once, said with where it went, and a new one started:
// recent documents work again at once.
TEST_F(EditorDrafts, ADamagedRecentListIsSetAsideOnceAndANewOneStarted) {
    const QString list = RecentDocumentsStore::file();
    testing::writeText(list, "{ not json");
    editor.start();
    testing::settleStartedWork();
    // Collects the messages anew at each call, so the same check serves before and after the
    // notice is dismissed.
    const auto saidSetAside = [&] {
        const std::vector<QString> all = said();
        return std::count_if(all.begin(), all.end(), [&](const QString& m) {
            return m.startsWith("The list of recent documents could not be read (") &&
                   m.endsWith("It is kept as " + list + ".unreadable, and a new list is started");
        });
    };
    EXPECT_EQ(saidSetAside(), 1);
    EXPECT_EQ(editor.storeNotice().summary(),
              "The list of recent documents could not be read and was set aside.");
    EXPECT_FALSE(editor.errorMessage().has_value());
    EXPECT_EQ(testing::readText(list + ".unreadable"), "{ not json");
    editor.dismissStoreNotice();
    const QString path = book("a.pdf");
    open(path);
    open(book("b.pdf"));
    // The host's messages were never cleared, so a count of zero also shows that the report lives
    // in the notice alone.
    EXPECT_EQ(saidSetAside(), 0) << "said once";
    // Both documents are in the new list, which shows that it is really written to and not just
    // announced.
    ASSERT_EQ(editor.recentDocuments().size(), 2U);
    EXPECT_EQ(editor.recentDocuments().back().path, path);
}

// Documents newest first, as the store keeps them: name and minutes after 10:00.
std::vector<RecentDocument> documents(std::initializer_list<std::pair<const char*, int>> list) {
    std::vector<RecentDocument> result;
    // A fixed day and time, so the order of the documents depends only on the minutes given in the
    // test.
    const QDateTime ten(QDate(2026, 12, 15), QTime(10, 0));
    for (const auto& [path, minutes] : list) {
        result.push_back({QString::fromUtf8(path), 1, ten.addSecs(60 * minutes)});
    }
    return result;
}

// Turns the groups into text, parents at the margin and children indented by two spaces, so that
// one comparison covers the order, the nesting and any document left out.
std::string groups(const std::vector<RecentDocumentGroup>& groups) {
    std::string text;
    for (const auto& g : groups) {
        text += g.parent.path.toStdString() + "\n";
        for (const auto& child : g.children) {
            text += "  " + child.path.toStdString() + "\n";
        }
    }
    return text;
}

TEST(RecentDocumentGroups, SavedCopiesAreFiledUnderTheirSource) {
    struct Case {
        std::vector<RecentDocument> list;
        const char* menu;
    };
    // Groups are ordered by their newest member: Report.pdf at minute 0 comes before Notes.pdf at
    // 3, because its copy has 5. A copy of a copy is filed beside the first copy, not below it.
    // Upper and lower case do not matter, as report-outlined.PDF shows, and two documents named
    // Report.pdf in different folders stay apart, with the copy going to the newer one.
    const Case cases[] = {
        {{}, ""},
        {documents({{"/d/Report-outlined.pdf", 5}, {"/d/Notes.pdf", 3}, {"/d/Report.pdf", 0}}),
         "/d/Report.pdf\n  /d/Report-outlined.pdf\n/d/Notes.pdf\n"},
        {documents({{"/d/Report-outlined-outlined.pdf", 9},
                    {"/d/Report.pdf", 8},
                    {"/d/Report-outlined.pdf", 7}}),
         "/d/Report.pdf\n  /d/Report-outlined-outlined.pdf\n  /d/Report-outlined.pdf\n"},
        {documents({{"/d/Data.pdf", 2}, {"/d/A.pdf", 1}}), "/d/A.pdf\n  /d/Data.pdf\n"},
        {documents(
             {{"/new/Report.pdf", 5}, {"/old/Report.pdf", 4}, {"/old/Report-outlined.pdf", 3}}),
         "/new/Report.pdf\n  /old/Report-outlined.pdf\n/old/Report.pdf\n"},
        {documents({{"/d/Other.pdf", 30}, {"/d/Report.pdf", 0}, {"/d/report-outlined.PDF", 40}}),
         "/d/Report.pdf\n  /d/report-outlined.PDF\n/d/Other.pdf\n"},
        {documents({{"/d/archive.tar.gz", 2}, {"/d/archive.tar-2.gz", 1}, {"/d/.pdf", 0}}),
         "/d/archive.tar.gz\n  /d/archive.tar-2.gz\n/d/.pdf\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(groups(RecentDocumentGroup::fromDocuments(c.list)), c.menu);
    }
}

} // namespace
} // namespace quirewell
