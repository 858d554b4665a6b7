/*
 * Checks page labels, the printed numbers such as "iii" or "A-3", in both directions: from a page
 * to its label, and from a label or typed text back to a page. It also fixes their JSON form and
 * the messages for bad input. Several tests share one sample book, read as a document of 12 pages.
 * Pages count from 1, and a range runs until the next one starts. The exhaustive test trusts
 * labelOf and holds pageOf against a plain scan of it.
 */
#include "model/page_labels.h"

#include "model/type_error.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

using namespace quirewell;
using Style = PageLabelRange::Style;

namespace {

// Gives a missing label a text of its own, so that it cannot pass for an empty one.
std::string text(const std::optional<QString>& label) {
    return label ? label->toStdString() : "(none)";
}

// Roman front matter from page 2, arabic from 5, an appendix "A-1" from 9, unlabelled page 1.
PageLabels book() {
    // Each row is first page, style, prefix and first number. Page 11 lies two pages into the last
    // range, so its number is 1 + 2 and its label "A-3".
    return PageLabels({{2, Style::lowerRoman, {}, 1},
                       {5, Style::decimal, {}, 1},
                       {9, Style::decimal, QStringLiteral("A-"), 1}});
}

} // namespace

TEST(PageLabels, NumbersInEachStyle) {
    struct Case {
        Style style;
        int number;
        const char* text;
    };
    // Letters are repeated, not counted as in spreadsheet columns: 28 is 26 + 2, so the second
    // letter is written twice, "bb", and 53 is 2 * 26 + 1, so "A" is written three times.
    const Case cases[] = {
        {Style::decimal, 1, "1"},
        {Style::decimal, 250, "250"},
        {Style::upperRoman, 4, "IV"},
        {Style::lowerRoman, 9, "ix"},
        {Style::lowerRoman, 14, "xiv"},
        {Style::upperRoman, 1994, "MCMXCIV"},
        {Style::upperRoman, 3999, "MMMCMXCIX"},
        // Past 3999, a thousand more is one "M" more.
        {Style::upperRoman, 5001, "MMMMMI"},
        {Style::upperLetters, 1, "A"},
        {Style::upperLetters, 26, "Z"},
        {Style::upperLetters, 27, "AA"},
        {Style::lowerLetters, 28, "bb"},
        {Style::upperLetters, 52, "ZZ"},
        {Style::upperLetters, 53, "AAA"},
        {Style::none, 7, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PageLabels::numberText(c.style, c.number).toStdString(), c.text)
            << PageLabels::styleName(c.style) << " " << c.number;
    }
}

TEST(PageLabels, EachPagesLabel) {
    struct Case {
        std::vector<PageLabelRange> ranges;
        int page;
        const char* label;
    };
    // Numbering goes on from the range's first number: with 17 on page 1, page 3 shows 17 + 2 =
    // 19. A letter range starting at 26 passes from "Z" to "AA" on its second page.
    const Case cases[] = {
        {book().ranges(), 1, "(none)"}, // before the first range
        {book().ranges(), 2, "i"},
        {book().ranges(), 4, "iii"},
        {book().ranges(), 5, "1"},
        {book().ranges(), 8, "4"},
        {book().ranges(), 9, "A-1"},
        {book().ranges(), 11, "A-3"},
        {{{1, Style::decimal, {}, 17}}, 3, "19"},
        {{{1, Style::none, QStringLiteral("Cover"), 1}}, 2, "Cover"}, // the prefix alone
        {{{1, Style::upperLetters, QStringLiteral("App. "), 26}}, 2, "App. AA"},
        // Of two ranges on one page, the later wins.
        {{{1, Style::decimal, {}, 1}, {1, Style::lowerRoman, {}, 1}}, 1, "i"},
        {{}, 1, "(none)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(PageLabels(c.ranges).labelOf(c.page)), c.label) << c.page;
    }
}

TEST(PageLabels, APageFromItsLabel) {
    struct Case {
        const char* label;
        std::optional<int> page;
    };
    const PageLabels labels = book();
    // A label must fall inside its range. "xx" is a proper roman 20, but the roman pages stop at
    // "iii" on page 4, and "A-9" would be page 17.
    const Case cases[] = {
        {"iii", 4}, {"III", 4}, {"A-3", 11},           {"a-3", 11},
        {"1", 5},   {"xx", {}}, {"A-9", std::nullopt}, // past the document's 12 pages
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labels.pageOf(QString::fromUtf8(c.label), 12), c.page) << c.label;
    }
    // As written first, then ignoring case.
    const PageLabels both({{1, Style::lowerRoman, {}, 1}, {3, Style::upperRoman, {}, 1}});
    // Page 1 prints "i" and page 3 prints "I". If case were ignored from the start, "I" would stop
    // at page 1, so an exact match in a later range has to win over a loose one in an earlier
    // range.
    EXPECT_EQ(both.pageOf(QStringLiteral("I"), 4), 3);
    EXPECT_EQ(both.pageOf(QStringLiteral("i"), 4), 1);
}

TEST(PageLabels, JsonBothWaysAndStrictErrors) {
    const PageLabels labels = book();
    const Json json = labels.toJson();
    // The whole text is compared, so the order of the keys and the writing of default values are
    // fixed too.
    EXPECT_EQ(json.dump(), R"([{"firstPage":2,"style":"lowerRoman","prefix":"","firstNumber":1},)"
                           R"({"firstPage":5,"style":"decimal","prefix":"","firstNumber":1},)"
                           R"({"firstPage":9,"style":"decimal","prefix":"A-","firstNumber":1}])");
    EXPECT_EQ(PageLabels::fromJson(json), labels);
    // Only "firstPage" is required; the style falls back to decimal, the prefix to empty and the
    // first number to 1.
    EXPECT_EQ(PageLabels::fromJson(Json::parse(R"([{"firstPage": 3}])")).ranges(),
              std::vector<PageLabelRange>({{3, Style::decimal, {}, 1}}));

    struct Case {
        const char* json;
        const char* message;
    };
    // Leaving out "firstPage" gives the same message as 0. A page given as a string is refused for
    // its type, even if its digits would make a valid page.
    const Case cases[] = {
        {R"({"firstPage": 1})", "\"pageLabels\" must be an array, not an object"},
        {R"([3])", "a page label range must be an object, not an integer"},
        {R"([{"style": "decimal"}])", "a page label range's \"firstPage\" must be 1 or more"},
        {R"([{"firstPage": "2"}])",
         "a page label range's \"firstPage\" must be an integer or null, not a string"},
        {R"([{"firstPage": 0}])", "a page label range's \"firstPage\" must be 1 or more"},
        {R"([{"firstPage": 1, "style": "roman"}])",
         "a page label range's \"style\" must be one of none, decimal, upperRoman, lowerRoman, "
         "upperLetters, lowerLetters, not \"roman\""},
        {R"([{"firstPage": 1, "firstNumber": 0}])",
         "a page label range's \"firstNumber\" must be 1 or more"},
        {R"([{"firstPage": 1, "prefix": 5}])",
         "a page label range's \"prefix\" must be a string or null, not an integer"},
    };
    for (const auto& c : cases) {
        try {
            PageLabels::fromJson(Json::parse(c.json));
            // This records the failure without throwing, so the remaining cases still run.
            ADD_FAILURE() << c.json << " was taken";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.json;
        }
    }
}

TEST(PageLabels, WhatTypedTextGives) {
    struct Case {
        bool labelled;
        bool printed; // plain numbers mean printed numbers
        const char* text;
        std::optional<int> page;
        bool unknown;
    };
    // Plain "7" is page 7, but as a printed number "3" is the label 3, found on page 5 + 2 = 7.
    // Roman and prefixed labels are looked up either way. Printed "40" is unknown because the
    // decimal range ends at "4", while empty text gives no page without being unknown. Without
    // labels, "7" is page 7 even when printed numbers are asked for.
    const Case cases[] = {
        {true, false, "7", 7, false},     {true, false, " iii ", 4, false},
        {true, false, "A-3", 11, false},  {true, false, "xlii", {}, true},
        {true, false, "", {}, false},     {true, true, "3", 7, false},
        {true, true, "40", {}, true},     {true, true, "iii", 4, false},
        {false, false, "iii", {}, false}, // without labels, no page, as before
        {false, true, "7", 7, false},
    };
    for (const auto& c : cases) {
        const PageLabels labels = c.labelled ? book() : PageLabels();
        const PageLabels::Typed typed = labels.typed(QString::fromUtf8(c.text), 12, c.printed);
        EXPECT_EQ(typed.page, c.page) << c.text << " " << c.printed;
        EXPECT_EQ(typed.unknown, c.unknown) << c.text << " " << c.printed;
    }
}

// Found range by range, a label gives the first page that shows it, as reading every page's
// label in turn would.
TEST(PageLabels, APageFromItsLabelIsTheFirstPageShowingIt) {
    // The ranges are chosen for their edges: letters running from "Y" to "AA" before lower case
    // starts again at "a", decimal numbers that occur twice, and roman numbers that pass 3999 on
    // page 11.
    const std::vector<PageLabels> cases = {
        book(),
        PageLabels({{1, Style::upperLetters, {}, 25}, {4, Style::lowerLetters, {}, 1}}),
        PageLabels({{1, Style::none, QStringLiteral("Cover"), 1},
                    {2, Style::decimal, {}, 1},
                    {6, Style::decimal, {}, 1}, // the numbers again
                    {9, Style::upperRoman, QStringLiteral("App "), 3998}}),
    };
    const int pageCount = 12;
    for (const PageLabels& labels : cases) {
        for (int page = 1; page <= pageCount; ++page) {
            const auto label = labels.labelOf(page);
            if (!label) {
                continue;
            }
            int first = 1;
            // The loop needs no bound: the current page shows the label itself, so the scan stops
            // there at the latest.
            while (labels.labelOf(first) != label) {
                ++first;
            }
            EXPECT_EQ(labels.pageOf(*label, pageCount), first) << label->toStdString();
            // Labels such as "Y" are found here only by ignoring case. Which page is found is not
            // checked, only that there is one.
            EXPECT_EQ(labels.pageOf(label->toLower(), pageCount).has_value(), true);
            // Where several pages print it, the one nearest a given page: the page itself.
            int printing = 0;
            for (int other = 1; other <= pageCount; ++other) {
                printing += labels.labelOf(other) == label ? 1 : 0;
            }
            int pages = 0;
            // The current page is at distance 0 and so must win over others with the same label.
            // In the third set "1" is printed on pages 2 and 6: asked near page 6, the answer is 6
            // and the count is 2.
            EXPECT_EQ(labels.pageOf(*label, pageCount, page, &pages), page) << label->toStdString();
            EXPECT_EQ(pages, printing) << label->toStdString();
        }
    }
    // The cover and the first chapter both print "1": the one nearer the item's page.
    const PageLabels twice({{1, Style::decimal, {}, 1}, {4, Style::decimal, {}, 1}});
    EXPECT_EQ(twice.typed(QStringLiteral("1"), 12, true).page, 1);
    // From page 9, page 4 is 5 away and page 1 is 8 away. Without a page to be near, as in the
    // check before, the first one is taken.
    EXPECT_EQ(twice.typed(QStringLiteral("1"), 12, true, 9).page, 4);
    EXPECT_EQ(twice.typed(QStringLiteral("1"), 12, true, 9).printedOn, 2);
    EXPECT_EQ(twice.typed(QStringLiteral("2"), 12, true, 2).page, 2);
    EXPECT_EQ(book().pageOf(QStringLiteral("iiii"), 12), std::nullopt) << "not as it is written";
    EXPECT_EQ(book().pageOf(QStringLiteral("A-9"), 12), std::nullopt) << "past the last page";
    // Numbers start at 1 and are printed without a sign, so no page shows "0" or "+1".
    EXPECT_EQ(book().pageOf(QStringLiteral("0"), 12), std::nullopt);
    EXPECT_EQ(book().pageOf(QStringLiteral("+1"), 12), std::nullopt);
}
