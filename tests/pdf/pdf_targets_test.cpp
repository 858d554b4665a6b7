// Where a bookmark lands, how it looks and whether its children show: read as the file says,
// written back as it was until changed, and written as changed.
#include "pdf/pdf_outline_service.h"

#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/raw_outline_pdf.h"

#include <qpdf/QPDF.hh>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace quirewell {
namespace {

using testing::RawEntry;
using testing::RawOutlinePdf;

// Without a newline, find gives npos and substr then returns the whole text, so a one-line
// description passes through unchanged.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// One entry on page 1, its target as `show` prints it, and its /Dest once moved to page 2.
struct TargetCase {
    // Raw PDF syntax, pasted after "/Title (A) /Dest ". {p1} stands for a reference to page 1,
    // which describe prints as p1.
    const char* dest;
    // Compared with the JSON dump character for character, so key order and number format count. A
    // null inside the object is a coordinate the file leaves open; a bare "null" means the item
    // has no target at all.
    const char* shown;
    // Everything after the page must equal what was read, since only the page number is changed.
    // The exception is a view that gave no target, which becomes the top of the page.
    const char* moved;
};

// Each case passes three stages: read and shown as JSON, written back untouched, then written
// after a page change. For "[{p1} /FitH 300]" that is top 300, the same /Dest again, and finally
// [p2 /FitH 300].
TEST(Targets, EachFitIsReadShownAndKeptOnANewPage) {
    const TargetCase cases[] = {
        {"[{p1} /XYZ 72 700 1.5]", R"({"fit":"XYZ","left":72,"top":700,"zoom":1.5})",
         "/Dest [p2 /XYZ 72 700 1.5]"},
        {"[{p1} /XYZ null 540.85 null]", R"({"fit":"XYZ","left":null,"top":540.85,"zoom":null})",
         "/Dest [p2 /XYZ null 540.85 null]"},
        {"[{p1} /Fit]", R"({"fit":"Fit"})", "/Dest [p2 /Fit]"},
        {"[{p1} /FitH 300]", R"({"fit":"FitH","top":300})", "/Dest [p2 /FitH 300]"},
        {"[{p1} /FitH null]", R"({"fit":"FitH","top":null})", "/Dest [p2 /FitH null]"},
        {"[{p1} /FitV 50]", R"({"fit":"FitV","left":50})", "/Dest [p2 /FitV 50]"},
        {"[{p1} /FitR 10 20 300 400]",
         R"({"fit":"FitR","left":10,"bottom":20,"right":300,"top":400})",
         "/Dest [p2 /FitR 10 20 300 400]"},
        {"[{p1} /FitB]", R"({"fit":"FitB"})", "/Dest [p2 /FitB]"},
        {"[{p1} /FitBH 250]", R"({"fit":"FitBH","top":250})", "/Dest [p2 /FitBH 250]"},
        {"[{p1} /FitBV 30]", R"({"fit":"FitBV","left":30})", "/Dest [p2 /FitBV 30]"},
        // Named: the view the name leads to.
        {"(sec.2)", R"({"fit":"FitV","left":30})", "/Dest [p2 /FitV 30]"},
        // No view a reader knows: top of page.
        {"[{p1} /Zoom 2]", "null", "/Dest [p2 /XYZ 0 792 0]"},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.dest);
        // One entry, no children; the trailing {} is the empty child list.
        const QByteArray pdf =
            RawOutlinePdf::build({{std::string("/Title (A) /Dest ") + c.dest, {}}});
        const LoadedPdf loaded = PdfOutlineService::load(pdf);
        const OutlineItemPtr& item = loaded.outline.at(0);
        // The item's target may be unset, as for /Zoom, so it is tested before toJson is called on
        // it.
        EXPECT_EQ(item->target ? item->target->toJson().dump() : "null", c.shown);
        // Shown and read back, it is the same target: the entry is written as it was.
        const OutlineList back = OutlineItem::listFromJsonStrict(
            Json::parse(OutlineItem::listToJson(loaded.outline).dump()), "outline");
        EXPECT_EQ(back[0]->target, item->target);
        const std::string asRead = RawOutlinePdf::describe(pdf);
        // For (sec.2) and /Zoom 2 this holds only if the original /Dest is kept. Rebuilding it
        // from the target would turn the name into an explicit /FitV 30 and the unknown view into
        // the top of the page.
        EXPECT_EQ(RawOutlinePdf::describe(PdfOutlineService::writeOutlinesSync(pdf, back, true)),
                  asRead);
        // The target itself is left alone. With a new page the old /Dest cannot stay, so a named
        // destination has to become an explicit array: (sec.2) turns into [p2 /FitV 30].
        back[0]->page = 2;
        EXPECT_EQ(firstLine(RawOutlinePdf::describe(
                      PdfOutlineService::writeOutlinesSync(pdf, back, true))),
                  std::string("- ") + c.moved + " /Title (A)");
    }
}

// Two ways a set target can end up in the file: as given when it fits the page, or replaced by the
// top of the page, with a warning, when it does not.
TEST(Targets, AChangedTargetIsWrittenAndOnePastThePageOpensItsTop) {
    // The first entry reaches its page through an action and the second through a destination.
    // /Foo is a key the outline model has no use for, there to show that unrelated keys survive
    // the change.
    const QByteArray pdf = RawOutlinePdf::build({
        {"/Title (Action) /A << /S /GoTo /D [{p3} /Fit] >> /Foo 1", {}},
        {"/Title (Wide) /Dest [{p1} /FitR 0 0 600 700]", {}},
    });
    const LoadedPdf loaded = PdfOutlineService::load(pdf);
    // The arguments are left, top and zoom. Writing them swaps the whole /A action for a /Dest; an
    // entry carrying both would be ambiguous.
    loaded.outline[0]->target = OutlineTarget::position(36.5, 500, 1.25);
    OutlineTarget wide;
    // This fit uses only the top coordinate, so top alone decides whether the target lies on the
    // page.
    wide.fit = OutlineTarget::Fit::fitH;
    wide.top = 5000; // above the page: nowhere on it
    loaded.outline[1]->target = wide;
    std::vector<std::string> warnings;
    // The empty fourth argument only fills the place before the warnings pointer, which collects
    // the messages of this write.
    const QByteArray out =
        PdfOutlineService::writeOutlinesSync(pdf, loaded.outline, true, {}, &warnings);
    // 500 lies within the page height of 792 and is kept. 5000 does not, so the fit is given up as
    // well: the entry gets /XYZ 0 792 0 instead of /FitH.
    EXPECT_EQ(RawOutlinePdf::describe(out),
              "- /Dest [p3 /XYZ 36.5 500 1.25] /Foo 1 /Title (Action)\n"
              "- /Dest [p1 /XYZ 0 792 0] /Title (Wide)\n");
    EXPECT_EQ(warnings,
              std::vector<std::string>{
                  "1 bookmark's place lies outside its page: it opens the top of the page"});
    // Read back, the target is what was set.
    EXPECT_EQ(PdfOutlineService::load(out).outline[0]->target,
              OutlineTarget::position(36.5, 500, 1.25));
}

// An entry's keys, its style set, and what is written.
struct StyleCase {
    // The entry's complete dictionary content, including the /F and /C it may start with.
    const char* keys;
    // In order: the flag stored as 2 in /F, the flag stored as 1, and the colour as 0xRRGGBB. An
    // empty style means neither flag and no colour.
    OutlineStyle style;
    const char* written;
};

// Only bits 1 and 2 of /F belong to the style. From /F 6, which is 4 + 2, the style {false, true}
// clears 2, sets 1 and keeps 4, giving 5. Colour parts are divided by 255, so 0xC0 is 192 / 255 =
// 0.7529. When nothing remains to say, /F and /C disappear rather than being written as defaults.
TEST(Styles, StyleIsReadAndWrittenKeepingOtherFlags) {
    const StyleCase cases[] = {
        {"/Title (A) /Dest [{p1} /Fit]",
         {true, false, 0xC00000},
         "- /C [0.7529 0 0] /Dest [p1 /Fit] /F 2 /Title (A)"},
        {"/Title (A) /Dest [{p1} /Fit]",
         {false, true, std::nullopt},
         "- /Dest [p1 /Fit] /F 1 /Title (A)"},
        {"/Title (A) /Dest [{p1} /Fit] /F 3 /C [0 0 1]", {}, "- /Dest [p1 /Fit] /Title (A)"},
        // Bits readers do not read as style stay.
        {"/Title (A) /Dest [{p1} /Fit] /F 6",
         {false, true, 0xFFFFFF},
         "- /C [1 1 1] /Dest [p1 /Fit] /F 5 /Title (A)"},
        // A colour as the file wrote it stays while the style does.
        {"/Title (A) /Dest [{p1} /Fit] /C [0.5 0.25 0.125] /F 2",
         {true, false, 0x804020},
         "- /C [0.5 0.25 0.125] /Dest [p1 /Fit] /F 2 /Title (A)"},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.keys);
        const QByteArray pdf = RawOutlinePdf::build({{c.keys, {}}});
        const LoadedPdf loaded = PdfOutlineService::load(pdf);
        // In the last case this assigns the very style that was read: 0.5, 0.25 and 0.125 round to
        // 0x80, 0x40 and 0x20. Writing the colour anew would give 0.502 for 0.5, so the unchanged
        // style has to leave /C alone.
        loaded.outline[0]->style = c.style;
        const QByteArray out = PdfOutlineService::writeOutlinesSync(pdf, loaded.outline, true);
        EXPECT_EQ(firstLine(RawOutlinePdf::describe(out)), c.written);
        EXPECT_EQ(PdfOutlineService::load(out).outline[0]->style, c.style);
    }
    // A new item has what it is given.
    const QByteArray plain = testing::PdfBuilder().addPages(2).build();
    // A new item has no entry in the file to take keys from, so destination, colour and flags are
    // all built from the item. Both flags together give /F 3.
    const OutlineItemPtr item = OutlineItem::create(QStringLiteral("New"), 2);
    item->style = {true, true, 0x0000FF};
    EXPECT_EQ(RawOutlinePdf::describe(PdfOutlineService::writeOutlinesSync(plain, {item}, true)),
              "- /C [0 0 1] /Dest [p2 /XYZ 0 792 0] /F 3 /Title (New)\n");
}

// Closed is stored as the sign of /Count. After the swap the root counts 3: the two top entries
// and Inner. Child no longer counts there, but still gives its parent the -1.
TEST(OpenGroups, ClosedIsTheItemsOwnAndTheCountsFollow) {
    const QByteArray pdf = RawOutlinePdf::build({
        {"/Title (Open) /Dest [{p1} /Fit]", {{"/Title (Child) /Dest [{p2} /Fit]", {}}}},
        {"/Title (Closed) /Dest [{p3} /Fit] /Count -1", {{"/Title (Inner) /Dest [{p4} /Fit]", {}}}},
    });
    const LoadedPdf loaded = PdfOutlineService::load(pdf);
    // The first entry has a child but no /Count, and that reads as open; only the negative count
    // closes the second.
    EXPECT_FALSE(loaded.outline[0]->closed);
    EXPECT_TRUE(loaded.outline[1]->closed);
    loaded.outline[0]->closed = true;
    loaded.outline[1]->closed = false;
    EXPECT_EQ(
        testing::describeOutline(PdfOutlineService::writeOutlinesSync(pdf, loaded.outline, true)),
        "root /Count 3\n"
        "  Open -> p1 [/Fit] /Count -1\n"
        "    Child -> p2 [/Fit]\n"
        "  Closed -> p3 [/Fit] /Count 1\n"
        "    Inner -> p4 [/Fit]\n");
}

// The last argument has three states: true writes the setting, false removes it, and leaving it
// out keeps what the file has.
TEST(ShowOutlineOnOpen, PageModeIsReadAndWrittenOnlyWhenGiven) {
    const QByteArray pdf = testing::PdfBuilder().addPages(1).build();
    EXPECT_FALSE(PdfOutlineService::load(pdf).showOutlineOnOpen);
    const OutlineList none;
    const QByteArray shown =
        PdfOutlineService::writeOutlinesSync(pdf, none, true, {}, nullptr, std::nullopt, true);
    EXPECT_TRUE(PdfOutlineService::load(shown).showOutlineOnOpen);
    EXPECT_TRUE(PdfOutlineService::load(PdfOutlineService::writeOutlinesSync(shown, none, true))
                    .showOutlineOnOpen)
        << "kept when not given";
    const QByteArray hidden =
        PdfOutlineService::writeOutlinesSync(shown, none, true, {}, nullptr, std::nullopt, false);
    EXPECT_FALSE(PdfOutlineService::load(hidden).showOutlineOnOpen);
    // The flag from load would also be false for some other page mode, so the key's absence is
    // checked in the file itself.
    QPDF read;
    // QPDF reads from the caller's buffer without copying it, so the byte array has to outlive the
    // QPDF object.
    read.processMemoryFile("hidden", hidden.constData(), std::size_t(hidden.size()));
    EXPECT_FALSE(read.getRoot().hasKey("/PageMode"));
}

} // namespace
} // namespace quirewell
