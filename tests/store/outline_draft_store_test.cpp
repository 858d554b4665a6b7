/*
 * Checks how outline drafts are read, saved, set aside and removed, using real files under a
 * temporary home. Most tests plant JSON in one of three places, a file per document in the drafts
 * folder, a shared collection file or a single legacy file, then run the store's tasks to their
 * end and check both the result and what is left on disk. The builders at the top make well-formed
 * JSON, so that a test can spoil just one field before writing it. Paths are compared under a
 * process-wide style that some tests switch and the fixture puts back.
 */
#include "store/json_file.h"
#include "store/outline_draft_store.h"
#include "store/path_rules.h"

#include "store_test_files.h"
#include "support/outline_text.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/thread_pool_gate.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quirewell {
namespace {

using testing::filesIn;
using testing::parseOutline;
using testing::printOutline;
using testing::readText;
using testing::runTask;
using testing::writeText;

// A draft object as files hold it, with a one-item outline titled `title`.
Json draftJson(const char* path, const char* savedAt, const char* title) {
    // Built through OutlineDraft and toJson, so the planted text follows the format the store
    // itself writes, and a test can then change or erase single keys.
    OutlineDraft draft;
    draft.path = QString::fromUtf8(path);
    // The format accepts an offset as well as Z: "2024-06-01T12:00:00+02:00" is the instant 10:00
    // UTC.
    draft.savedAt = QDateTime::fromString(savedAt, Qt::ISODateWithMs);
    draft.outline = parseOutline(title);
    return draft.toJson();
}

// This is the same pretty form a saved file is expected to have, so the result can be planted and
// later compared with the file byte for byte.
QByteArray text(const Json& json) {
    return QByteArray::fromStdString(JsonFile::pretty(json));
}

// The drafts keep the order given, which matters when two share a path, because the earlier one is
// expected to win.
Json collectionOf(std::initializer_list<Json> drafts) {
    Json collection = Json::object();
    collection["schema"] = "quirewell.outlineDrafts";
    collection["schemaVersion"] = 1;
    collection["drafts"] = Json::array();
    for (const Json& draft : drafts) {
        collection["drafts"].push_back(draft);
    }
    return collection;
}

// Prints the whole outline, one line per item, so a draft titled "file" gives "file\n". The text
// for no draft has no line end and so cannot equal a printed outline.
std::string titleOf(const std::optional<OutlineDraft>& draft) {
    return draft ? printOutline(draft->outline) : "(none)";
}

// GoogleTest builds a new fixture for each test, so no test sees files another one left.
class DraftStore : public ::testing::Test {
protected:
    // The active style outlives a test, so without this a test that sets the Windows style would
    // change path comparison for those that run after it. A destructor also covers tests that an
    // ASSERT ends early.
    ~DraftStore() override { PathRules::setActiveStyle(PathRules::nativeStyle()); }

    // Without a name this gives the folder itself, with a trailing slash.
    QString drafts(const QString& name = {}) const { return home.quirewell("drafts/" + name); }

    testing::TempHome home;
};

// A home without drafts is an ordinary state: the absent folder and files must not be reported as
// problems.
TEST_F(DraftStore, NothingStoredGivesNothing) {
    const StoredDrafts stored = runTask(OutlineDraftStore::loadAll());
    EXPECT_TRUE(stored.drafts.empty());
    EXPECT_TRUE(stored.problems.empty());
    EXPECT_FALSE(runTask(OutlineDraftStore::load()).has_value());
    EXPECT_FALSE(runTask(OutlineDraftStore::loadForPath("/docs/a.pdf")).has_value());
    EXPECT_EQ(OutlineDraftStore::applicationDocumentsDirectory(), home.path() + "/Documents");
}

// The lookup differs from the saved path in drive letter case, slashes, a "./" step and the case
// of the suffix, and must still reach the same draft.
TEST_F(DraftStore, FoundAcrossPathSpellingsWithWindowsRules) {
    PathRules::setActiveStyle(PathStyle::windows);
    OutlineDraft draft;
    draft.path = QStringLiteral("C:\\Docs\\Report.pdf");
    draft.savedAt = QDateTime::currentDateTime();
    draft.pageCount = 3;
    draft.outline = parseOutline("Intro @2");
    runTask(OutlineDraftStore::save(draft));

    // The expected name joins a hash of the path with the document's own name, so documents of one
    // name in different folders can have separate files.
    const QString file = "draft-" + PathRules::pathHash(*draft.path) + "-Report.pdf.json";
    EXPECT_EQ(filesIn(drafts()), QStringList{file});
    EXPECT_EQ(readText(drafts(file)).toStdString(), JsonFile::pretty(draft.toJson()));

    const auto found = runTask(OutlineDraftStore::loadForPath("c:/docs/./Report.PDF"));
    ASSERT_TRUE(found.has_value());
    // The path comes back as it was saved, not in the spelling used to look it up.
    EXPECT_EQ(found->path, draft.path);
    EXPECT_EQ(printOutline(found->outline), "Intro @2\n");
    EXPECT_FALSE(runTask(OutlineDraftStore::loadForPath("C:\\Docs\\Other.pdf")).has_value());
}

// Doubled slashes and "./" are still folded under these rules; only a difference in case makes
// another document.
TEST_F(DraftStore, PosixRulesKeepCase) {
    PathRules::setActiveStyle(PathStyle::posix);
    // This name holds no path hash, so the draft can be found only by the path inside the file.
    writeText(drafts("draft-a.json"),
              text(draftJson("/docs/Report.pdf", "2024-01-01T00:00:00Z", "Upper")));
    EXPECT_EQ(titleOf(runTask(OutlineDraftStore::loadForPath("/docs//./Report.pdf"))), "Upper\n");
    EXPECT_FALSE(runTask(OutlineDraftStore::loadForPath("/docs/report.pdf")).has_value());
}

TEST_F(DraftStore, PerDocumentFileBeatsCollectionBeatsLegacyWhateverTheirTimes) {
    writeText(drafts("draft-x.json"),
              text(draftJson("/docs/a.pdf", "2020-01-01T00:00:00Z", "file")));
    writeText(
        home.quirewell("outline-drafts.json"),
        text(collectionOf({draftJson("/docs/a.pdf", "2030-01-01T00:00:00Z", "collection 1"),
                           draftJson("/docs/b.pdf", "2029-01-01T00:00:00Z", "collection b1"),
                           draftJson("/docs/b.pdf", "2031-01-01T00:00:00Z", "collection b2")})));
    writeText(home.quirewell("outline-draft.json"),
              text(draftJson("/docs/b.pdf", "2032-01-01T00:00:00Z", "legacy b")));

    EXPECT_EQ(titleOf(runTask(OutlineDraftStore::loadForPath("/docs/a.pdf"))), "file\n");
    EXPECT_EQ(titleOf(runTask(OutlineDraftStore::loadForPath("/docs/b.pdf"))), "collection b1\n");
    // Five drafts are planted for two paths, and one is kept for each path.
    EXPECT_EQ(runTask(OutlineDraftStore::loadAll()).drafts.size(), 2U);
    // The newest of the drafts kept: b1 of 2029 beats a's file of 2020.
    EXPECT_EQ(titleOf(runTask(OutlineDraftStore::load())), "collection b1\n");
}

TEST_F(DraftStore, LegacyFileCountsWhenNothingElseHasThePath) {
    writeText(home.quirewell("outline-draft.json"),
              text(draftJson("/docs/c.pdf", "2024-01-01T00:00:00Z", "legacy")));
    EXPECT_EQ(titleOf(runTask(OutlineDraftStore::loadForPath("/docs/c.pdf"))), "legacy\n");
}

TEST_F(DraftStore, NewestDraftAndTheEpochLast) {
    Json undated = draftJson("/docs/undated.pdf", "2024-01-01T00:00:00Z", "undated");
    // A draft without a time must still not come out as the newest. If the missing time were read
    // as the present, this one would beat the draft of 2024.
    undated.erase("savedAt");
    writeText(drafts("draft-1.json"), text(undated));
    writeText(drafts("draft-2.json"),
              text(draftJson("/docs/old.pdf", "1999-01-01T00:00:00Z", "old")));
    writeText(drafts("draft-3.json"),
              text(draftJson("/docs/new.pdf", "2024-06-01T12:00:00+02:00", "new")));
    EXPECT_EQ(titleOf(runTask(OutlineDraftStore::load())), "new\n");
}

// Each file but the last fails to count for a reason of its own, and none of them may be reported
// as a problem.
TEST_F(DraftStore, FilesThatAreNoDraftsAreSkipped) {
    // The content is a complete draft, so only the suffix keeps it out.
    writeText(drafts("notes.txt"), text(draftJson("/docs/txt.pdf", "2024-01-01T00:00:00Z", "txt")));
    // It has a source path like a draft, so the schema is what tells it apart.
    writeText(drafts("other.json"), R"({"schema": "something.else", "sourcePdf": {"path": "/x"}})");
    writeText(drafts("list.json"), "[1, 2]");
    // A folder can carry the suffix too, and must not be read as a file.
    QDir().mkpath(drafts("folder.json"));
    Json pathless = draftJson("/docs/p.pdf", "2024-01-01T00:00:00Z", "pathless");
    pathless.erase("sourcePdf");
    // UPPER.JSON below is accepted with the same upper-case suffix, so it is the absent path that
    // excludes this one.
    writeText(drafts("pathless.JSON"), text(pathless));
    writeText(drafts("UPPER.JSON"),
              text(draftJson("/docs/upper.pdf", "2024-01-01T00:00:00Z", "upper")));

    const StoredDrafts all = runTask(OutlineDraftStore::loadAll());
    ASSERT_EQ(all.drafts.size(), 1U);
    EXPECT_EQ(printOutline(all.drafts[0].outline), "upper\n");
    EXPECT_TRUE(all.problems.empty());
}

// A draft nested deeper than outlines are read, as text: `levels` items, each the only child
// of the one before.
QByteArray nestedDraft(const char* path, int levels) {
    // Put together in loops, so that even 100,000 levels need no recursion here. With two levels,
    // two items are opened, the inner one with an empty child list, then both are closed, and the
    // last "]}" closes the outline and the draft.
    QByteArray text = "{\"schema\": \"quirewell.outlineDraft\", \"sourcePdf\": {\"path\": \"";
    text += path;
    text += "\"}, \"outline\": [";
    for (int i = 0; i < levels; ++i) {
        text += "{\"title\": \"L\", \"children\": [";
    }
    for (int i = 0; i < levels; ++i) {
        text += "]}";
    }
    return text + "]}";
}

// A damaged draft is said, with the document it was for as far as the file tells, and set
// aside under another name, byte for byte, so that nothing is lost and it is not read again.
TEST_F(DraftStore, DamagedDraftsAreSaidAndSetAside) {
    Json wrongType = draftJson("/docs/typed.pdf", "2024-01-01T00:00:00Z", "typed");
    // The text stays valid JSON, so this damage shows only when the field's type is checked, and
    // the message can name the field.
    wrongType["sourcePdf"]["pageCount"] = "many";
    // The cases cover text cut short, a wrong type, bytes that are not JSON, two depths beyond the
    // limit, and valid JSON that is no draft. Only the beginning of each message is compared, so
    // an expected text may stop before a parser's wording or the path of the kept file.
    const struct {
        QString file;
        QByteArray text;
        const char* message; // begins the message
    } cases[] = {
        {PathRules::draftFileName("/docs/Cut Short.pdf"),
         text(draftJson("/docs/Cut Short.pdf", "2024-01-01T00:00:00Z", "cut")).left(60),
         "The recovery draft of Cut_Short.pdf could not be read ("},
        {PathRules::draftFileName("/docs/typed.pdf"), text(wrongType),
         "The recovery draft of typed.pdf could not be read (a draft's \"sourcePdf\" "
         "\"pageCount\" must be an integer or null, not a string). It is kept as "},
        {PathRules::draftFileName("/docs/bytes.pdf"), "\xFF\xFE{}",
         "The recovery draft of bytes.pdf could not be read ("},
        {PathRules::draftFileName("/docs/deep.pdf"), nestedDraft("/docs/deep.pdf", 100'000),
         "The recovery draft of deep.pdf could not be read ("},
        {PathRules::draftFileName("/docs/deeper.pdf"),
         nestedDraft("/docs/deeper.pdf", kMaxOutlineDepth + 1),
         "The recovery draft of deeper.pdf could not be read (the outline is nested deeper "
         "than 1000 levels)."},
        // Named as a draft, where a draft belongs, but none.
        {PathRules::draftFileName("/docs/array.pdf"), "[1, 2, 3]",
         "The recovery draft of array.pdf could not be read (it is not a recovery draft). It "
         "is kept as "},
    };
    for (const auto& c : cases) {
        writeText(drafts(c.file), c.text);
    }
    // Any other file of the folder is none of ours, and is left as it is.
    writeText(drafts("notes.json"), "[1, 2, 3]");
    writeText(drafts(PathRules::draftFileName("/docs/good.pdf")),
              text(draftJson("/docs/good.pdf", "2024-01-01T00:00:00Z", "good")));
    // A damaged collection is one more problem on top of the cases, which is why seven are
    // expected below for six cases.
    writeText(home.quirewell("outline-drafts.json"), "{\"schema\": ");

    const StoredDrafts stored = runTask(OutlineDraftStore::loadAll());
    ASSERT_EQ(stored.drafts.size(), 1U);
    EXPECT_EQ(*stored.drafts[0].path, "/docs/good.pdf");
    ASSERT_EQ(stored.problems.size(), std::size(cases) + 1);
    for (const auto& c : cases) {
        // Found by the name it was read from, since the order of problems is not what is tested,
        // and `file` already holds the new name.
        const auto problem =
            std::find_if(stored.problems.begin(), stored.problems.end(),
                         [&](const DraftProblem& p) { return p.readFrom == drafts(c.file); });
        // Must be an ASSERT, because the iterator is dereferenced next.
        ASSERT_NE(problem, stored.problems.end()) << c.file.toStdString();
        EXPECT_TRUE(problem->damaged);
        EXPECT_TRUE(problem->message().startsWith(QString::fromUtf8(c.message)))
            << problem->message().toStdString();
        EXPECT_TRUE(problem->message().endsWith(drafts(c.file) + ".unreadable"));
        EXPECT_EQ(problem->file, drafts(c.file) + ".unreadable");
        EXPECT_EQ(readText(problem->file), c.text) << "kept byte for byte";
    }
    EXPECT_TRUE(stored.problemFor("/docs/typed.pdf").has_value());
    EXPECT_FALSE(stored.problemFor("/docs/good.pdf").has_value());
    EXPECT_TRUE(readText(home.quirewell("outline-drafts.json.unreadable")).startsWith("{"));

    // Set aside, they are said once: the next reading finds nothing wrong.
    EXPECT_TRUE(runTask(OutlineDraftStore::loadAll()).problems.empty());
    EXPECT_TRUE(runTask(OutlineDraftStore::remove("/docs/good.pdf")).empty());
    // What remains is the six files set aside and notes.json; the good draft was removed just
    // before.
    EXPECT_EQ(filesIn(drafts()).size(), std::size(cases) + 1);
    EXPECT_EQ(readText(drafts("notes.json")), "[1, 2, 3]");
}

// Drafts written by another version, or files of a shape this one does not know, are said and
// left as they are: another version may need them.
TEST_F(DraftStore, DraftsOfAnotherVersionAreSaidAndLeftAsTheyAre) {
    Json newer = draftJson("/docs/newer.pdf", "2024-01-01T00:00:00Z", "newer");
    newer["schemaVersion"] = 2;
    Json collection = collectionOf({draftJson("/docs/c.pdf", "2024-01-01T00:00:00Z", "c")});
    collection["schemaVersion"] = 3;
    const QString newerFile = drafts(PathRules::draftFileName("/docs/newer.pdf"));
    writeText(newerFile, text(newer));
    writeText(home.quirewell("outline-drafts.json"), text(collection));
    // This file has neither a source path nor an outline, yet must count as another version's and
    // not as damaged, so the version has to be judged before the content.
    writeText(home.quirewell("outline-draft.json"),
              R"({"schema": "quirewell.outlineDraft", "schemaVersion": 2})");

    // Read twice because these files stay where they are: the same problems must come back, unlike
    // those of damaged drafts, which are said once.
    for (int reading = 0; reading < 2; ++reading) {
        const StoredDrafts stored = runTask(OutlineDraftStore::loadAll());
        EXPECT_TRUE(stored.drafts.empty());
        // The checks below index the list, which holds the per-document file first and then the
        // collection.
        ASSERT_EQ(stored.problems.size(), 3U);
        for (const DraftProblem& problem : stored.problems) {
            EXPECT_FALSE(problem.damaged);
            EXPECT_EQ(problem.file, problem.readFrom) << "left where it is";
        }
        EXPECT_EQ(stored.problems[0].message(),
                  "The recovery draft of newer.pdf was written by another version of "
                  "Quirewell, and is left as it is: " +
                      newerFile);
        EXPECT_EQ(stored.problems[1].message(),
                  "The recovery drafts in outline-drafts.json were written by another version of "
                  "Quirewell, and are left as they are: " +
                      home.quirewell("outline-drafts.json"));
    }
    // Even a removal that names this very document must leave its file, and must not fold the
    // collection into separate files either.
    runTask(OutlineDraftStore::remove("/docs/newer.pdf"));
    EXPECT_EQ(readText(newerFile), text(newer)) << "another version's draft is not ours to delete";
    EXPECT_EQ(readText(home.quirewell("outline-drafts.json")), text(collection));
}

TEST_F(DraftStore, ADraftCanBeSetAside) {
    runTask(OutlineDraftStore::save(
        OutlineDraft::fromJson(draftJson("/docs/a.pdf", "2024-01-01T00:00:00Z", "a"))));
    const QString file = OutlineDraftStore::fileForPath("/docs/a.pdf");
    const QByteArray written = readText(file);
    // The first name is already taken, so the draft has to go to "-2" instead of overwriting what
    // was kept earlier.
    writeText(file + ".set-aside", "an earlier one");
    EXPECT_EQ(runTask(OutlineDraftStore::setAside("/docs/a.pdf")), file + ".set-aside-2");
    EXPECT_EQ(readText(file + ".set-aside-2"), written);
    EXPECT_FALSE(runTask(OutlineDraftStore::loadForPath("/docs/a.pdf")).has_value());
    // With no draft to move, the result is empty and not an error.
    EXPECT_FALSE(runTask(OutlineDraftStore::setAside("/docs/none.pdf")).has_value());
}

// A removal also retires both older files. The three other drafts of the collection get files of
// their own, while the legacy draft is the one being removed and vanishes with its file.
TEST_F(DraftStore, RemoveMovesOlderDraftsIntoFilesOfTheirOwn) {
    writeText(home.quirewell("outline-drafts.json"),
              text(collectionOf({draftJson("/docs/1.pdf", "2024-01-01T00:00:00Z", "one"),
                                 draftJson("/docs/2.pdf", "2024-01-02T00:00:00Z", "two"),
                                 draftJson("/docs/3.pdf", "2024-01-03T00:00:00Z", "three")})));
    writeText(home.quirewell("outline-draft.json"),
              text(draftJson("/docs/saved.pdf", "2024-01-04T00:00:00Z", "saved")));

    runTask(OutlineDraftStore::remove("/docs/saved.pdf"));

    EXPECT_FALSE(QFile::exists(home.quirewell("outline-drafts.json")));
    EXPECT_FALSE(QFile::exists(home.quirewell("outline-draft.json")));
    const QStringList expected{PathRules::draftFileName("/docs/1.pdf"),
                               PathRules::draftFileName("/docs/2.pdf"),
                               PathRules::draftFileName("/docs/3.pdf")};
    // File names carry a path hash, so their sorted order need not follow 1, 2, 3.
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(filesIn(drafts()), sorted);
    EXPECT_EQ(titleOf(runTask(OutlineDraftStore::loadForPath("/docs/2.pdf"))), "two\n");
    EXPECT_FALSE(runTask(OutlineDraftStore::loadForPath("/docs/saved.pdf")).has_value());
}

// The older files are folded even when nothing matches the path, and the draft that already had
// its own file stays beside the moved one.
TEST_F(DraftStore, RemoveOfAPathWithoutDraftStillFoldsTheOlderFiles) {
    runTask(OutlineDraftStore::save(
        OutlineDraft::fromJson(draftJson("/docs/kept.pdf", "2024-01-01T00:00:00Z", "kept"))));
    writeText(home.quirewell("outline-draft.json"),
              text(draftJson("/docs/legacy.pdf", "2024-01-02T00:00:00Z", "legacy")));
    runTask(OutlineDraftStore::remove("/docs/unknown.pdf"));
    EXPECT_FALSE(QFile::exists(home.quirewell("outline-draft.json")));
    EXPECT_EQ(runTask(OutlineDraftStore::loadAll()).drafts.size(), 2U);
    runTask(OutlineDraftStore::remove("/docs/kept.pdf"));
    EXPECT_EQ(filesIn(drafts()), QStringList{PathRules::draftFileName("/docs/legacy.pdf")});
}

// The store must copy the outline, children and kept entries included, before the call to save
// returns. Otherwise edits made while the write is waiting would end up in the file.
TEST_F(DraftStore, SaveTakesTheOutlineAsItWasWhenCalled) {
    OutlineDraft draft =
        OutlineDraft::fromJson(draftJson("/docs/a.pdf", "2024-01-01T00:00:00Z", "Before"));
    // The child and the kept entry are there to catch a copy that goes only one level deep: with
    // shared items, "Child after" or page 9 would be saved.
    draft.outline[0]->children.push_back(OutlineItem::create(QStringLiteral("Child"), 2));
    draft.outline[0]->kept = KeptEntry{};
    // Held in an optional so that the task can start inside the block below and be finished after
    // it.
    std::optional<QCoro::Task<std::optional<DraftProblem>>> saving;
    {
        // The write waits until the user went on editing.
        testing::ThreadPoolGate gate;
        saving.emplace(OutlineDraftStore::save(draft));
        draft.outline[0]->title = QStringLiteral("After");
        draft.outline[0]->children[0]->title = QStringLiteral("Child after");
        draft.outline[0]->children.push_back(OutlineItem::create(QStringLiteral("Second")));
        draft.outline[0]->kept.edit().page = 9;
        draft.outline.push_back(OutlineItem::create(QStringLiteral("New")));
    }
    // The wait comes after the block because the write cannot run while the gate is held, so
    // waiting inside would not end.
    runTask(std::move(*saving));
    const auto saved = runTask(OutlineDraftStore::loadForPath("/docs/a.pdf"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(testing::printOutline(saved->outline),
              testing::canonicalOutline("Before\n  Child @2"));
    // Page 1 is what the default entry had when save was called; the later edit to 9 must not
    // show.
    EXPECT_EQ(saved->outline[0]->kept->page, 1);
}

// Not even the drafts folder is made.
TEST_F(DraftStore, DraftWithoutPathIsNotSaved) {
    runTask(OutlineDraftStore::save(OutlineDraft{}));
    EXPECT_FALSE(QDir(drafts()).exists());
}

TEST_F(DraftStore, InterruptedWriteLeavesThePreviousDraftWhole) {
    OutlineDraft draft =
        OutlineDraft::fromJson(draftJson("/docs/a.pdf", "2024-01-01T00:00:00Z", "first"));
    runTask(OutlineDraftStore::save(draft));
    const QString file = OutlineDraftStore::fileForPath("/docs/a.pdf");
    const QByteArray before = readText(file);

    // The titles alone come to 2000 times 21 characters, 42,000 bytes, far over the limit of 8192
    // set below, so the write has to fail partway.
    for (int i = 0; i < 2000; ++i) {
        draft.outline.push_back(OutlineItem::create(QStringLiteral("A much longer outline"), i));
    }
    {
        // The limit lasts only for this block, so the checks that follow run without it.
        testing::FileSizeLimit limit(8192);
        // A failed write comes out of the task as an exception, not as a returned problem.
        EXPECT_THROW(runTask(OutlineDraftStore::save(draft)), std::runtime_error);
    }
    EXPECT_EQ(readText(file), before);
    // A single file also means that no partly written one was left beside the draft.
    EXPECT_EQ(filesIn(drafts()).size(), 1);
}

TEST(DraftStoreFolders, FallbackFromTheEnvironment) {
    // A null value stands for a variable that is not set and "" for one that is set but empty;
    // both are passed over for the next.
    struct Case {
        const char* appData;
        const char* localAppData;
        const char* userProfile;
        const char* expected;
    };
    // The first two variables get "/Quirewell" directly, while the user's profile folder gets
    // "Documents" in between.
    const Case cases[] = {
        {"/w/Roaming", "/w/Local", "/w/Ann", "/w/Roaming/Quirewell"},
        {"", "/w/Local", "/w/Ann", "/w/Local/Quirewell"},
        {nullptr, nullptr, "/w/Ann", "/w/Ann/Documents/Quirewell"},
    };
    const char* names[] = {"APPDATA", "LOCALAPPDATA", "USERPROFILE"};
    auto set = [&](const char* const values[3]) {
        for (int i = 0; i < 3; ++i) {
            if (values[i] == nullptr) {
                qunsetenv(names[i]);
            } else {
                qputenv(names[i], values[i]);
            }
        }
    };
    for (const auto& c : cases) {
        const char* values[] = {c.appData, c.localAppData, c.userProfile};
        set(values);
        EXPECT_EQ(OutlineDraftStore::fallbackDocumentsDirectory().toStdString(), c.expected);
    }
    // With no usable variable left, the folder has to come from the temporary directory.
    const char* none[] = {nullptr, "", nullptr};
    set(none);
    const QString first = OutlineDraftStore::fallbackDocumentsDirectory();
    const QString second = OutlineDraftStore::fallbackDocumentsDirectory();
    EXPECT_TRUE(first.startsWith(QDir::tempPath())) << first.toStdString();
    EXPECT_TRUE(QDir(first).exists());
    EXPECT_EQ(first, second) << "one folder for the run, so that its drafts are found again";
    // This folder lies outside any fixture's home, so the test clears it away itself.
    QDir(first).removeRecursively();
}

} // namespace
} // namespace quirewell
