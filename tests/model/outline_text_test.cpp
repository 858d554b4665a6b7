/*
 * Checks the text notation that tests use for outlines. A sample is parsed into a tree and its
 * titles and pages are compared one by one, then it is printed and parsed again to show that
 * nothing is lost. Text with broken indentation must throw.
 */
#include "support/outline_text.h"

#include <gtest/gtest.h>

namespace quirewell::testing {
namespace {

TEST(OutlineText, ParsesIndentedTreesAndPrintsThemBack) {
    const auto items = parseOutline(R"(
        Intro @1
          "" @2
          " padded "
            "ends like a page @4" @5
            Mail me @ home
        "quote \" and \\ backslash"
    )");
    ASSERT_EQ(items.size(), 2U);
    ASSERT_EQ(items[0]->children.size(), 2U);
    EXPECT_EQ(items[0]->children[0]->title, QString());
    EXPECT_EQ(items[0]->children[0]->page, 2);
    EXPECT_EQ(items[0]->children[1]->title, QStringLiteral(" padded "));
    // Only the number after the closing quote is the page, so the quoted "@4" stays in the title.
    EXPECT_EQ(items[0]->children[1]->children[0]->title, QStringLiteral("ends like a page @4"));
    EXPECT_EQ(items[0]->children[1]->children[0]->page, 5);
    EXPECT_EQ(items[0]->children[1]->children[1]->title, QStringLiteral("Mail me @ home"));
    EXPECT_EQ(items[1]->title, QStringLiteral(R"(quote " and \ backslash)"));
    EXPECT_EQ(printOutline(parseOutline(printOutline(items))), printOutline(items));
}

TEST(OutlineText, RejectsBrokenIndentation) {
    // Three spaces are no whole step, four skip a level under a root, and in the last text "B"
    // falls left of the first line.
    EXPECT_THROW(parseOutline("A\n   B"), std::invalid_argument);
    EXPECT_THROW(parseOutline("A\n    B"), std::invalid_argument);
    EXPECT_THROW(parseOutline("  A\nB"), std::invalid_argument);
}

} // namespace
} // namespace quirewell::testing
