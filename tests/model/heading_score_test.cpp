/*
 * Scores a suggested heading outline against a reference one and checks the counts and the ratios
 * made from them. Both outlines are parsed from indented text, and one call yields counts over all
 * levels and over levels 1-2. The table checks the counts case by case, and the last test checks
 * the arithmetic on hand-made counts.
 */
#include "model/heading_outline.h"

#include "support/outline_text.h"

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::parseOutline;

struct Case {
    const char* name;
    const char* reference;
    const char* suggested;
    // The order is suggested, reference, matched, levelOk. So {3, 2, 2, 2} means three headings
    // suggested, two in the reference, both found and both at the right level.
    HeadingScore::Counts all;
    HeadingScore::Counts top;
    int topMatched = 0; // bookmarks of levels 1-2 matched at any level
    int topLevelOk = 0; // and of those, at their own level
};

// Scored as the structure-detection shared tasks do: titles and pages one to one, numbering and
// case aside; levels among the matched.
TEST(HeadingScore, CountsMatchesAndLevels) {
    // In "a level too deep", Intro slips to level 2 and Scope to level 3. Levels 1-2 then hold
    // Part and Intro on the suggested side, so `top` matches just Intro, while `topMatched` still
    // finds both reference bookmarks. In the title case, The Survey is left out of the reference
    // count and its children score as level 1. A lone top bookmark is not enough for that: in "a
    // level off" Intro stays counted.
    const std::vector<Case> cases = {
        {"the same outline",
         "Intro @1\n  Scope @1\n    Terms @2\nMethods @3",
         "Intro @1\n  Scope @1\n    Terms @2\nMethods @3",
         {4, 4, 4, 4},
         {3, 3, 3, 3},
         3,
         3},
        {"numbering, case and punctuation aside",
         "1 Intro @1\n  1.1 Scope: Why @1",
         "Chapter 1 INTRO @1\n  Scope why @1",
         {2, 2, 2, 2},
         {2, 2, 2, 2},
         2,
         2},
        {"another page is no match",
         "Intro @1\nMethods @3",
         "Intro @1\nMethods @4",
         {2, 2, 1, 1},
         {2, 2, 1, 1},
         1,
         1},
        {"a level off",
         "Intro @1\n  Scope @1",
         "Intro @1\nScope @1",
         {2, 2, 2, 1},
         {2, 2, 2, 1},
         2,
         1},
        // A level too deep drops out of levels 1-2, and is counted wrong there.
        {"a level too deep",
         "Intro @1\n  Scope @1",
         "Part @1\n  Intro @1\n    Scope @1",
         {3, 2, 2, 0},
         {2, 2, 1, 0},
         2,
         0},
        {"extra and missing items",
         "Intro @1\nMethods @3\nResults @5",
         "Intro @1\nFigure 2 @2\nMethods @3",
         {3, 3, 2, 2},
         {3, 3, 2, 2},
         2,
         2},
        {"one to one",
         "Notes @2\nNotes @4",
         "Notes @2\nNotes @2\nNotes @4",
         {3, 2, 2, 2},
         {3, 2, 2, 2},
         2,
         2},
        {"a single top bookmark over all is the document's title",
         "The Survey @1\n  Intro @1\n  Methods @3",
         "Intro @1\nMethods @3",
         {2, 2, 2, 2},
         {2, 2, 2, 2},
         2,
         2},
        {"levels 1-2 alone",
         "A @1\n  B @1\n    C @2",
         "A @1\n  B @1\n    C @2\n      D @3",
         {4, 3, 3, 3},
         {2, 2, 2, 2},
         2,
         2},
    };
    // Compares field by field, so a failure names the case, the level range and the count that is
    // off.
    const auto expectCounts = [](const HeadingScore::Counts& got, const HeadingScore::Counts& want,
                                 const std::string& what) {
        EXPECT_EQ(got.suggested, want.suggested) << what;
        EXPECT_EQ(got.reference, want.reference) << what;
        EXPECT_EQ(got.matched, want.matched) << what;
        EXPECT_EQ(got.levelOk, want.levelOk) << what;
    };
    for (const Case& c : cases) {
        const HeadingScore score =
            HeadingScore::score(parseOutline(c.reference), parseOutline(c.suggested));
        expectCounts(score.all, c.all, std::string(c.name) + ", all levels");
        expectCounts(score.top, c.top, std::string(c.name) + ", levels 1-2");
        EXPECT_EQ(score.topMatched, c.topMatched) << c.name;
        EXPECT_EQ(score.topLevelOk, c.topLevelOk) << c.name;
    }
}

TEST(HeadingScore, RatiosAndSums) {
    HeadingScore::Counts a{4, 5, 3, 2};
    EXPECT_DOUBLE_EQ(a.precision(), 0.75);
    EXPECT_DOUBLE_EQ(a.recall(), 0.6);
    // F1 is 2PR / (P + R), here with 0.75 + 0.6 = 1.35 as the divisor. Level accuracy divides by
    // the matched, not by all headings: 2 of 3.
    EXPECT_NEAR(a.f1(), 2 * 0.75 * 0.6 / 1.35, 1e-12);
    EXPECT_NEAR(a.levelAccuracy(), 2.0 / 3, 1e-12);
    // Adding sums the counts, not the ratios: {10, 10, 8, 7} gives a precision of 0.8, where
    // averaging 3/4 and 5/6 would give about 0.79.
    a += HeadingScore::Counts{6, 5, 5, 5};
    EXPECT_DOUBLE_EQ(a.precision(), 0.8);
    EXPECT_DOUBLE_EQ(a.recall(), 0.8);
    EXPECT_DOUBLE_EQ(a.levelAccuracy(), 7.0 / 8);
    // Nothing suggested or nothing to find scores nothing, not a division by zero.
    EXPECT_EQ(HeadingScore::Counts{}.f1(), 0);
    EXPECT_EQ(HeadingScore::Counts{}.levelAccuracy(), 0);
}

} // namespace
} // namespace quirewell
