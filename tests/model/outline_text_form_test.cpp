#include "model/outline_text_form.h"

#include "support/outline_text.h"

#include <gtest/gtest.h>

#include <utility>

#include <string>

using namespace quirewell;
using quirewell::testing::canonicalOutline;
using quirewell::testing::parseOutline;
using quirewell::testing::printOutline;

TEST(OutlineTextForm, WrittenAndReadBackAsItWas) {
    const char* outlines[] = {
        "Intro @1\n  Part A @2\n    Detail @3\n  Part B @4\nEnd @9",
        "\"  Padded  \" @1\nWindows 10 setup @12\n  Chapter 3: 2.1 @13",
        "Café — ½ @2\n  日本語 @3\nNo page\n  Under no page @5",
        "Deep @1\n  Deeper @1\n    Deepest @1\nBack @2",
        "\"\" @1\n  \"\" @1\n\"   \" @2",
    };
    for (const char* outline : outlines) {
        const OutlineList items = parseOutline(outline);
        const QString text = OutlineTextForm::write(items);
        const OutlineTextForm::Read read = OutlineTextForm::read(text);
        EXPECT_EQ(printOutline(read.items), printOutline(items)) << text.toStdString();
        EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join("\n").toStdString();
    }
}

TEST(OutlineTextForm, TheFormAsWritten) {
    const PageLabels labels({{1, PageLabelRange::Style::lowerRoman, {}, 1},
                             {3, PageLabelRange::Style::decimal, {}, 1}});
    const OutlineList items = parseOutline("Preface @2\n  \"Tab\\there\" @4\n\"\" @5\nNo page");
    EXPECT_EQ(OutlineTextForm::write(items, &labels).toStdString(),
              "Preface\t2 [ii]\n\tTab here\t4 [2]\n \t5 [3]\nNo page\n");
    EXPECT_EQ(OutlineTextForm::write(items).toStdString(),
              "Preface\t2\n\tTab here\t4\n \t5\nNo page\n");
    // The printed number follows from the page: what is in brackets is not read.
    EXPECT_EQ(printOutline(OutlineTextForm::read("Preface\t2 [xv]\r\n").items),
              canonicalOutline("Preface @2"));
}

TEST(OutlineTextForm, LinesThatCannotBeReadAsTheyStandAreSaid) {
    struct Case {
        const char* text;
        const char* outline;
        const char* problems;
    };
    const Case cases[] = {
        {"A\t1\n\t\t\tB\t2\n", "A @1\n  B @2",
         "Line 2: nested deeper than the line before allows; read one level under it"},
        {"\tA\t1\n", "A @1",
         "Line 1: nested deeper than the line before allows; read one level under it"},
        {"A\t1\nB\tpage two\n\n", "A @1\nB", "Line 2: \"page two\" is no page number"},
        {"\n \n\t\n", "", ""},
        // An editor that turned each tab into spaces: the unit is the least indent.
        {"One\t3\n    Two\t4\n        Deep\t5\n    Back\t6\n",
         "One @3\n  Two @4\n    Deep @5\n  Back @6", ""},
        // Spaces that are no steady unit, or a first line indented, are part of the titles.
        {"One\t3\n    Two\t4\n      Odd\t5\n", "One @3\n\"    Two\" @4\n\"      Odd\" @5", ""},
        {" \t3\n  Two\t4\n", "\"\" @3\n\"  Two\" @4", ""},
    };
    for (const auto& c : cases) {
        const OutlineTextForm::Read read = OutlineTextForm::read(QString::fromUtf8(c.text));
        EXPECT_EQ(printOutline(read.items), canonicalOutline(c.outline)) << c.text;
        EXPECT_EQ(read.problems.join("\n").toStdString(), c.problems) << c.text;
    }
}

// Text nested deeper than any outline read from a file goes no deeper: it would be deep enough
// to overflow the stack of the walks over the tree. What was clamped is said.
TEST(OutlineTextForm, NoDeeperThanAnyOutlineReadFromAFile) {
    QString text;
    for (int depth = 0; depth <= kMaxOutlineDepth; ++depth) {
        text += QString(depth, u'\t') + QStringLiteral("Level %1\t1\n").arg(depth);
    }
    const OutlineTextForm::Read read = OutlineTextForm::read(text);
    OutlineItemPtr parent;
    OutlineItemPtr deepest = read.items.front();
    int depth = 0;
    while (!deepest->children.empty()) {
        parent = std::exchange(deepest, deepest->children.front());
        ++depth;
    }
    EXPECT_EQ(depth, kMaxOutlineDepth - 1);
    ASSERT_EQ(parent->children.size(), 2U) << "the last line beside the one before";
    EXPECT_EQ(read.problems, QStringList{QStringLiteral("Line %1: nested deeper than %2 levels; "
                                                        "read at the deepest")
                                             .arg(kMaxOutlineDepth + 1)
                                             .arg(kMaxOutlineDepth)});
}
