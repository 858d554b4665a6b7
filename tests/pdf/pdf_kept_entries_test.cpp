// Whatever an outline entry holds, reading shows what viewers show, and a save writes back
// exactly what the user did not change.
#include "model/readable_text.h"
#include "pdf/pdf_outline_service.h"

#include "support/damaged_pdf.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/raw_outline_pdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quirewell {
namespace {

using testing::RawEntry;
using testing::RawOutlinePdf;

// `quirewell-outline show` then `apply` without edits: the outline as JSON text and back, the
// save's trimming, and a write into the same file.
QByteArray unedited(const QByteArray& pdf, bool replace,
                    std::vector<std::string>* warnings = nullptr) {
    const LoadedPdf loaded = PdfOutlineService::load(pdf);
    const std::string shown = OutlineItem::listToJson(loaded.outline).dump(2);
    EXPECT_EQ(ReadableText::validUtf8Prefix(shown), shown.size()) << "JSON text is UTF-8";
    const OutlineList items =
        OutlineItem::trimmedList(OutlineItem::listFromJsonStrict(Json::parse(shown), "outline"));
    return PdfOutlineService::writeOutlinesSync(pdf, items, replace, {}, warnings);
}

// The file changed by `change`, written again.
QByteArray changed(const QByteArray& pdf, const std::function<void(QPDF&)>& change) {
    QPDF qpdf;
    qpdf.processMemoryFile("changed", pdf.constData(), std::size_t(pdf.size()));
    change(qpdf);
    QPDFWriter writer(qpdf);
    return testing::writtenBytes(writer);
}

// Every kind of target, style, state and oddity that files in the wild give their bookmarks.
const std::vector<RawEntry> kEveryEntry = {
    {"/Title (XYZ) /Dest [{p1} /XYZ 72 540.85 1.5]", {}},
    {"/Title (FitR) /Dest [{p3} /FitR 10 20 300 400]", {}},
    {"/Title (Named by name) /Dest /chap1", {}},
    {"/Title (Named by string) /Dest (sec.2)", {}},
    {"/Title (GoTo) /A << /S /GoTo /D [{p4} /FitB] >>", {}},
    {"/Title (GoTo named) /A << /S /GoTo /D (sec.2) >>", {}},
    {"/Title (Script) /A << /S /JavaScript /JS (app.alert\\(1\\)) >>", {}},
    {"/Title (Long script) /A << /S /JavaScript /JS /stream >>", {}},
    {"/Title (Named action) /A << /S /Named /N /NextPage >>", {}},
    {"/Title (Heading)", {}},
    {"/Title (Styled) /Dest [{p2} /Fit] /C [1 0 0.5] /F 3", {}},
    {"/Title (Closed) /Dest [{p3} /Fit] /Count -2",
     {{"/Title (Inner) /Dest [{p4} /Fit]", {}}, {"/Title (Inner 2) /Dest [{p5} /Fit]", {}}}},
    // A blank title, and the children under it.
    {"/Title () /Dest [{p2} /Fit]", {{"/Title (Under a blank one) /Dest [{p3} /Fit]", {}}}},
    {"/Title (   ) /Dest [{p2} /Fit]", {}},
    {"/Title ( Arrows ) /Dest [{p1} /Fit]", {}},
    {"/Title (Arrows ) /Dest [{p1} /Fit]", {}},
    {"/Dest [{p4} /Fit]", {}},
    {"/Title 5 /Dest [{p4} /Fit]", {}},
    // Pages given by number, as viewers read them: the 0-based page index.
    {"/Title (Two) /Dest [1 /XYZ null null null]", {}},
    {"/Title (First) /Dest [0 /Fit]", {}},
    {"/Title (Beyond) /Dest [99 /Fit]", {}},
    {"/Title (Tagged) /Dest [{p2} /Fit] /SE {se}", {}},
    {"/Title (Seven) /Dest [{p1} /Fit] /F 7 /C [1 0]", {}},
    {"/Title (Real flags) /Dest [{p1} /Fit] /F 2.0", {}},
    {"/Title (Odd keys) /Dest [{p1} /Fit] /Foo (bar) /Bar [1 << /X 2 >>] /Type /Outlines", {}},
    {"/Title (Both) /Dest [{p2} /Fit] /A << /S /URI /URI (https://example.org/) >>", {}},
    // Titles in every encoding, and bytes that are no text at all.
    {"/Title <FFFE6C0069006E006B00> /Dest [{p1} /Fit]", {}},
    {"/Title <417F9FAD42> /Dest [{p1} /Fit]", {}},
    {"/Title <EFBBBF41FF42> /Dest [{p1} /Fit]", {}},
    {"/Title <FEFF0041D800> /Dest [{p1} /Fit]", {}},
    {"/Title <FEFF001B0065006E001B00480069> /Dest [{p1} /Fit]", {}},
    // Bytes beyond ASCII, not UTF-8, in values.
    {"/Title (R\\351sum\\351) /A << /S /URI /URI (http://x/r\\351sum\\351.pdf) >>", {}},
    {"/Title (Other file) /A << /S /GoToR /F (caf\\351.pdf) /D [2 /Fit] >>", {}},
    {"/Title (Script bytes) /A << /S /JavaScript /JS (\\351) >>", {}},
};

TEST(KeptEntries, AnUneditedSaveWritesEveryEntryAsItWas) {
    const QByteArray original = RawOutlinePdf::build(kEveryEntry);
    const std::string entries = RawOutlinePdf::describe(original);
    EXPECT_EQ(RawOutlinePdf::describe(unedited(original, true)), entries);
    // Appended, the old entries stay as they are and the items follow them, the same again.
    EXPECT_EQ(RawOutlinePdf::describe(unedited(original, false)), entries + entries);
}

// Each kind of target reads as the page a viewer opens; one that leads nowhere shows page 1,
// is said, and is saved as it was.
TEST(KeptEntries, TargetsReadAsTheirPagesAndThoseLeadingNowhereAreSaid) {
    constexpr const char* nowhere = "1 bookmark leads to no page and shows page 1; saved, it "
                                    "stays as it was until given a page";
    constexpr const char* damaged = "1 bookmark has a damaged action and shows page 1; saved, "
                                    "it stays as it was until given a page";
    const struct {
        const char* keys;
        int page;
        const char* warning;
    } cases[] = {
        {"/Dest [{p3} /Fit]", 3, nullptr},
        {"/Dest [2 /XYZ null null null]", 3, nullptr},
        {"/Dest [0 /Fit]", 1, nullptr},
        {"/Dest /chap1", 3, nullptr},
        {"/Dest (sec.2)", 5, nullptr},
        {"/Dest /script", 1, nullptr},
        {"/A << /S /GoTo /D [{p4} /Fit] >>", 4, nullptr},
        {"/A << /S /GoTo /D [3 /Fit] >>", 4, nullptr},
        {"/A << /S /URI /URI (https://example.org/) >>", 1, nullptr},
        {"", 1, nullptr},
        {"/Dest [5 /Fit]", 1, nowhere},
        {"/Dest [-1 /Fit]", 1, nowhere},
        {"/Dest [{pages} /Fit]", 1, nowhere},
        {"/Dest [999 0 R /Fit]", 1, nowhere},
        {"/Dest /qqqqqq", 1, nowhere},
        {"/Dest []", 1, nowhere},
        {"/Dest 7", 1, nowhere},
        {"/Dest /nosuch", 1, nowhere},
        {"/Dest (nosuch)", 1, nowhere},
        {"/A << /S /GoTo >>", 1, nowhere},
        {"/A 5", 1, damaged},
        {"/A /qqqqqq", 1, damaged},
        {"/A << /D [{p2} /Fit] >>", 1, damaged},
    };
    for (const auto& c : cases) {
        QByteArray original = RawOutlinePdf::build({{std::string("/Title (T) ") + c.keys, {}}});
        // A writer leaves no reference to an object that does not exist: one is put in place.
        if (std::string(c.keys).find("/qqqqqq") != std::string::npos) {
            original = testing::DamagedPdf::patched(original, "/qqqqqq", "999 0 R");
        }
        const LoadedPdf loaded = PdfOutlineService::load(original);
        ASSERT_EQ(loaded.outline.size(), 1U) << c.keys;
        EXPECT_EQ(loaded.outline[0]->page, c.page) << c.keys;
        EXPECT_EQ(loaded.warnings,
                  c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{})
            << c.keys;
        EXPECT_EQ(RawOutlinePdf::describe(unedited(original, true)),
                  RawOutlinePdf::describe(original))
            << c.keys;
    }
}

TEST(KeptEntries, RepairsOfTheListsAndTheNamesAreSaid) {
    const QByteArray three = RawOutlinePdf::build({{"/Title (A) /Dest [{p1} /Fit]", {}},
                                                   {"/Title (B) /Dest [{p2} /Fit]", {}},
                                                   {"/Title (C) /Dest [{p3} /Fit]", {}}});
    const QByteArray loop = changed(three, [](QPDF& pdf) {
        QPDFObjectHandle root = pdf.getRoot().getKey("/Outlines");
        root.getKey("/Last").replaceKey("/Next", root.getKey("/First"));
    });
    LoadedPdf loaded = PdfOutlineService::load(loop);
    EXPECT_EQ(testing::printOutline(loaded.outline), "A @1\nB @2\nC @3\n");
    EXPECT_EQ(loaded.warnings,
              std::vector<std::string>{"1 list of bookmarks links back to a bookmark already read, "
                                       "and ends there"});

    const QByteArray names = changed(
        RawOutlinePdf::build({{"/Title (A) /Dest (sec.2)", {}}, {"/Title (B) /Dest (x)", {}}}),
        [](QPDF& pdf) {
            pdf.getRoot().getKey("/Names").replaceKey(
                "/Dests", QPDFObjectHandle::parse("<< /Names [1 2] >>"));
        });
    loaded = PdfOutlineService::load(names);
    EXPECT_EQ(testing::printOutline(loaded.outline), "A @1\nB @1\n");
    ASSERT_FALSE(loaded.warnings.empty());
    EXPECT_EQ(loaded.warnings[0], "The named destinations of this PDF are damaged: 2 bookmarks "
                                  "could not be looked up and show page 1");
}

// A changed title gets new bytes, a changed page a new destination; everything else stays.
TEST(KeptEntries, AnEditReplacesWhatItChangedAndNothingElse) {
    const QByteArray original = RawOutlinePdf::build({
        {"/Title <FEFF001B0065006E001B00480069> /Dest [{p2} /Fit] /SE {se} /C [1 0 0] /F 2 "
         "/Foo 1",
         {}},
        {"/Title (Moved) /A << /S /GoTo /D [{p2} /FitH 300] /Next << /S /URI /URI (x) >> >> "
         "/SE {se} /C [0 1 0] /Count -1",
         {{"/Title (Child) /Dest [{p3} /Fit]", {}}}},
        {"/Title ( Spaced ) /Dest [{p4} /Fit]", {}},
    });
    const LoadedPdf loaded = PdfOutlineService::load(original);
    loaded.outline[0]->title = QStringLiteral("Hello");
    loaded.outline[1]->page = 5;
    loaded.outline[2]->title = QStringLiteral(" Spaced, and typed ");
    EXPECT_EQ(RawOutlinePdf::describe(PdfOutlineService::writeOutlinesSync(
                  original, OutlineItem::trimmedList(loaded.outline), true)),
              "- /C [1 0 0] /Dest [p2 /Fit] /F 2 /Foo 1 /SE se /Title (Hello)\n"
              "- /C [0 1 0] /Dest [p5 /XYZ 0 792 0] /SE se /Title (Moved)\n"
              "  - /Dest [p3 /Fit] /Title (Child)\n"
              "- /Dest [p4 /Fit] /Title (Spaced, and typed)\n");
}

TEST(KeptEntries, AClosedItemStaysClosedWithANewChildAndTheCountsFollow) {
    const QByteArray original = RawOutlinePdf::build({
        {"/Title (Open) /Dest [{p1} /Fit]", {{"/Title (Child) /Dest [{p2} /Fit]", {}}}},
        {"/Title (Closed) /Dest [{p3} /Fit] /Count -2",
         {{"/Title (Inner) /Dest [{p4} /Fit]", {{"/Title (Deep) /Dest [{p4} /Fit]", {}}}}}},
    });
    ASSERT_EQ(testing::describeOutline(original), "root /Count 3\n"
                                                  "  Open -> p1 [/Fit] /Count 1\n"
                                                  "    Child -> p2 [/Fit]\n"
                                                  "  Closed -> p3 [/Fit] /Count -2\n"
                                                  "    Inner -> p4 [/Fit] /Count 1\n"
                                                  "      Deep -> p4 [/Fit]\n");
    const LoadedPdf loaded = PdfOutlineService::load(original);
    const OutlineItemPtr closed = testing::findItem(loaded.outline, "Closed");
    closed->children.push_back(OutlineItem::create("New", 5));
    EXPECT_EQ(testing::describeOutline(
                  PdfOutlineService::writeOutlinesSync(original, loaded.outline, true)),
              "root /Count 3\n"
              "  Open -> p1 [/Fit] /Count 1\n"
              "    Child -> p2 [/Fit]\n"
              "  Closed -> p3 [/Fit] /Count -3\n"
              "    Inner -> p4 [/Fit] /Count 1\n"
              "      Deep -> p4 [/Fit]\n"
              "    New -> p5 [/XYZ 0 792 0]\n");
}

// What names an object of the file (the structure element, a stream) means nothing in another
// file: written there, it is left out, and said.
TEST(KeptEntries, ValuesNamingObjectsOfTheFileAreNotWrittenIntoAnother) {
    const QByteArray original = RawOutlinePdf::build({
        {"/Title (Tagged) /Dest [{p2} /Fit] /SE {se} /C [1 0 0]", {}},
        {"/Title (Long script) /A << /S /JavaScript /JS /stream >>", {}},
    });
    const OutlineList items = OutlineItem::listFromJson(
        Json::parse(OutlineItem::listToJson(PdfOutlineService::load(original).outline).dump()));
    const QByteArray other = RawOutlinePdf::build({});
    std::vector<std::string> warnings;
    EXPECT_EQ(RawOutlinePdf::describe(
                  PdfOutlineService::writeOutlinesSync(other, items, true, {}, &warnings)),
              "- /C [1 0 0] /Dest [p2 /Fit] /Title (Tagged)\n"
              "- /Dest [p1 /XYZ 0 792 0] /Title (Long script)\n");
    EXPECT_EQ(warnings, std::vector<std::string>{"2 bookmarks were read from another PDF: what "
                                                 "it named in that file was left out"});
}

} // namespace
} // namespace quirewell
