/*
 * Checks how a PDF's bookmark outline is rewritten, in the calling thread and through the
 * background variants. The usual test builds a PDF in memory, parses the wanted bookmarks from a
 * short indented text and passes both to the writer, whose bool argument chooses between replacing
 * the old outline (true) and appending to it (false). The resulting bytes are then examined from
 * two sides: describeOutline shows the stored entries with their counts and destinations, while
 * load and printOutline show the items an application would get back. The tests share helpers but
 * no state, so their order does not matter.
 */
#include "model/type_error.h"
#include "pdf/pdf_error.h"
#include "pdf/pdf_outline_service.h"

#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/run_task.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::Bookmark;
using testing::Box;
using testing::canonicalOutline;
using testing::describeOutline;
using testing::parseOutline;
using testing::PdfBuilder;
using testing::printOutline;
using testing::runTask;
using testing::Target;

// Target::dest counts pages from 0, while "@2" in outline texts and "p2" in descriptions count
// from 1: dest(1) is page 2. The default of 4 pages is the least that holds Old B's target,
// dest(3).
QByteArray withOldOutline(int pages = 4) {
    PdfBuilder pdf;
    pdf.addPages(pages).addOutline({
        {"Old A", Target::dest(1), {{"Old A1", Target::dest(2), {}}}},
        {"Old B", Target::dest(3), {}},
    });
    return pdf.build();
}

// Written destinations on a 612 x 792 page: [pN /XYZ 0 792 0].
TEST(PdfWrite, ReplaceWritesExactlyTheItems) {
    // "Second child" has no page on purpose; it is expected on page 1.
    const auto items = parseOutline(R"(
        New 1 @2
        New 2 @3
          Child @4
            Grandchild @1
          Second child
    )");
    const QByteArray out = PdfOutlineService::writeOutlinesSync(withOldOutline(), items, true);
    // With all groups open, /Count covers all descendants: New 2 has Child, Grandchild and Second
    // child, so 3, and the root has 2 + 3 = 5. No old entry may show up.
    EXPECT_EQ(describeOutline(out), canonicalOutline(R"(
        root /Count 5
          New 1 -> p2 [/XYZ 0 792 0]
          New 2 -> p3 [/XYZ 0 792 0] /Count 3
            Child -> p4 [/XYZ 0 792 0] /Count 1
              Grandchild -> p1 [/XYZ 0 792 0]
            Second child -> p1 [/XYZ 0 792 0]
    )"));
    EXPECT_EQ(printOutline(PdfOutlineService::load(out).outline), canonicalOutline(R"(
        New 1 @2
        New 2 @3
          Child @4
            Grandchild @1
          Second child @1
    )"));
}

// The old entries keep their destinations at 700, while new ones get the page top at 792, which
// shows that appending does not rewrite what was there.
TEST(PdfWrite, AppendFollowsTheOldEntries) {
    const auto items = parseOutline("New @4\n  Under new @2");
    const QByteArray out = PdfOutlineService::writeOutlinesSync(withOldOutline(), items, false);
    // Old A is open with one child: the root counts 3 old and 2 new visible entries.
    EXPECT_EQ(describeOutline(out), canonicalOutline(R"(
        root /Count 5
          Old A -> p2 [/XYZ 0 700 0] /Count 1
            Old A1 -> p3 [/XYZ 0 700 0]
          Old B -> p4 [/XYZ 0 700 0]
          New -> p4 [/XYZ 0 792 0] /Count 1
            Under new -> p2 [/XYZ 0 792 0]
    )"));
}

TEST(PdfWrite, AppendCountsOnlyTheVisibleOldEntries) {
    PdfBuilder pdf;
    pdf.addPages(2).addOutline({{"Closed", Target::dest(0), {{"Hidden", Target::dest(1), {}}}}});
    // A negative count closes the group. The handle refers to the builder's own object, so the
    // change has to come before build().
    pdf.topEntries()[0].replaceKey("/Count", QPDFObjectHandle::newInteger(-1));
    const QByteArray out =
        PdfOutlineService::writeOutlinesSync(pdf.build(), parseOutline("New @2"), false);
    // Closed and New are visible, Hidden is not, hence 2. The 15 characters include the line
    // break, so a longer number such as 20 would not match.
    EXPECT_EQ(describeOutline(out).substr(0, 15), "root /Count 2\n ");
}

// Appending needs an outline root to append to; here the write has to create it.
TEST(PdfWrite, AppendCreatesTheOutlineWhenThereIsNone) {
    const QByteArray out = PdfOutlineService::writeOutlinesSync(PdfBuilder().addPages(2).build(),
                                                                parseOutline("Only @2"), false);
    EXPECT_EQ(describeOutline(out), canonicalOutline(R"(
        root /Count 1
          Only -> p2 [/XYZ 0 792 0]
    )"));
}

// The root stays without a /Count, and reading it gives no items.
TEST(PdfWrite, ReplaceWithNothingEmptiesTheOutline) {
    const QByteArray out = PdfOutlineService::writeOutlinesSync(withOldOutline(), {}, true);
    EXPECT_EQ(describeOutline(out), "root\n");
    EXPECT_TRUE(PdfOutlineService::load(out).outline.empty());
}

// Pages below 1, or not given, become 1, and pages past the end become the last: -5 gives 1 and 11
// gives 10. The last page, 10, is itself still valid.
TEST(PdfWrite, PagesAreClampedToTheDocument) {
    auto items = parseOutline("none\nzero @0\nnegative @-5\nlast @10\nbeyond @11");
    const QByteArray out =
        PdfOutlineService::writeOutlinesSync(PdfBuilder().addPages(10).build(), items, true);
    EXPECT_EQ(printOutline(PdfOutlineService::load(out).outline),
              canonicalOutline("none @1\nzero @1\nnegative @1\nlast @10\nbeyond @10"));
}

// The top is the larger y of the box in effect. A crop box wins over a media box even when only
// the crop box is inherited, as in the last case (600, not 792). For the reversed corners 900 and
// 108 the top is 900, although it comes first.
TEST(PdfWrite, TopIsTheUpperEdgeOfTheVisibleBox) {
    struct Case {
        const char* name;
        std::optional<Box> media;
        std::optional<Box> crop;
        // Inherited boxes sit above the page in the page tree and apply when the page has none of
        // that kind itself.
        std::optional<Box> inheritedMedia;
        std::optional<Box> inheritedCrop;
        // Kept as text, so that the written form counts too: 841.89 may not gain or lose digits.
        const char* top;
    };
    const Case cases[] = {
        {"media box", Box{0, 0, 595, 842}, {}, {}, {}, "842"},
        {"crop box wins", Box{0, 0, 612, 792}, Box{10, 20, 500, 700}, {}, {}, "700"},
        {"box not starting at 0", Box{0, 100, 612, 892}, {}, {}, {}, "892"},
        {"reversed corners", Box{0, 900, 612, 108}, {}, {}, {}, "900"},
        {"real number", Box{0, 0, 595.28, 841.89}, {}, {}, {}, "841.89"},
        {"inherited media box", {}, {}, Box{0, 50, 400, 650}, {}, "650"},
        {"inherited crop box", Box{0, 0, 612, 792}, {}, {}, Box{0, 0, 612, 600}, "600"},
    };
    for (const auto& c : cases) {
        PdfBuilder pdf;
        pdf.addPages(1, c.media, c.crop).setInheritedBoxes(c.inheritedMedia, c.inheritedCrop);
        const QByteArray out =
            PdfOutlineService::writeOutlinesSync(pdf.build(), parseOutline("Item"), true);
        EXPECT_EQ(describeOutline(out),
                  "root /Count 1\n  Item -> p1 [/XYZ 0 " + std::string(c.top) + " 0]\n")
            << c.name;
    }
}

TEST(PdfWrite, TitlesRoundTripAsTextStrings) {
    // The second title has characters outside PDFDocEncoding and needs Unicode. The quotes let the
    // outline text express an empty title and outer spaces, neither of which may be trimmed or
    // dropped.
    const auto items =
        parseOutline("Café • ﬁ\nГлава 第一章 🙂\n\"\"\n\"  spaced  \"");
    const QByteArray out =
        PdfOutlineService::writeOutlinesSync(PdfBuilder().addPages(1).build(), items, true);
    EXPECT_EQ(printOutline(PdfOutlineService::load(out).outline),
              canonicalOutline(
                  "Café • ﬁ @1\nГлава 第一章 🙂 @1\n\"\" @1\n\"  spaced  \" @1"));
}

TEST(PdfWrite, DocumentWithoutPagesCannotTakeItems) {
    const QByteArray empty = PdfBuilder().build();
    // Clamping needs at least one page, so an item cannot be given a target here and the write is
    // refused.
    EXPECT_THROW(PdfOutlineService::writeOutlinesSync(empty, parseOutline("A"), true),
                 std::invalid_argument);
    // Nothing to point anywhere: the rewrite goes through.
    EXPECT_EQ(
        PdfOutlineService::load(PdfOutlineService::writeOutlinesSync(empty, {}, true)).pageCount,
        0);
}

// Lists the trailer's keys in sorted order, each followed by a space, which is why the expected
// strings end in one.
std::string trailerOf(const QByteArray& bytes) {
    QPDF pdf;
    pdf.processMemoryFile("out", bytes.constData(), std::size_t(bytes.size()));
    QPDFObjectHandle trailer = pdf.getTrailer();
    std::string keys;
    for (const auto& key : trailer.getKeys()) {
        keys += key + " ";
    }
    return keys;
}

TEST(PdfWrite, DanglingTrailerReferencesAreDropped) {
    PdfBuilder pdf;
    pdf.addPages(1);
    auto info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Title", QPDFObjectHandle::newString("Kept"));
    pdf.qpdf().getTrailer().replaceKey("/Info", pdf.qpdf().makeIndirectObject(info));
    const QByteArray withInfo = pdf.build();
    // The file has no objects 999 and 998, so both references lead nowhere. /Note holds its value
    // directly and has to stay.
    const QByteArray dangling = testing::withTrailerEntry(
        PdfBuilder().addPages(1).build(), "/Info 999 0 R /Extra 998 0 R /Note (direct)");

    // The counterpart: an /Info that leads to an existing object is kept.
    EXPECT_EQ(trailerOf(PdfOutlineService::writeOutlinesSync(withInfo, parseOutline("A"), true)),
              "/ID /Info /Root /Size ");
    EXPECT_EQ(trailerOf(PdfOutlineService::writeOutlinesSync(dangling, parseOutline("A"), true)),
              "/ID /Note /Root /Size ");
}

TEST(PdfWrite, OutputIsACompleteFileThatQpdfAccepts) {
    const QByteArray input = withOldOutline();
    const QByteArray out =
        PdfOutlineService::writeOutlinesSync(input, parseOutline("A @1\n  B @2"), false);
    EXPECT_EQ(out.count("startxref"), 1) << "an incremental update keeps the old cross-reference";
    // An incremental update would start with the input, byte for byte, and add to its end.
    EXPECT_FALSE(out.startsWith(input));

    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(out);
    // Closing flushes the buffered bytes; the other process could otherwise see a short file.
    file.close();
    QProcess check;
    // Runs the qpdf command line tool, so it has to be installed and on the search path.
    check.start("qpdf", {"--check", path});
    // Also false when the program could not be started. The test then ends here, before asking for
    // an exit code.
    ASSERT_TRUE(check.waitForFinished(30'000));
    // The tool exits with 0 only when it has neither errors nor warnings.
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

TEST(PdfWrite, EncryptionIsKept) {
    const QByteArray input = testing::encrypt(withOldOutline(), "");
    const QByteArray out = PdfOutlineService::writeOutlinesSync(input, parseOutline("A @2"), true);
    QPDF pdf;
    pdf.processMemoryFile("out", out.constData(), std::size_t(out.size()));
    // The outline would read back just the same from an unencrypted copy, so encryption is checked
    // separately.
    EXPECT_TRUE(pdf.isEncrypted());
    EXPECT_EQ(printOutline(PdfOutlineService::load(out).outline), "A @2\n");
}

TEST(PdfWrite, AppendAfterALoopingOutlineEnds) {
    PdfBuilder pdf;
    pdf.addPages(2).addOutline({{"A", Target::dest(0), {}}, {"B", Target::dest(1), {}}});
    auto top = pdf.topEntries();
    // B now leads back to A, so a walk along /Next never meets an end. The writer has to notice
    // the repeated entry and attach C after B.
    top[1].replaceKey("/Next", top[0]);
    const QByteArray out =
        PdfOutlineService::writeOutlinesSync(pdf.build(), parseOutline("C @2"), false);
    EXPECT_EQ(printOutline(PdfOutlineService::load(out).outline),
              canonicalOutline("A @1\nB @2\nC @2"));
}

TEST(PdfWriteInBackground, GivesTheSameFileAsTheSyncWrite) {
    const auto items = parseOutline("One @2\n  Two @3");
    const QByteArray out = runTask(PdfOutlineService::writeOutlines(withOldOutline(), items, true));
    EXPECT_EQ(printOutline(PdfOutlineService::load(out).outline),
              canonicalOutline("One @2\n  Two @3"));
}

// The failure happens in the task and is thrown again where its result is fetched. The type must
// survive that, since callers tell an unreadable file from items without a page by it.
TEST(PdfWriteInBackground, ErrorsReachTheCallerWithTheirType) {
    EXPECT_THROW(runTask(PdfOutlineService::writeOutlines(QByteArray("no pdf"), {}, true)),
                 PdfError);
    EXPECT_THROW(
        runTask(PdfOutlineService::writeOutlines(PdfBuilder().build(), parseOutline("A"), true)),
        std::invalid_argument);
}

// List entries that are no objects are skipped, so one of the four remains. A wrong type elsewhere
// is refused: the outline must be an array, and the page "2" is not converted to a number.
TEST(PdfWriteInBackground, MessageIsReadLikeAnyOutsideInput) {
    const QByteArray input = PdfBuilder().addPages(3).build();
    auto message = [&](Json outline) {
        return OutlineWriteMessage{input, true, std::move(outline), {}, {}, {}};
    };

    const QByteArray out = PdfOutlineService::writeOutlinesInBackground(
        message(Json::parse(R"([1, "x", {"title": "Kept", "page": 3}, null])")));
    EXPECT_EQ(printOutline(PdfOutlineService::load(out).outline), "Kept @3\n");

    EXPECT_THROW(
        PdfOutlineService::writeOutlinesInBackground(message(Json::parse(R"({"title": "A"})"))),
        TypeError);
    EXPECT_THROW(
        PdfOutlineService::writeOutlinesInBackground(message(Json::parse(R"([{"page": "2"}])"))),
        TypeError);
    // EXPECT_THROW checks only the type; catching by hand allows the message to be compared as
    // well.
    try {
        PdfOutlineService::writeOutlinesInBackground(
            {QByteArray(), true, Json::array(), {}, {}, {}});
        FAIL() << "a message without bytes was written";
    } catch (const PdfError& e) {
        EXPECT_STREQ(e.what(), "the file is empty");
    }
}

} // namespace
} // namespace quirewell
