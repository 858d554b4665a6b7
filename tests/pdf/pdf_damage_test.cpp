// Damaged and hostile PDFs: what could be read is shown, what could not is said, and no save
// writes out less than was read.
#include "pdf/pdf_error.h"
#include "pdf/pdf_outline_service.h"

#include "support/damaged_pdf.h"
#include "support/outline_text.h"

#include <qpdf/QPDF.hh>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::DamagedPdf;
using testing::parseOutline;
using testing::printOutline;
using Stranger = DamagedPdf::Stranger;

// Compared as whole strings together with their position in the warnings list, so a change to the
// wording or order of what load reports has to be matched here.
constexpr const char* kBookmarksLost =
    "Some bookmarks of this PDF are damaged and could not be read";
constexpr const char* kPagesLost =
    "Some pages of this PDF are damaged and could not be read, so it cannot be saved";

// Builds the repair warning with its count, singular only for one: repaired(1) ends in "(1
// problem)" and repaired(4) in "(4 problems)".
std::string repaired(int problems) {
    return "The PDF was damaged and has been repaired (" + std::to_string(problems) +
           (problems == 1 ? " problem)" : " problems)");
}

// What a saved file shows when it is loaded again, with the outline already printed as text so
// that it compares directly with the expected string.
struct Written {
    int pages = 0;
    std::string outline;
    std::vector<std::string> warnings;
};

// Checks go through load rather than the raw bytes, so a save passes only if this service can read
// its own output. The braces fill Written by position, so its field order matters.
Written reread(const QByteArray& bytes) {
    const LoadedPdf loaded = PdfOutlineService::load(bytes);
    return {loaded.pageCount, printOutline(loaded.outline), loaded.warnings};
}

struct DamageCase {
    // Also becomes the test's name suffix, so it must be unique and hold only characters
    // GoogleTest accepts in a name.
    const char* name;
    // A plain function pointer: the rows with a Stranger argument use lambdas without captures,
    // which convert to it.
    QByteArray (*make)();
    const char* outline;                   // what reading shows
    std::vector<std::string> warnings;     // what reading says
    // A row that leaves this out, as HugeIntegerInPageBox does, expects both ways of saving to be
    // refused.
    const char* appendedOutline = nullptr; // the outline after appending "New @2"; null: refused
};

class PdfDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PdfDamage, ShowsWhatCouldBeReadSaysWhatCouldNotAndSavesNothingLess) {
    const DamageCase& c = GetParam();
    const QByteArray bytes = c.make();
    const LoadedPdf loaded = PdfOutlineService::load(bytes);
    // The count stays 3 even in the row where a page is unreadable; that loss shows in the
    // warnings, not in the count.
    EXPECT_EQ(loaded.pageCount, 3);
    EXPECT_EQ(printOutline(loaded.outline), canonicalOutline(c.outline));
    // An exact comparison, order included: a loss is listed before the repair count, and a row
    // with an empty list fails on any warning.
    EXPECT_EQ(loaded.warnings, c.warnings);

    const OutlineList added = parseOutline("New @2");
    if (c.appendedOutline == nullptr) {
        // Both modes must refuse, because the loss concerns pages: replacing the whole outline
        // does not make the save acceptable.
        for (const bool replace : {true, false}) {
            try {
                PdfOutlineService::writeOutlinesSync(bytes, added, replace);
                // Not fatal, so the other mode is still tried. An exception of another type leaves
                // the test body and is reported by GoogleTest as a failure.
                ADD_FAILURE() << "a save that loses pages was written";
            } catch (const PdfError& e) {
                EXPECT_STREQ(e.what(), "the PDF is damaged: saving it would lose pages");
            }
        }
        // With both saves refused there is no output to reread.
        return;
    }
    // Whatever the damage, the saved file holds every page and everything read, and is whole.
    const Written appended = reread(PdfOutlineService::writeOutlinesSync(bytes, added, false));
    EXPECT_EQ(appended.pages, 3);
    EXPECT_EQ(appended.outline, canonicalOutline(c.appendedOutline));
    EXPECT_EQ(appended.warnings, std::vector<std::string>());
    // Starts again from the damaged bytes, not from the appended result, so replacing is tested on
    // the damage itself. The entries read before are dropped: "A @1" gives way to "New @2" alone.
    const Written replaced = reread(PdfOutlineService::writeOutlinesSync(bytes, added, true));
    EXPECT_EQ(replaced.pages, 3);
    EXPECT_EQ(replaced.outline, canonicalOutline("New @2"));
    EXPECT_EQ(replaced.warnings, std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PdfDamage,
    // Its page tree is intact, but the page does not read plainly: qpdf reads it, and the
    // damage shows at once; saving is refused.
    ::testing::Values(DamageCase{"HugeIntegerInPageBox",
                                 &DamagedPdf::unreadablePage,
                                 "A @1",
                                 {kPagesLost, repaired(4)}},
                      DamageCase{"HugeIntegerInOutlineCount",
                                 &DamagedPdf::unreadableOutlineRoot,
                                 "",
                                 {kBookmarksLost, repaired(1)},
                                 "New @2"},
                      DamageCase{"HugeIntegerInDest",
                                 &DamagedPdf::unreadableEntry,
                                 "A @1\nC @3",
                                 {kBookmarksLost, repaired(1)},
                                 "A @1\nC @3\nNew @2"},
                      DamageCase{"OutlinesIsPageTree",
                                 [] { return DamagedPdf::outlinesAt(Stranger::pageTree); },
                                 "",
                                 {},
                                 "New @2"},
                      DamageCase{"OutlinesIsCatalog",
                                 [] { return DamagedPdf::outlinesAt(Stranger::catalog); },
                                 "",
                                 {},
                                 "New @2"},
                      DamageCase{"OutlinesIsPage",
                                 [] { return DamagedPdf::outlinesAt(Stranger::page); },
                                 "",
                                 {},
                                 "New @2"},
                      DamageCase{"OutlinesIsOtherType",
                                 [] { return DamagedPdf::outlinesAt(Stranger::otherType); },
                                 "",
                                 {},
                                 "New @2"},
                      DamageCase{"IdOfNulls",
                                 [] { return DamagedPdf::withTrailerId("[null null]"); },
                                 "A @1",
                                 {},
                                 "A @1\nNew @2"},
                      DamageCase{"IdOfOneString",
                                 [] { return DamagedPdf::withTrailerId("[<00>]"); },
                                 "A @1",
                                 {},
                                 "A @1\nNew @2"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PdfDamageDepth, AnOutlineDeeperThanTheLimitIsReportedAndKeptToTheLimit) {
    // Two levels past the limit, so the fixture is certain to be cut.
    const QByteArray bytes = DamagedPdf::nested(kMaxOutlineDepth + 2);
    const LoadedPdf loaded = PdfOutlineService::load(bytes);
    const auto depthOf = [](const OutlineList& items) {
        int depth = 0;
        // Follows the first child at each level in a loop, without recursion. For A holding B
        // holding C it counts 1, 2, 3 and stops at C's empty children. Later siblings are ignored.
        for (const OutlineList* level = &items; !level->empty();
             level = &level->front()->children) {
            ++depth;
        }
        return depth;
    };
    EXPECT_EQ(depthOf(loaded.outline), kMaxOutlineDepth);
    // The limit is spelled out in this text while the depth checks use kMaxOutlineDepth, so a
    // changed limit means looking at both.
    EXPECT_EQ(loaded.warnings,
              std::vector<std::string>{"Some bookmarks of this PDF are nested deeper than 1000 "
                                       "levels and could not be read"});

    // Appending writes what was read, so the saved file reads back whole, without the warning.
    const LoadedPdf appended = PdfOutlineService::load(
        PdfOutlineService::writeOutlinesSync(bytes, parseOutline("New @1"), false));
    // Fatal, because the title check below indexes the second item. The old chain comes first,
    // which is why depthOf still measures it and not the new bookmark.
    ASSERT_EQ(appended.outline.size(), 2u);
    EXPECT_EQ(depthOf(appended.outline), kMaxOutlineDepth);
    EXPECT_EQ(appended.outline[1]->title, "New");
    EXPECT_TRUE(appended.warnings.empty());
}

TEST(PdfDamageId, AMalformedIdIsReplacedByANewPair) {
    // Kept in a named variable because qpdf reads from this buffer without copying it. Being
    // declared before the QPDF object, it also outlives it.
    const QByteArray written = PdfOutlineService::writeOutlinesSync(
        DamagedPdf::withTrailerId("[null null]"), parseOutline("New @1"), true);
    // Uses qpdf directly, to look at the trailer of the written file itself.
    QPDF pdf;
    pdf.processMemoryFile("written", written.constData(), std::size_t(written.size()));
    QPDFObjectHandle id = pdf.getTrailer().getKey("/ID");
    // These two checks are fatal so that the items are fetched only from an array known to hold
    // two. The strings' values are not compared, only their type, which the nulls of the input
    // would fail.
    ASSERT_TRUE(id.isArray());
    ASSERT_EQ(id.getArrayNItems(), 2);
    EXPECT_TRUE(id.getArrayItem(0).isString());
    EXPECT_TRUE(id.getArrayItem(1).isString());
}

TEST(PdfDamageMessages, ALibraryFailureReadsWithoutItsFunctionName) {
    try {
        PdfOutlineService::load(DamagedPdf::pageTreeLoop());
        // Reached only if load returns normally. It records the failure and leaves the test
        // without throwing, so the handler below does not see it.
        FAIL() << "a page tree that contains itself was read";
    } catch (const PdfError& e) {
        const std::string message = e.what();
        // Only the start is fixed, leaving room for detail after it; the next check makes sure
        // that detail does not carry the qpdf function name.
        EXPECT_TRUE(message.starts_with("the PDF is damaged and could not be repaired")) << message;
        EXPECT_EQ(message.find("(getAllPages)"), std::string::npos) << message;
    }
}

} // namespace
} // namespace quirewell
