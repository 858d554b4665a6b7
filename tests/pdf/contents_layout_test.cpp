/*
 * Sets small PDFs with words at known places and checks what is read back from them. Pages go from
 * entries or hand-placed words through readPages, which builds the PDF and returns its text lines.
 * ContentsLayout::read turns those lines into contents text, and outlineOf has that text parsed
 * into bookmarks and printed as a tree to compare. ContentsLayout::findPages works on the same
 * lines, but answers which pages are contents at all. The first test checks the reader alone,
 * since the layout tests rest on its boxes and columns.
 */
#include "model/contents_import.h"
#include "model/contents_layout.h"
#include "pdf/page_text_reader.h"

#include "support/outline_text.h"
#include "support/pdf_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::PdfBuilder;
using testing::printOutline;
using Placed = PdfBuilder::Placed;
using Page = std::vector<Placed>;

// An entry of a contents page: its title at `x`, its page set right at 540 (none for ""), one
// line each 14 points down from 120.
Page entries(const std::vector<std::tuple<double, std::string, std::string>>& lines,
             double right = 540, double left = 0) {
    // `left` moves titles and numbers alike, so one list can be set as a column anywhere on the
    // page: with left 320 and right 230, a title at x 12 starts at 332 and its number ends at 550.
    Page page;
    double top = 120;
    for (const auto& [x, title, number] : lines) {
        page.push_back({left + x, top, title});
        if (!number.empty()) {
            page.push_back({left + right, top, number, 10, false, true});
        }
        // The line moves down whether or not the entry had a number, so a title without a page
        // still takes a line of its own. Six entries stand at 120, 134 and so on to 190.
        top += 14;
    }
    return page;
}

// The pages are numbered from 1 in the order given, and all of them are asked for, so index i of
// the result is page i + 1.
std::vector<PageText> readPages(const std::vector<Page>& pages) {
    PdfBuilder pdf;
    std::vector<int> numbers;
    for (const Page& page : pages) {
        pdf.addPlacedTextPage(page);
        numbers.push_back(int(numbers.size()) + 1);
    }
    return PageTextReader::readPages(pdf.build(), "", numbers, true);
}

// What the pages' contents give, their printed pages taken as PDF pages.
std::string outlineOf(const ContentsLayout::Read& read) {
    // 99 lies above every page number the cases print, the highest being 25, so no expected entry
    // points past the end.
    ContentsParser::Options options;
    options.pageCount = 99;
    return printOutline(ContentsImport::read(read.text, options).items);
}

// The reader gives each line's words with their boxes and fonts, and the columns apart.
TEST(PageTextReader, LinesWithTheirWordsBoxesAndFonts) {
    Page page = {{72, 100, "Getting Started", 16, true}, {72, 130, "Some plain words here."}};
    const std::vector<PageText> read = readPages({page});
    ASSERT_EQ(read.size(), 1U);
    ASSERT_EQ(read[0].lines.size(), 2U);
    const TextLine& heading = read[0].lines[0];
    EXPECT_EQ(heading.text(), "Getting Started");
    ASSERT_EQ(heading.words.size(), 2U);
    EXPECT_TRUE(heading.words[0].bold);
    EXPECT_FALSE(heading.words[0].italic);
    EXPECT_EQ(heading.words[0].font, "Courier-Bold");
    EXPECT_NEAR(heading.words[0].size, 16, 0.5);
    EXPECT_NEAR(heading.words[0].box.left(), 72, 1);
    // The second word shows that boxes are measured and not only copied from where the line
    // starts. Courier advances 0.6 of the type size for a character, and "Getting " has 8, so at
    // 16 points the word starts at 72 + 76.8 = 148.8.
    EXPECT_NEAR(heading.words[1].box.left(), 72 + 0.6 * 16 * 8, 1);
    EXPECT_FALSE(read[0].lines[1].words[0].bold);
    EXPECT_EQ(read[0].lines[1].text(), "Some plain words here.");
    EXPECT_EQ(read[0].columns, 1);

    // Lines set close, in a small type, stay lines of their own.
    Page close;
    // The 6-point lines start at 300, 307 and 314, only a point more than their size apart, and
    // each is set 20 further right. A reader that joins words by a loose vertical tolerance would
    // return fewer than three lines.
    for (int i = 0; i < 3; ++i) {
        close.push_back({150.0 + 20 * i, 300.0 + 7 * i, "Line " + std::to_string(i) + " of it", 6});
    }
    const std::vector<PageText> closeRead = readPages({close});
    ASSERT_EQ(closeRead[0].lines.size(), 3U);
    EXPECT_EQ(closeRead[0].lines[1].text(), "Line 1 of it");
    // The constructor itself throws, so bytes that are no PDF are reported before any page is
    // asked for.
    EXPECT_THROW(PageTextReader("not a pdf", ""), std::runtime_error);
}

// Contents pages as laid out, with what each gives.
TEST(ContentsLayout, TheTreeAndThePagesAsLaidOut) {
    // One layout with the outline it must give. `leftOut` is the number of lines the layout is to
    // drop, so a case fails both when a running head slips in as an entry and when a real entry
    // goes missing uncounted.
    struct Case {
        const char* name;
        std::vector<Page> pages;
        const char* outline;
        int leftOut;
    };
    const Page head = {{72, 50, "CONTENTS   A Field Guide"}};
    // Adds a head at 50 and a folio at 750 around entries that start at 120. The head is the same
    // on each page while the folio changes, iii then iv, so the folio can't be recognized by its
    // text repeating. Two pages with two such lines each make the 4 left out in that case.
    const auto withHead = [&](Page page, const char* folio) {
        page.insert(page.end(), head.begin(), head.end());
        page.push_back({306, 750, folio});
        return page;
    };
    // The first two cases set indent against numbering. Without numbers, the x of a title decides:
    // 72, 86 and 100 give three depths, and a return to 86 returns to the second. With numbers,
    // the numbers decide: "1.1.2 Windows" stands at 120 between siblings at 100 and must still
    // come out beside them.
    const Case cases[] = {
        {"indented, not numbered",
         {entries({{72, "Canvas size", "3"},
                   {86, "Escape sequences", "4"},
                   {100, "Control codes", "5"},
                   {86, "Fonts", "6"},
                   {72, "Environment", "9"},
                   {86, "Variables", "10"}})},
         "\"Canvas size\" @3\n  \"Escape sequences\" @4\n    \"Control codes\" @5\n  Fonts @6\n"
         "Environment @9\n  Variables @10",
         0},
        {"numbered, indented unevenly",
         {entries({{72, "1 Start", "1"},
                   {86, "1.1 Setup", "2"},
                   {100, "1.1.1 Linux", "2"},
                   {120, "1.1.2 Windows", "3"},
                   {100, "1.1.3 Mac", "3"},
                   {72, "2 Use", "5"}})},
         "\"1 Start\" @1\n  \"1.1 Setup\" @2\n    \"1.1.1 Linux\" @2\n    \"1.1.2 Windows\" @3\n"
         "    \"1.1.3 Mac\" @3\n\"2 Use\" @5",
         0},
        {"two columns",
         {[] {
             // The left column has titles at 60 and 72 and its numbers ending at 290.
             Page page = entries({{0, "Alpha", "1"},
                                  {12, "Apple", "2"},
                                  {0, "Beta", "3"},
                                  {12, "Banana", "4"},
                                  {0, "Gamma", "5"},
                                  {12, "Grape", "6"}},
                                 230, 60);
             // The right column has titles at 320 and 332 on the same heights as the left one.
             // Reading straight across would give Alpha, Delta, Apple, Date; the expected tree has
             // the whole left column first. Indent has to be judged within a column, or Delta at
             // 320 would look deeper than Apple at 72.
             const Page right = entries({{0, "Delta", "7"},
                                         {12, "Date", "8"},
                                         {0, "Epsilon", "9"},
                                         {12, "Elder", "10"},
                                         {0, "Zeta", "11"},
                                         {12, "Zucchini", "12"}},
                                        230, 320);
             page.insert(page.end(), right.begin(), right.end());
             return page;
         }()},
         "Alpha @1\n  Apple @2\nBeta @3\n  Banana @4\nGamma @5\n  Grape @6\nDelta @7\n  Date @8\n"
         "Epsilon @9\n  Elder @10\nZeta @11\n  Zucchini @12",
         0},
        {"a running head and folios on each page",
         {withHead(entries({{72, "One", "1"}, {72, "Two", "2"}, {72, "Three", "3"}}), "iii"),
          withHead(entries({{72, "Four", "4"}, {72, "Five", "5"}, {72, "Six", "6"}}), "iv")},
         "One @1\nTwo @2\nThree @3\nFour @4\nFive @5\nSix @6",
         4},
        {"a title that ends in a number, with no page",
         {entries({{72, "Part I: Porting to Python 3", ""},
                   {86, "Introduction", "5"},
                   {86, "Syntax changes", "9"},
                   {72, "Part II: Version 2", ""},
                   {86, "Tools", "12"}})},
         "\"Part I: Porting to Python 3\" @5\n  Introduction @5\n  \"Syntax changes\" @9\n"
         "\"Part II: Version 2\" @12\n  Tools @12",
         0},
        {"a title wrapped under its own words",
         {entries({{72, "2.3 Installing the program on", ""},
                   {72 + 0.6 * 10 * 4, "Windows machines", "23"},
                   {72, "2.4 Running it", "25"}})},
         "\"2.3 Installing the program on Windows machines\" @23\n\"2.4 Running it\" @25",
         0},
    };
    // In the case of titles that end in a number, the 3 of "Python 3" is not set at the right
    // edge, so it stays in the title and the part takes page 5 from its first child. In the
    // wrapped case the second line starts at 72 + 24 = 96, under "Installing", because "2.3 " is
    // four characters of 6 points; that indent must join the lines instead of making a child.
    for (const Case& c : cases) {
        const ContentsLayout::Read read = ContentsLayout::read(readPages(c.pages));
        // canonicalOutline brings the expected text to the form printOutline gives. On a failure
        // the text read is printed too, which tells a fault of the layout from one of the parser
        // after it.
        EXPECT_EQ(outlineOf(read), canonicalOutline(c.outline)) << c.name << "\n"
                                                                << read.text.toStdString();
        EXPECT_EQ(read.leftOutCount, c.leftOut) << c.name;
    }
}

// The pages that read as contents: a run near the front whose lines end in rising page numbers
// in a right-hand column; a page of prose or a table of other numbers is not one.
TEST(ContentsLayout, ContentsPagesAreFound) {
    Page title = {{200, 300, "A Field Guide", 24, true}};
    Page prose;
    // These lines also end in rising numbers, 0 to 19, but as the last word of running text and
    // not in a column at the right, so rising numbers alone must not be enough.
    for (int i = 0; i < 20; ++i) {
        prose.push_back(
            {72, 100.0 + 14 * i, "Words of a paragraph that run on and on " + std::to_string(i)});
    }
    Page numbers; // a table whose last column falls
    // The numbers are set right at 540, just as in real contents, but fall from 90 to 27. Only
    // their order tells this table from a contents page.
    for (int i = 0; i < 10; ++i) {
        numbers.push_back({72, 100.0 + 14 * i, "Row " + std::to_string(i)});
        numbers.push_back({540, 100.0 + 14 * i, std::to_string(90 - 7 * i), 10, false, true});
    }
    std::vector<std::tuple<double, std::string, std::string>> first;
    std::vector<std::tuple<double, std::string, std::string>> second;
    // Eight chapters on pages 1, 5, 9 and so on to 29.
    for (int i = 0; i < 8; ++i) {
        first.emplace_back(72, "Chapter " + std::to_string(i + 1), std::to_string(1 + 4 * i));
    }
    // The last contents page holds two entries only. It belongs to the run because its 40 and 44
    // go on rising from the 29 that ends the page before.
    second.emplace_back(72, "Index", "40");
    second.emplace_back(72, "Colophon", "44");
    const std::vector<PageText> pages =
        readPages({title, numbers, entries(first), entries(second), prose, prose});
    const auto found = ContentsLayout::findPages(pages);
    ASSERT_TRUE(found.has_value());
    // The range counts pages from 1 and includes both ends: the title is page 1, the table page 2,
    // and the contents are pages 3 and 4.
    EXPECT_EQ(*found, std::make_pair(3, 4));
    // With no contents page the answer is an empty optional, not an empty range.
    EXPECT_FALSE(ContentsLayout::findPages(readPages({title, numbers, prose})).has_value());
}

} // namespace
} // namespace quirewell
