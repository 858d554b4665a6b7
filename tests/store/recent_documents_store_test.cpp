/*
 * Exercises the stored list of recent documents: recording, loading and removing entries, and what
 * happens to a list that cannot be used. The tests run the store's tasks to their end with runTask
 * and then look at the returned list, at a fresh load, or at the raw bytes on disk. Two kinds of
 * unusable list are kept apart: one of another schema, version or shape makes the operations throw
 * and stays in place, while a damaged one is moved aside and replaced. The fixture supplies the
 * home folder the list lives in and resets the path style.
 */
#include "store/json_file.h"
#include "store/path_rules.h"
#include "store/recent_documents_store.h"

#include "store_test_files.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::readText;
using testing::runTask;
using testing::writeText;

// Keeps the order of the list, so comparing the result also checks the sorting.
std::vector<std::string> pathsOf(const std::vector<RecentDocument>& documents) {
    std::vector<std::string> paths;
    for (const auto& document : documents) {
        paths.push_back(document.path.toStdString());
    }
    return paths;
}

class RecentStore : public ::testing::Test {
protected:
    // The active style is shared by the whole process. Without this reset, a test that switches to
    // Windows rules would leave them on for the tests after it.
    ~RecentStore() override { PathRules::setActiveStyle(PathRules::nativeStyle()); }

    QString file() const { return home.quirewell("recent-documents.json"); }

    // The test framework builds a new fixture for each test, so each has its own home and starts
    // without a list.
    testing::TempHome home;
};

TEST_F(RecentStore, FirstRecordCreatesTheFile) {
    // A list that does not exist yet loads as empty, not as an error.
    EXPECT_TRUE(runTask(RecentDocumentsStore::load()).documents.empty());
    const auto list = runTask(RecentDocumentsStore::record("/docs/a.pdf", 12)).documents;
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(RecentDocumentsStore::file(), file());

    // The time of opening cannot be known beforehand, so the expected text borrows it from the
    // file itself. Its value is checked at the end of the test, with five seconds of tolerance.
    const Json json = JsonFile::read(file());
    EXPECT_EQ(json.dump(),
              R"({"schema":"quirewell.recentDocuments","schemaVersion":1,"documents":[)"
              R"({"path":"/docs/a.pdf","pageCount":12,"lastOpenedAt":")" +
                  json["documents"][0]["lastOpenedAt"].get<std::string>() + R"("}]})");
    // Looks at the raw bytes, since the dump above comes from parsed JSON and would not show the
    // line breaks and indent.
    EXPECT_TRUE(readText(file()).startsWith("{\n  \"schema\": \"quirewell.recentDocuments\",\n"));
    const auto loaded = runTask(RecentDocumentsStore::load()).documents;
    ASSERT_EQ(loaded.size(), 1U);
    EXPECT_EQ(loaded[0].pageCount, 12);
    EXPECT_LE(qAbs(loaded[0].lastOpenedAt.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(RecentStore, KeepsTheEightMostRecent) {
    // One more than the list holds: the ninth record pushes out "/docs/1.pdf".
    for (int i = 1; i <= 9; ++i) {
        runTask(RecentDocumentsStore::record(QStringLiteral("/docs/%1.pdf").arg(i), i));
    }
    // Records made this quickly may carry the same millisecond, and must still come back newest
    // first.
    EXPECT_EQ(
        pathsOf(runTask(RecentDocumentsStore::load()).documents),
        (std::vector<std::string>{"/docs/9.pdf", "/docs/8.pdf", "/docs/7.pdf", "/docs/6.pdf",
                                  "/docs/5.pdf", "/docs/4.pdf", "/docs/3.pdf", "/docs/2.pdf"}));
}

TEST_F(RecentStore, RecordingAListedDocumentMovesItToTheFront) {
    // record takes no style argument, so the Windows rules have to be set as the active ones.
    PathRules::setActiveStyle(PathStyle::windows);
    runTask(RecentDocumentsStore::record("c:/docs/a.pdf", 1));
    runTask(RecentDocumentsStore::record("C:\\Docs\\B.pdf", 2));
    // The same file as the first record under Windows rules. The old entry is replaced, not
    // doubled, and the list takes the new spelling and the new page count of 3.
    const auto list = runTask(RecentDocumentsStore::record("C:\\Docs\\A.pdf", 3)).documents;
    EXPECT_EQ(pathsOf(list), (std::vector<std::string>{"C:\\Docs\\A.pdf", "C:\\Docs\\B.pdf"}));
    EXPECT_EQ(list[0].pageCount, 3);
    EXPECT_EQ(pathsOf(runTask(RecentDocumentsStore::load()).documents), pathsOf(list));
}

TEST_F(RecentStore, ReadsLenientlySortedByTime) {
    // Entries that are not objects or have no path, or an empty one, are dropped without failing
    // the rest. An unreadable time keeps its entry but sorts it last, and a null page count reads
    // as 0. The entries are stored out of order, so the result shows that loading sorts them.
    writeText(file(), R"({"schema": "quirewell.recentDocuments", "documents": [
        {"path": "/docs/old.pdf", "pageCount": 1, "lastOpenedAt": "2020-01-01T00:00:00.000Z"},
        {"pageCount": 2, "lastOpenedAt": "2024-01-01T00:00:00.000Z"},
        {"path": "", "pageCount": 2},
        "not an entry",
        {"path": "/docs/undated.pdf", "lastOpenedAt": "soon"},
        {"path": "/docs/new.pdf", "pageCount": null, "lastOpenedAt": "2023-01-01T00:00:00.000Z"}
    ]})");
    const auto list = runTask(RecentDocumentsStore::load()).documents;
    EXPECT_EQ(pathsOf(list),
              (std::vector<std::string>{"/docs/new.pdf", "/docs/old.pdf", "/docs/undated.pdf"}));
    EXPECT_EQ(list[0].pageCount, 0);
}

// A list of another version or shape, such as a newer version writes, is never written over:
// every operation fails with UnknownListError and the file stays byte for byte.
TEST_F(RecentStore, AListOfAnotherVersionOrShapeIsLeftAsItIs) {
    // All of these are valid JSON, so they are not treated as damaged. They differ in schema name,
    // in version, in the type of "documents" and in the type of the root.
    const char* const lists[] = {
        R"({"schema": "someone.else", "documents": [{"path": "/x.pdf"}]})",
        R"({"schema": "quirewell.recentDocuments", "schemaVersion": 2, "documents": []})",
        R"({"schema": "quirewell.recentDocuments", "documents": {"/x.pdf": 1}})",
        R"(["/x.pdf"])",
    };
    for (const char* list : lists) {
        writeText(file(), list);
        EXPECT_THROW(runTask(RecentDocumentsStore::load()).documents, UnknownListError) << list;
        EXPECT_THROW(runTask(RecentDocumentsStore::record("/docs/a.pdf", 1)).documents,
                     UnknownListError);
        EXPECT_THROW(runTask(RecentDocumentsStore::remove("/x.pdf")), UnknownListError);
        // Compared after all three operations, so none of them may have touched the file, not even
        // the ones that normally write.
        EXPECT_EQ(readText(file()), list);
    }
    // The version this program writes, said or not, is read.
    writeText(file(), R"({"schema": "quirewell.recentDocuments", "documents": []})");
    // With the version left out, the list is taken as the current one and can be written to.
    EXPECT_EQ(runTask(RecentDocumentsStore::record("/docs/a.pdf", 1)).documents.size(), 1U);
}

TEST_F(RecentStore, RemoveRewritesWithoutTheDocument) {
    runTask(RecentDocumentsStore::record("/docs/a.pdf", 1));
    runTask(RecentDocumentsStore::record("/docs/b.pdf", 1));
    // Removing a document that is not listed changes nothing and is no error.
    runTask(RecentDocumentsStore::remove("/docs/missing.pdf"));
    EXPECT_EQ(pathsOf(runTask(RecentDocumentsStore::load()).documents),
              (std::vector<std::string>{"/docs/b.pdf", "/docs/a.pdf"}));
    // The doubled slash shows that paths are matched by the path rules, not as plain text.
    runTask(RecentDocumentsStore::remove("/docs//a.pdf"));
    EXPECT_EQ(pathsOf(runTask(RecentDocumentsStore::load()).documents),
              std::vector<std::string>{"/docs/b.pdf"});
}

// A damaged list is set aside byte for byte by the first operation that meets it, which says so
// and goes on with a new list; the next ones find the new list.
TEST_F(RecentStore, ADamagedListIsSetAsideOnceAndANewOneStarted) {
    struct Case {
        const char* content;
        const char* why;
    };
    // The first text breaks off after 11 characters, so the parser reports column 12. The second
    // has a byte that is not valid UTF-8. The third is valid JSON of the right schema, but a page
    // count of the wrong type counts as damage, not as an unknown list.
    const Case cases[] = {
        {"{\"schema\": ", " is not valid JSON (parse error at line 1, column 12"},
        {"\"\xFF\"", " is not valid JSON"},
        {R"({"schema": "quirewell.recentDocuments", "documents": [{"path": "/a", "pageCount": "2"}]})",
         "a recent document's \"pageCount\" must be an integer or null, not a string"},
    };
    for (const auto& c : cases) {
        // 0 loads, 1 records and 2 removes: whichever operation comes first must set the list
        // aside and say so.
        for (int operation = 0; operation < 3; ++operation) {
            SCOPED_TRACE(std::string(c.content) + " " + std::to_string(operation));
            // Clears what the previous round left, or its ".unreadable" copy could satisfy the
            // check below. writeText creates the folder again.
            QDir(home.quirewell()).removeRecursively();
            writeText(file(), c.content);
            std::optional<QString> said;
            if (operation == 0) {
                said = runTask(RecentDocumentsStore::load()).setAside;
            } else if (operation == 1) {
                const RecentList list = runTask(RecentDocumentsStore::record("/docs/a.pdf", 1));
                said = list.setAside;
                // Recording does not stop at the damage: the new list already holds the document.
                EXPECT_EQ(pathsOf(list.documents), std::vector<std::string>{"/docs/a.pdf"});
            } else {
                said = runTask(RecentDocumentsStore::remove("/docs/a.pdf"));
            }
            ASSERT_TRUE(said.has_value());
            EXPECT_TRUE(said->startsWith("The list of recent documents could not be read ("));
            EXPECT_TRUE(said->contains(QString::fromUtf8(c.why))) << said->toStdString();
            EXPECT_TRUE(said->endsWith("It is kept as " + file() +
                                       ".unreadable, and a new list "
                                       "is started"));
            EXPECT_EQ(readText(file() + ".unreadable"), QByteArray(c.content)) << "byte for byte";
            // Said once: the next operation reads the new list, or none.
            const RecentList next = runTask(RecentDocumentsStore::record("/docs/b.pdf", 1));
            EXPECT_FALSE(next.setAside.has_value());
            EXPECT_EQ(next.documents.front().path, "/docs/b.pdf");
        }
    }
}

TEST_F(RecentStore, InterruptedWriteLeavesThePreviousListWhole) {
    runTask(RecentDocumentsStore::record("/docs/a.pdf", 1));
    // Taken before the failing write, as the reference for the bytes that must survive it.
    const QByteArray before = readText(file());
    {
        // The path alone has over 300 characters, so the new list cannot fit in 256 bytes and its
        // write fails part way. The block ends the limit before the checks, as it applies to every
        // file the process writes.
        testing::FileSizeLimit limit(256);
        EXPECT_THROW(runTask(RecentDocumentsStore::record("/docs/" + QString(300, 'x') + ".pdf", 1))
                         .documents,
                     std::runtime_error);
    }
    EXPECT_EQ(readText(file()), before);
    // The failed write may leave no partial file behind; filesIn also lists hidden ones.
    EXPECT_EQ(testing::filesIn(home.quirewell()), QStringList{"recent-documents.json"});
}

} // namespace
} // namespace quirewell
