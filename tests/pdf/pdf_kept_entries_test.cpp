// Whatever an outline entry holds, reading shows what viewers show, and a save writes back
// exactly what the user did not change.
#include "model/readable_text.h"
#include "pdf/pdf_outline_service.h"

#include "support/damaged_pdf.h"
#include "support/outline_referee.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/raw_outline_pdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quirewell {
namespace {

using testing::OutlineReferee;
using testing::RawEntry;
using testing::RawOutlinePdf;

constexpr const char* kLeadsNowhere = "1 bookmark leads to no page and shows page 1; saved, it "
                                      "stays as it was until given a page";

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
    const QByteArray loop = testing::rewritten(three, [](QPDF& pdf) {
        QPDFObjectHandle root = pdf.getRoot().getKey("/Outlines");
        root.getKey("/Last").replaceKey("/Next", root.getKey("/First"));
    });
    LoadedPdf loaded = PdfOutlineService::load(loop);
    EXPECT_EQ(testing::printOutline(loaded.outline), "A @1\nB @2\nC @3\n");
    EXPECT_EQ(loaded.warnings,
              std::vector<std::string>{"1 list of bookmarks links back to a bookmark already read, "
                                       "and ends there"});
    // Appending reads the old outline once more, and says it once.
    std::vector<std::string> appended;
    PdfOutlineService::writeOutlinesSync(loop, testing::parseOutline("New @1"), false, {},
                                         &appended);
    EXPECT_EQ(appended, loaded.warnings);

    const QByteArray names = testing::rewritten(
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

// A changed title gets new bytes, a changed page a new destination with the same view;
// everything else stays.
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
              "- /C [0 1 0] /Dest [p5 /FitH 300] /SE se /Title (Moved) closed\n"
              "  - /Dest [p3 /Fit] /Title (Child)\n"
              "- /Dest [p4 /Fit] /Title (Spaced, and typed)\n");
}

TEST(KeptEntries, AClosedItemStaysClosedWithANewChildOrPageAndTheCountsFollow) {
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
    // A new page for it is no reason to open it: whether its children show is its own.
    closed->page = 2;
    EXPECT_EQ(testing::describeOutline(
                  PdfOutlineService::writeOutlinesSync(original, loaded.outline, true)),
              "root /Count 3\n"
              "  Open -> p1 [/Fit] /Count 1\n"
              "    Child -> p2 [/Fit]\n"
              "  Closed -> p2 [/Fit] /Count -3\n"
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
                                                 "they named in that file was left out"});
}

// The page qpdf's own outline helper finds for the first entry; 1 when it finds none.
int qpdfPage(const QByteArray& pdf) {
    QPDF qpdf;
    qpdf.setSuppressWarnings(true);
    qpdf.processMemoryFile("referee", pdf.constData(), std::size_t(pdf.size()));
    QPDFOutlineDocumentHelper outlines(qpdf);
    QPDFObjectHandle page = outlines.getTopLevelOutlines().at(0).getDestPage();
    const std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (page.isIndirect() && pages[i].getObjGen() == page.getObjGen()) {
            return int(i) + 1;
        }
    }
    return 1;
}

// What an unedited save in the same file must keep: every entry as it was, compared through
// qpdf alone, replaced and appended (the old entries stay, the ones read follow them).
void expectKeptAsRead(const QByteArray& original, const std::string& name) {
    const std::size_t top = PdfOutlineService::load(original).outline.size();
    for (const bool replace : {true, false}) {
        const QByteArray saved = unedited(original, replace);
        for (const std::size_t from :
             replace ? std::vector<std::size_t>{0} : std::vector<std::size_t>{0, top}) {
            const OutlineReferee::Verdict verdict = OutlineReferee::compare(
                original, saved, from,
                from == 0 ? OutlineReferee::Entries::same : OutlineReferee::Entries::copies);
            EXPECT_TRUE(verdict.trusted) << name;
            EXPECT_EQ(verdict.difference, "") << name << (replace ? "" : ", appended");
        }
    }
}

// Objects that are one-element arrays, each holding the next, the last a number.
std::vector<std::string> chainOf(int length) {
    std::vector<std::string> chain;
    chain.reserve(std::size_t(length));
    for (int i = 1; i < length; ++i) {
        chain.push_back("[{o" + std::to_string(i + 1) + "}]");
    }
    chain.emplace_back("[1]");
    return chain;
}

// Values that refer to other objects of the file: read as qpdf reads them, written back into
// the same file as references to the same objects, and into another file resolved, or left
// out and said where they mean something only in their own file.
struct ReferenceCase {
    const char* name;
    std::string keys;
    std::vector<std::string> objects;
    int page;
    bool leadsNowhere;
    std::string inAnotherFile; // the entry as written there, as RawOutlinePdf describes it
    // What writing it there says: a value it referred to was written as a copy, or left out.
    enum class There { copied, leftOut } there;
};

constexpr auto kCopied = ReferenceCase::There::copied;
constexpr auto kLeftOut = ReferenceCase::There::leftOut;

const ReferenceCase kReferenceCases[] = {
    {"IndirectDestination",
     "/Title (T) /Dest {o1}",
     {"[{p2} /FitH 100]"},
     2,
     false,
     "- /Dest [p2 /FitH 100] /Title (T)\n",
     kCopied},
    {"IndirectActionAndItsNext",
     "/Title (T) /A {o1}",
     {"<< /S /GoTo /D [{p3} /Fit] /Next {o2} >>", "<< /S /URI /URI (x) >>"},
     3,
     false,
     "- /A << /D [p3 /Fit] /Next << /S /URI /URI (x) >> /S /GoTo >> /Title (T)\n",
     kCopied},
    {"IndirectTitleColourAndFlags",
     "/Title {o1} /Dest [{p1} /Fit] /C {o2} /F {o3}",
     {"(Indirect)", "[1 0 0]", "2"},
     1,
     false,
     "- /C [1 0 0] /Dest [p1 /Fit] /F 2 /Title (Indirect)\n",
     kCopied},
    {"IndirectElementsOfAView",
     "/Title (T) /Dest [{p4} /XYZ 0 {o1} {o2}]",
     {"100", "0.5"},
     4,
     false,
     "- /Dest [p4 /XYZ 0 100 0.5] /Title (T)\n",
     kCopied},
    {"IndirectNamedDestination",
     "/Title (T) /Dest {o1}",
     {"(sec.2)"},
     5,
     false,
     "- /Dest (sec.2) /Title (T)\n",
     kCopied},
    {"APageOutsideThePageTree",
     "/Title (T) /Dest [{o1} /Fit]",
     {"<< /Type /Page /MediaBox [0 0 1 1] >>"},
     1,
     true,
     "- /Dest [p1 /XYZ 0 792 0] /Title (T)\n",
     kLeftOut},
    {"AMissingObject",
     "/Title (T) /Dest [999 0 R /Fit]",
     {},
     1,
     true,
     "- /Dest [null /Fit] /Title (T)\n",
     kCopied},
    // As long a chain as qpdf itself rewrites: no walk over it may recurse without a bound.
    {"AChainOfFiftyThousandReferences", "/Title (T) /Dest [{p2} /Fit] /Foo {o1}", chainOf(50'000),
     2, false, "- /Dest [p2 /Fit] /Title (T)\n", kLeftOut},
};

void PrintTo(const ReferenceCase& c, std::ostream* out) {
    *out << c.name;
}

class KeptReferences : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(KeptReferences, ReadAsQpdfReadsThemAndSavedAsTheyWere) {
    const ReferenceCase& c = GetParam();
    const QByteArray original = RawOutlinePdf::build({{c.keys, {}}}, c.objects);
    const LoadedPdf loaded = PdfOutlineService::load(original);
    ASSERT_EQ(loaded.outline.size(), 1U);
    EXPECT_EQ(loaded.outline[0]->page, c.page);
    EXPECT_EQ(qpdfPage(original), c.page);
    EXPECT_EQ(loaded.warnings, c.leadsNowhere ? std::vector<std::string>{kLeadsNowhere}
                                              : std::vector<std::string>{});
    expectKeptAsRead(original, c.name);

    // A draft applied to another file: only what can be resolved is written there.
    const OutlineList items =
        OutlineItem::listFromJson(OutlineItem::listToJson(loaded.outline, OriginKeys::none));
    std::vector<std::string> warnings;
    const QByteArray other =
        PdfOutlineService::writeOutlinesSync(RawOutlinePdf::build({}), items, true, {}, &warnings);
    EXPECT_EQ(RawOutlinePdf::describe(other), c.inAnotherFile);
    EXPECT_EQ(warnings, std::vector<std::string>{
                            c.there == kLeftOut
                                ? "1 bookmark was read from another PDF: what it named in that "
                                  "file was left out"
                                : "1 bookmark was read from another PDF: what it referred to in "
                                  "that file was written as a copy"});
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptReferences, ::testing::ValuesIn(kReferenceCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A page that an incremental update took out of the tree and freed: the destination leads to
// no page, as for qpdf, and is written back leading where it led.
TEST(KeptEntries, ADestinationToAPageALaterUpdateFreedIsSavedAsItWas) {
    QByteArray original = RawOutlinePdf::build(
        {{"/Title (Gone) /Dest [{p3} /Fit]", {}}, {"/Title (Kept) /Dest [{p4} /Fit]", {}}});
    {
        QPDF qpdf;
        qpdf.processMemoryFile("before", original.constData(), std::size_t(original.size()));
        std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
        const auto ref = [&](int i) {
            return pages[std::size_t(i)].getObjGen().unparse(' ') + " R";
        };
        original = testing::withUpdate(original,
                                       {{qpdf.getRoot().getKey("/Pages").getObjGen().unparse(' '),
                                         "<< /Type /Pages /Kids [" + ref(0) + " " + ref(1) + " " +
                                             ref(3) + " " + ref(4) + "] /Count 4 >>"}},
                                       {pages[2].getObjGen().getObj()});
    }
    const LoadedPdf loaded = PdfOutlineService::load(original);
    EXPECT_EQ(testing::printOutline(loaded.outline), "Gone @1\nKept @3\n");
    EXPECT_EQ(qpdfPage(original), 1);
    EXPECT_EQ(loaded.warnings, std::vector<std::string>{kLeadsNowhere});
    expectKeptAsRead(original, "freed page");
}

// An entry that another one names stays the entry it names: the save writes every entry read
// into its own object again.
TEST(KeptEntries, AnEntryNamedByAnotherIsStillTheOneItNames) {
    // Packed in object streams, the entries' links are read from their bytes.
    for (const bool packed : {false, true}) {
        const QByteArray original = testing::rewritten(
            RawOutlinePdf::build(
                {{"/Title (A) /Dest [{p1} /Fit]", {}},
                 {"/Title (B) /Dest [{p2} /Fit]", {{"/Title (C) /Dest [{p3} /Fit]", {}}}}}),
            [](QPDF& pdf) {
                QPDFObjectHandle a = pdf.getRoot().getKey("/Outlines").getKey("/First");
                a.replaceKey("/See", a.getKey("/Next").getKey("/First"));
            },
            packed);
        expectKeptAsRead(original, "an entry named by another");
        // What no entry of the outline is, such as a page linked in where an entry belongs, is
        // never written over.
        const QByteArray pageInTheChain = testing::rewritten(
            original,
            [](QPDF& pdf) {
                pdf.getRoot()
                    .getKey("/Outlines")
                    .getKey("/Last")
                    .replaceKey("/Next", pdf.getAllPages().at(4));
            },
            packed);
        // The page is written as an entry of its own, the page left as it was: the referee
        // holds only the entries the writer can write into their own objects to them.
        expectKeptAsRead(pageInTheChain, "a page linked in where an entry belongs");
        const QByteArray saved = unedited(pageInTheChain, true);
        QPDF written;
        written.processMemoryFile("saved", saved.constData(), std::size_t(saved.size()));
        std::vector<QPDFObjectHandle> pages = written.getAllPages();
        ASSERT_EQ(pages.size(), 5U);
        EXPECT_TRUE(pages[4].hasKey("/MediaBox"));
        EXPECT_EQ(pages[4].getKey("/Parent").getObjGen(),
                  written.getRoot().getKey("/Pages").getObjGen());
    }
}

} // namespace
} // namespace quirewell
