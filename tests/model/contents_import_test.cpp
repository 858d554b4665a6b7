/*
 * Checks the two steps that turn pasted contents into an outline: read() splits the text into
 * entries, items and line numbers with problems, and findOffset() takes those entries and searches
 * page texts for their titles to learn how far printed and PDF pages lie apart. Page texts come
 * through a callback, so a map stands in for a document here. The second test covers read() for
 * both forms it accepts, exported text and a printed contents.
 */
#include "model/contents_import.h"

#include "support/outline_text.h"

#include <gtest/gtest.h>

#include <map>

namespace quirewell {
namespace {

// The offset comes from titles printed on exactly one page near the page the contents give.
TEST(ContentsImport, TheOffsetIsWhatTitlesFoundOnTheirPagesAgreeOn) {
    const QString contents = QStringLiteral("Getting Started .... 1\n"
                                            "Installing the Tools .... 3\n"
                                            "Writing Reports .... 7\n"
                                            "Index .... 9\n");
    struct Case {
        const char* name;
        std::map<int, QString> pages; // PDF page -> its text; others are blank
        // The range of contents pages to leave out, both ends included; 0 to -1 is empty, so
        // nothing is skipped.
        int skippedFrom = 0;
        int skippedTo = -1;
        std::optional<int> offset;
        // Position of the entry in the contents, then the PDF page its title was found on.
        std::vector<std::pair<std::size_t, int>> agreed;
    };
    // In the first case printed pages 1, 3 and 7 are found on 5, 7 and 11, each 4 further on. One
    // title is not enough: where Getting Started stands on both 5 and 6 it drops out, and
    // Installing the Tools alone settles nothing. Offsets of 4 and 6 with one title each are a
    // tie, which also gives none.
    const std::vector<Case> cases = {
        {"each title on its page, four pages on",
         {{5, "Getting started"}, {7, "INSTALLING   THE\nTOOLS"}, {11, "Writing Reports"}},
         0,
         -1,
         4,
         {{0, 5}, {1, 7}, {2, 11}}},
        {"one title that disagrees is outvoted",
         {{5, "Getting Started"}, {7, "Installing the Tools"}, {30, "Writing Reports"}},
         0,
         -1,
         4,
         {{0, 5}, {1, 7}}},
        {"a title printed on two pages near its own says nothing",
         {{5, "Getting Started"}, {6, "Getting Started, again"}, {7, "Installing the Tools"}},
         0,
         -1,
         std::nullopt,
         {}},
        {"the contents pages themselves are not searched",
         {{2, "Getting Started Installing the Tools"},
          {5, "Getting Started"},
          {7, "Installing the Tools"}},
         2,
         2,
         4,
         {{0, 5}, {1, 7}}},
        {"a page with three titles or more is the contents, and not counted",
         {{2, "Getting Started 1 Installing the Tools 3 Writing Reports 7"},
          {5, "Getting Started"},
          {7, "Installing the Tools"},
          {11, "Writing Reports"}},
         0,
         -1,
         4,
         {{0, 5}, {1, 7}, {2, 11}}},
        {"two offsets with one title each: none",
         {{5, "Getting Started"}, {9, "Installing the Tools"}},
         0,
         -1,
         std::nullopt,
         {}},
        {"a document without the titles", {}, 0, -1, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const ContentsImport::Read read = ContentsImport::read(contents, {nullptr, 0, 60, {}});
        ASSERT_EQ(read.entries.size(), 4U);
        int asked = 0;
        const ContentsImport::Offset found = ContentsImport::findOffset(
            read.entries, 60,
            [&](int page) {
                ++asked;
                const auto at = c.pages.find(page);
                return at == c.pages.end() ? QString() : at->second;
            },
            c.skippedFrom, c.skippedTo);
        EXPECT_EQ(found.offset, c.offset) << c.name;
        EXPECT_EQ(found.agreed, c.agreed) << c.name;
        // This counts titles looked for, not pages; the local counter of the same name counts
        // calls for a page's text.
        EXPECT_EQ(found.asked, 4) << c.name << ": \"Index\" is long enough to look for";
        EXPECT_LE(asked, 60) << c.name << ": each page's text is read once";
    }
}

// Exported text reads as PDF pages, whatever the offset; a printed contents through it. Lines
// with problems are told by number, so that the window can mark them.
TEST(ContentsImport, ReadsEitherFormAndTellsTheLinesWithProblems) {
    const ContentsImport::Read form = ContentsImport::read(
        QStringLiteral("One\t3\n\tTwo\t4 [iv]\n\t\t\tDeep\t5\n"), {nullptr, 10, 20, {}});
    EXPECT_TRUE(form.textForm);
    EXPECT_EQ(testing::printOutline(form.items),
              testing::canonicalOutline("One @3\n  Two @4\n    Deep @5"));
    EXPECT_EQ(form.problemLines, std::vector<int>{3});

    const ContentsImport::Read printed =
        ContentsImport::read(QStringLiteral("Contents\n1 One .... 3\n1.1 Two\n2 Three .... 99\n"),
                             {nullptr, 10, 20, {}});
    EXPECT_FALSE(printed.textForm);
    EXPECT_EQ(testing::printOutline(printed.items),
              testing::canonicalOutline("1 One @13\n  1.1 Two @109\n2 Three @109"));
    EXPECT_EQ(printed.skipped, std::vector<int>{1});
    EXPECT_EQ(printed.problemLines, (std::vector<int>{3, 4}));
}

} // namespace
} // namespace quirewell
