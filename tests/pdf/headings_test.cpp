/*
 * Typesets pages of headings and paragraphs, finds the headings again by how they look, and checks
 * the bookmark tree built from them. The work has two steps: DocumentHeadings::find reads the PDF
 * and returns the headings with their styles, and HeadingOutline::build makes the tree from that
 * result. Since the styles can be changed between the steps, one reading serves several trees,
 * which the test of the styles relies on. Other tests check where each item lands on its page, and
 * what comes of pages without text, a cancelled reading and bytes that are no PDF.
 */
#include "model/heading_outline.h"
#include "pdf/document_headings.h"

#include "support/headings_pdf.h"
#include "support/outline_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::heading;
using testing::paragraph;
using Placed = testing::PdfBuilder::Placed;
using testing::printOutline;
using testing::SetLine;
using testing::SetPage;

// Runs both steps with the styles as they were found, so the text shows what is suggested before
// anyone changes a style. `everyPage` holds words placed on all the pages, such as a running head.
std::string suggested(const std::vector<SetPage>& pages,
                      const std::vector<Placed>& everyPage = {}) {
    const HeadingOutline::Found found =
        DocumentHeadings::find(testing::typesetPdf(pages, everyPage), "");
    return printOutline(HeadingOutline::build(found));
}

// A heading line set close under the one before it. The spacing is what tells the second line of
// one heading from a second heading of the same size and weight.
SetLine wrapped(std::string text, double size, bool bold = false) {
    SetLine line = heading(std::move(text), size, bold);
    line.tight = true;
    return line;
}

// Pages and the tree they must give. The expected text may begin with a line break and leave
// titles unquoted, as canonicalOutline brings it to the printed form.
struct Case {
    const char* name;
    std::vector<SetPage> pages;
    std::vector<Placed> everyPage;
    const char* expected;
};

// Each kind of heading a typesetter sets, and each line that looks like one and is not.
TEST(Headings, SuggestedTreeOfEachKindOfHeading) {
    // Depth comes from a different sign in different cases: from size (18 over 14), or from the
    // number where all headings are bold 11, so that "1.1.1 Units" goes under "1.1 Terms".
    // Captions are bold 12 between bold 16 headings, and only their wording, "Figure 2:" or "Table
    // 1.", keeps them out. In the last case the label "Chapter 1" and the title under it become
    // the single item "1 Beginnings", which "1.1 Early work" can then go under.
    const std::vector<Case> cases = {
        {"headings by size",
         {{heading("Introduction", 18), paragraph(8), heading("Scope of the survey", 14),
           paragraph(6)},
          {heading("Methods", 18), paragraph(6), heading("Sampling", 14), paragraph(8),
           heading("Results", 18), paragraph(5)}},
         {},
         R"(
Introduction @1
  Scope of the survey @1
Methods @2
  Sampling @2
Results @2
)"},
        {"headings by weight alone",
         {{paragraph(6), heading("Overview", 10, true), paragraph(8), heading("Findings", 10, true),
           paragraph(6)},
          {heading("Open questions", 10, true), paragraph(12)}},
         {},
         R"(
Overview @1
Findings @1
Open questions @2
)"},
        {"numbered at one size",
         {{heading("1 Scope", 11, true), paragraph(4), heading("1.1 Terms", 11, true), paragraph(4),
           heading("1.1.1 Units", 11, true), paragraph(4), heading("1.2 Limits", 11, true),
           paragraph(4)},
          {heading("2 Use", 11, true), paragraph(4), heading("2.1 Setup", 11, true), paragraph(4),
           heading("2.1.1 Power", 11, true), paragraph(6)}},
         {},
         R"(
1 Scope @1
  1.1 Terms @1
    1.1.1 Units @1
  1.2 Limits @1
2 Use @2
  2.1 Setup @2
    2.1.1 Power @2
)"},
        {"a running head repeated at the top of every page",
         {{heading("Introduction", 18), paragraph(10)},
          {paragraph(12)},
          {heading("Methods", 18), paragraph(10)},
          {paragraph(12)}},
         {{72, 40, "Field Guide to the Survey", 12, true, false, true}},
         R"(
Introduction @1
Methods @3
)"},
        {"captions of figures and tables",
         {{heading("Introduction", 16, true), paragraph(6),
           heading("Figure 2: Growth of the sample", 12, true), paragraph(6)},
          {heading("Results", 16, true), paragraph(5),
           heading("Table 1. Sites and dates", 12, true), paragraph(6)}},
         {},
         R"(
Introduction @1
Results @2
)"},
        {"a heading wrapped over two lines",
         {{heading("A heading set large enough that it", 18),
           wrapped("wraps onto a second line", 18), paragraph(8)},
          {heading("Short heading", 18), paragraph(10)}},
         {},
         R"(
A heading set large enough that it wraps onto a second line @1
Short heading @2
)"},
        {"a chapter's label above its title",
         {{heading("Chapter 1", 14, true), heading("Beginnings", 20, true), paragraph(8),
           heading("1.1 Early work", 12, true), paragraph(8)},
          {heading("Chapter 2", 14, true), heading("Later years", 20, true), paragraph(8),
           heading("2.1 Travel", 12, true), paragraph(6)}},
         {},
         R"(
1 Beginnings @1
  1.1 Early work @1
2 Later years @2
  2.1 Travel @2
)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(suggested(c.pages, c.everyPage), canonicalOutline(c.expected)) << c.name;
    }
}

// Each item opens its heading's line on its page, the zoom left to the reader.
TEST(Headings, ItemsLandAtTheirHeadingsLine) {
    // "Background" is the only heading here that starts partway down a page which already has one,
    // so an item that merely opened its page would fail for it.
    const std::vector<SetPage> pages = {
        {heading("Introduction", 18), paragraph(20), heading("Background", 18), paragraph(6)},
        {paragraph(10), heading("Methods", 18), paragraph(8)}};
    const OutlineList items =
        HeadingOutline::build(DocumentHeadings::find(testing::typesetPdf(pages), ""));
    ASSERT_EQ(items.size(), 3U);
    // Page and place of each heading, both from 0. Paragraphs count as places too: "Background" is
    // third on the first page after a heading and a paragraph, hence {0, 2}.
    const std::vector<std::pair<int, int>> where = {{0, 0}, {0, 2}, {1, 1}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto [page, index] = where[i];
        // Items count pages from 1, the table above from 0.
        EXPECT_EQ(items[i]->page, page + 1) << items[i]->title.toStdString();
        ASSERT_TRUE(items[i]->target);
        // An XYZ destination may leave out its parts, and the reader then keeps what it has. Only
        // the top is given, so a jump changes neither the zoom nor the sideways position.
        EXPECT_EQ(items[i]->target->fit, OutlineTarget::Fit::xyz);
        EXPECT_FALSE(items[i]->target->zoom);
        EXPECT_FALSE(items[i]->target->left);
        // The top of the line: above its baseline by about the font's height, in PDF units.
        const double baseline = 792 - testing::typesetBaseline(pages, page, index);
        // PDF measures upward from the bottom of the page, the typeset baseline downward from the
        // top, hence the subtraction from the page height of 792.
        ASSERT_TRUE(items[i]->target->top);
        // The headings are 18 points, so a top 10 to 20 points above the baseline shows the whole
        // line. A top at the baseline itself would open the page with the heading just out of
        // sight.
        EXPECT_GT(*items[i]->target->top, baseline + 10) << items[i]->title.toStdString();
        EXPECT_LT(*items[i]->target->top, baseline + 20) << items[i]->title.toStdString();
    }
}

// Styles, most prominent first, each with its count and a sample; turning one off, giving it
// another level or merging it changes the tree.
TEST(Headings, StylesCanBeTurnedOffRelevelledAndMerged) {
    // Three styles, 18 point, 14 point and bold 12 point, each used once on both pages, so each
    // has a count of 2.
    const std::vector<SetPage> pages = {
        {heading("Introduction", 18), paragraph(6), heading("Scope", 14), paragraph(4),
         heading("Terms", 12, true), paragraph(4)},
        {heading("Methods", 18), paragraph(4), heading("Sampling", 14), paragraph(4),
         heading("Sites", 12, true), paragraph(6)}};
    // Not const: the steps below change this one result in turn, and each starts from what the
    // step before left. Moving a step changes what the later ones must expect.
    HeadingOutline::Found found = DocumentHeadings::find(testing::typesetPdf(pages), "");
    ASSERT_EQ(found.styles.size(), 3U);
    // The sample is the first heading in that style, not the longest or the last.
    EXPECT_EQ(found.styles[0].sample, QStringLiteral("Introduction"));
    EXPECT_EQ(found.styles[0].count, 2);
    EXPECT_EQ(found.styles[0].describe(), QStringLiteral("18 pt"));
    EXPECT_EQ(found.styles[2].describe(), QStringLiteral("Bold 12 pt"));
    EXPECT_EQ(printOutline(HeadingOutline::build(found)), canonicalOutline(R"(
Introduction @1
  Scope @1
    Terms @1
Methods @2
  Sampling @2
    Sites @2
)"));

    // With the middle style off, "Terms" moves up to the second level. The tree closes the gap
    // rather than leaving a level empty.
    found.styles[1].on = false;
    EXPECT_EQ(printOutline(HeadingOutline::build(found)), canonicalOutline(R"(
Introduction @1
  Terms @1
Methods @2
  Sites @2
)"));
    // Counts headings and not styles: two styles are still on, with two headings each.
    EXPECT_EQ(HeadingOutline::countOn(found), 4);

    found.styles[1].on = true;
    // The bold 12 point style now shares level 2 with the 14 point one, so "Terms" follows "Scope"
    // as a sibling instead of going under it.
    found.styles[2].level = 2;
    EXPECT_EQ(printOutline(HeadingOutline::build(found)), canonicalOutline(R"(
Introduction @1
  Scope @1
  Terms @1
Methods @2
  Sampling @2
  Sites @2
)"));

    // Puts style 1 into style 0. The headings of both then have the level of style 0, so "Scope"
    // rises to the top beside "Introduction".
    HeadingOutline::merge(found, 1, 0);
    // The merged style is gone from the list and later ones move up: what was styles[2] is now
    // styles[1]. An index kept from before a merge would name another style.
    ASSERT_EQ(found.styles.size(), 2U);
    // The counts are added, 2 + 2.
    EXPECT_EQ(found.styles[0].count, 4);
    EXPECT_EQ(printOutline(HeadingOutline::build(found)), canonicalOutline(R"(
Introduction @1
Scope @1
  Terms @1
Methods @2
Sampling @2
  Sites @2
)"));
}

// Pages without text (scans without a text layer) give no headings, and a cancelled reading
// gives nothing at once.
TEST(Headings, NothingFromPagesWithoutTextOrAfterCancel) {
    testing::PdfBuilder blank;
    blank.addPages(3);
    EXPECT_TRUE(DocumentHeadings::find(blank.build(), "").headings.empty());

    // Set before the call, so the reading has to look at the flag before its first page.
    const std::atomic<bool> cancelled{true};
    std::atomic<int> read{0};
    const QByteArray pdf = testing::typesetPdf(
        {{heading("Introduction", 18), paragraph(8)}, {heading("Methods", 18), paragraph(8)}});
    EXPECT_TRUE(DocumentHeadings::find(pdf, "", &cancelled, &read).headings.empty());
    // The counter shows that no page was read. An empty result alone could also come from reading
    // both pages and throwing the headings away.
    EXPECT_EQ(read.load(), 0);

    // Bytes that are no PDF throw, while a PDF without text gives an empty result, so a caller can
    // tell the two apart.
    EXPECT_THROW(DocumentHeadings::find(QByteArray("not a pdf"), ""), std::runtime_error);
}

} // namespace
} // namespace quirewell
