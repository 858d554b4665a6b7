/*
 * Checks how an outline draft is written to JSON and read back, and how the times inside it are
 * put into text. Most tests drive the same path: fill or parse a draft, go through toJson or
 * fromJson, and compare fields or exact text. Reading is lenient about what is missing and strict
 * about values of the wrong type, so the two groups of cases have to be read together. IsoTime is
 * tested here too because the draft's timestamps depend on its format and on its fallback to the
 * epoch. The last test compares a draft with the PDF now found at its path.
 */
#include "model/type_error.h"
#include "store/iso_time.h"
#include "store/json_file.h"
#include "store/outline_draft_store.h"

#include "support/outline_text.h"
#include "support/qt_printers.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::parseOutline;
using testing::printOutline;

// The expected text is compared whole, so key order, the two-space indent and the explicit null
// for a missing origin are part of the format.
TEST(OutlineDraft, JsonForm) {
    OutlineDraft draft;
    // An offset of 3600 seconds makes 15:07:09.123 local time 14:07:09.123 in UTC, which is what
    // the JSON below must hold.
    draft.savedAt = QDateTime(QDate(2024, 3, 5), QTime(15, 7, 9, 123), QTimeZone(3600));
    draft.path = QStringLiteral("C:\\Docs\\Report.pdf");
    draft.pageCount = 12;
    draft.replaceExistingOutlines = false;
    draft.typePrintedPageNumbers = true;
    draft.outline = parseOutline("Intro @1\n  Part @2");
    // Only the top item gets an origin. Zero is a real origin and must stay apart from none:
    // "Intro" is written with 0, its child "Part" with null.
    draft.outline[0]->origin = 0;
    EXPECT_EQ(JsonFile::pretty(draft.toJson()), R"({
  "schema": "quirewell.outlineDraft",
  "schemaVersion": 1,
  "savedAt": "2024-03-05T14:07:09.123Z",
  "sourcePdf": {
    "path": "C:\\Docs\\Report.pdf",
    "pageCount": 12
  },
  "options": {
    "replaceExistingOutlines": false,
    "typePrintedPageNumbers": true
  },
  "outline": [
    {
      "title": "Intro",
      "page": 1,
      "origin": 0,
      "children": [
        {
          "title": "Part",
          "page": 2,
          "origin": null,
          "children": []
        }
      ]
    }
  ]
})");
    const OutlineDraft read = OutlineDraft::fromJson(draft.toJson());
    // The draft read back is in UTC and the original is at +01:00; they are equal because
    // QDateTime compares instants, not offsets.
    EXPECT_EQ(read.savedAt, draft.savedAt);
    EXPECT_EQ(read.path, draft.path);
    EXPECT_EQ(read.pageCount, 12);
    EXPECT_FALSE(read.replaceExistingOutlines);
    EXPECT_TRUE(read.typePrintedPageNumbers);
    EXPECT_FALSE(OutlineDraft::fromJson(Json::parse("{}")).typePrintedPageNumbers)
        << "drafts written before it do not type printed page numbers";
    EXPECT_EQ(printOutline(read.outline), printOutline(draft.outline));
    EXPECT_TRUE(read.hasOrigins);
    EXPECT_EQ(read.outline[0]->origin, 0);
    // Written before items kept their origins: paired with the file by position.
    EXPECT_FALSE(
        OutlineDraft::fromJson(Json::parse(R"({"outline": [{"title": "A"}]})")).hasOrigins);
}

// Printed page numbers the user gave travel with the draft, only when given.
TEST(OutlineDraft, PageLabelsWhenGiven) {
    // Without labels the key is left out altogether, not written as null, and its absence reads
    // back as no value.
    OutlineDraft draft;
    EXPECT_FALSE(draft.toJson().contains("pageLabels"));
    EXPECT_FALSE(OutlineDraft::fromJson(draft.toJson()).pageLabels.has_value());
    draft.pageLabels = PageLabels({{1, PageLabelRange::Style::lowerRoman, {}, 1}});
    EXPECT_EQ(draft.toJson()["pageLabels"].dump(),
              R"([{"firstPage":1,"style":"lowerRoman","prefix":"","firstNumber":1}])");
    EXPECT_EQ(OutlineDraft::fromJson(draft.toJson()).pageLabels, draft.pageLabels);
    // An object where the label array belongs is an error, unlike an object in place of "outline",
    // which the next test expects to read as an empty outline.
    EXPECT_THROW(OutlineDraft::fromJson(Json::parse(R"({"pageLabels": {}})")), TypeError);
}

// A missing key, a null, and a container of the wrong kind, such as a string for "sourcePdf" or an
// array for "options", give the same defaults. A later schemaVersion is kept as read, not refused.
TEST(OutlineDraft, MissingValuesReadAsDefaults) {
    struct Case {
        const char* json;
        int schemaVersion;
        const char* path; // nullptr: none
        int pageCount;
        bool replace;
        // Milliseconds since the epoch, where 0 is also what a missing or unreadable time gives.
        // 15:07:09+01:00 is 14:07:09 UTC, hence 1709647629000.
        qint64 savedAtMs;
        const char* outline;
    };
    // Outline entries that are not objects are skipped: in [7, {"title": "A"}] the 7 is dropped
    // and "A" stays.
    const Case cases[] = {
        {R"({})", 1, nullptr, 0, true, 0, ""},
        {R"({"schemaVersion": null, "savedAt": null, "sourcePdf": null, "options": null,
             "outline": null})",
         1, nullptr, 0, true, 0, ""},
        {R"({"sourcePdf": "C:\\a.pdf", "options": [true], "outline": {"title": "A"}})", 1, nullptr,
         0, true, 0, ""},
        {R"({"sourcePdf": {"path": "/a.pdf", "pageCount": null},
             "options": {"replaceExistingOutlines": null}})",
         1, "/a.pdf", 0, true, 0, ""},
        {R"({"savedAt": "yesterday", "schemaVersion": 2})", 2, nullptr, 0, true, 0, ""},
        {R"({"savedAt": "1970-01-01T00:00:01.500Z", "outline": [7, {"title": "A"}]})", 1, nullptr,
         0, true, 1500, "A"},
        {R"({"savedAt": "2024-03-05T15:07:09+01:00"})", 1, nullptr, 0, true, 1709647629000, ""},
    };
    for (const auto& c : cases) {
        const OutlineDraft draft = OutlineDraft::fromJson(Json::parse(c.json));
        EXPECT_EQ(draft.schemaVersion, c.schemaVersion) << c.json;
        EXPECT_EQ(draft.path, c.path ? std::optional<QString>(c.path) : std::nullopt) << c.json;
        EXPECT_EQ(draft.pageCount, c.pageCount) << c.json;
        EXPECT_EQ(draft.replaceExistingOutlines, c.replace) << c.json;
        EXPECT_EQ(draft.savedAt.toMSecsSinceEpoch(), c.savedAtMs) << c.json;
        EXPECT_EQ(printOutline(draft.outline), testing::canonicalOutline(c.outline)) << c.json;
    }
}

// A value that is present, not null and of the wrong type throws instead of falling back to its
// default. Numbers are not converted: 1.0 is refused as a version although it is whole, and 1 does
// not pass for true. The root itself must be an object.
TEST(OutlineDraft, WrongTypesFail) {
    const char* cases[] = {
        R"({"schemaVersion": "1"})",
        R"({"schemaVersion": 1.0})",
        R"({"savedAt": 1700000000})",
        R"({"sourcePdf": {"path": 42}})",
        R"({"sourcePdf": {"pageCount": "12"}})",
        R"({"sourcePdf": {"pageCount": 12.5}})",
        R"({"options": {"replaceExistingOutlines": "yes"}})",
        R"({"options": {"typePrintedPageNumbers": 1}})",
        R"({"outline": [{"title": 3}]})",
        R"([])",
    };
    for (const char* json : cases) {
        EXPECT_THROW(OutlineDraft::fromJson(Json::parse(json)), TypeError) << json;
    }
}

TEST(IsoTime, FormatsInUtcWithMilliseconds) {
    struct Case {
        QDateTime time;
        const char* text;
    };
    const QTimeZone utc = QTimeZone::utc();
    // Converting to UTC can change the date and even the year: 00:30 on 1 January at +01:00 is
    // 23:30 on 31 December. Years past 9999 take a sign and six digits. QDate has no year 0, so
    // its year -44 is written as -0043.
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123), utc), "2024-03-05T14:07:09.123Z"},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 30), QTimeZone(3600)), "2023-12-31T23:30:00.000Z"},
        {QDateTime(QDate(812, 6, 1), QTime(1, 2, 3), utc), "0812-06-01T01:02:03.000Z"},
        {QDateTime(QDate(12345, 6, 1), QTime(1, 2, 3), utc), "+012345-06-01T01:02:03.000Z"},
        {QDateTime(QDate(-44, 3, 15), QTime(12, 0), utc), "-0043-03-15T12:00:00.000Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsoTime::format(c.time).toStdString(), c.text);
    }
    EXPECT_EQ(IsoTime::parse("2024-03-05T14:07:09.123Z"), cases[0].time);
    // Text that cannot be parsed gives the epoch and no exception, which is why a draft saved
    // "yesterday" reads as time 0 above.
    EXPECT_EQ(IsoTime::parse("not a time"), IsoTime::epoch());
    EXPECT_EQ(IsoTime::parse(""), IsoTime::epoch());
}

// A draft records the file it was made for; a file at its path that differs in page count,
// size or time may be another, and is said to be.
TEST(OutlineDraft, TellsTheFileItWasMadeForFromAnother) {
    OutlineDraft draft;
    draft.path = QStringLiteral("/docs/Report.pdf");
    draft.pageCount = 99;
    const QDateTime then(QDate(2024, 3, 5), QTime(14, 7, 9, 123), Qt::UTC);
    draft.file = DraftSourceFile{120'000, then};
    const OutlineDraft read = OutlineDraft::fromJson(draft.toJson());
    // An assertion that stops the test, since the next line dereferences the optional.
    ASSERT_TRUE(read.file.has_value());
    EXPECT_EQ(*read.file, *draft.file);
    EXPECT_EQ(draft.toJson()["sourcePdf"]["file"].dump(),
              R"({"size":120000,"modifiedAt":"2024-03-05T14:07:09.123Z"})");

    // Each row changes one thing against a draft of 99 pages, 120000 bytes and a fixed time.
    // Without a current size and time, only the page count is compared, so the second row finds no
    // difference.
    const struct {
        int pageCount;
        std::optional<DraftSourceFile> now;
        const char* difference; // none: the same file
    } cases[] = {
        {99, DraftSourceFile{120'000, then}, nullptr},
        {99, std::nullopt, nullptr},
        {3, DraftSourceFile{120'000, then},
         "it was made for a PDF of 99 pages, and the file has 3"},
        {99, DraftSourceFile{120'001, then},
         "the file has changed since: it had 120000 bytes, it has 120001"},
        {99, DraftSourceFile{120'000, then.addSecs(60)},
         "the file has changed since: it was modified 2024-03-05T14:07:09.123Z, now "
         "2024-03-05T14:08:09.123Z"},
    };
    for (const auto& c : cases) {
        const std::optional<QString> difference = draft.differenceFrom(c.pageCount, c.now);
        EXPECT_EQ(difference ? difference->toStdString() : "(none)",
                  c.difference ? c.difference : "(none)");
    }
    // One page needs the singular in the message.
    OutlineDraft onePage = draft;
    onePage.pageCount = 1;
    EXPECT_EQ(onePage.differenceFrom(2, std::nullopt).value_or(QString()).toStdString(),
              "it was made for a PDF of 1 page, and the file has 2");
    // Drafts written before the file was recorded, or without a page count, are taken as they
    // are, as long as the page count, when there is one, agrees.
    OutlineDraft older = draft;
    older.file.reset();
    EXPECT_FALSE(older.differenceFrom(99, DraftSourceFile{1, then}).has_value());
    // 0 is what fromJson gives for a missing page count, so it means unknown and is not held
    // against the 3 pages of the file.
    older.pageCount = 0;
    EXPECT_FALSE(older.differenceFrom(3, std::nullopt).has_value());
}

} // namespace
} // namespace quirewell
