#include "model/contents_parser.h"

#include "support/outline_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace quirewell;
using quirewell::testing::canonicalOutline;
using quirewell::testing::printOutline;

TEST(ContentsParser, LinesAsTheyComeOffAContentsPage) {
    using Style = PageLabelRange::Style;
    const PageLabels labels({{1, Style::lowerRoman, {}, 1}, {5, Style::decimal, {}, 1}});
    struct Case {
        const char* name;
        const char* text;
        int offset;
        const PageLabels* labels;
        const char* outline;
        const char* problems;
    };
    const Case cases[] = {
        {"leaders", "Introduction ........ 1\nInstalling · · · · 3\nUsing\t\t7\nIndex   9", 0,
         nullptr, "Introduction @1\nInstalling @3\nUsing @7\nIndex @9", ""},
        {"roman front matter, an offset", "Preface ..... v\nIntroduction ..... 1", 10, nullptr,
         "Preface @5\nIntroduction @11", ""},
        {"numbered but flat", "1 Getting started 1\n1.1 Install 2\n1.2 Run 3\n2 Use 5\nA Notes 9",
         0, nullptr,
         "\"1 Getting started\" @1\n  \"1.1 Install\" @2\n  \"1.2 Run\" @3\n\"2 Use\" @5\n"
         "\"A Notes\" @9",
         ""},
        {"indented", "Part One\t1\n    Chapter 1\t2\n        A section\t3\n    Chapter 2\t4", 0,
         nullptr, "\"Part One\" @1\n  \"Chapter 1\" @2\n    \"A section\" @3\n  \"Chapter 2\" @4",
         ""},
        {"a wrapped title", "2.3 Installing the program on\nwindows machines ..... 23", 0, nullptr,
         "\"2.3 Installing the program on windows machines\" @23", ""},
        {"headers left out",
         "Contents\nOne .... 1\n2\nTwo .... 3\nTable of Contents\nContents (continued)", 0, nullptr,
         "One @1\nTwo @3", ""},
        {"pages as printed labels", "Preface .... iii\nOne .... 1\nMissing .... xx", 0, &labels,
         "Preface @3\nOne @5\nMissing", "Line 3: no page is printed xx"},
        {"a number inside the title", "Windows 10 setup ..... 12", 0, nullptr,
         "\"Windows 10 setup\" @12", ""},
        {"no page takes the next entry's", "Part I\nChapter 1 ..... 3\nChapter 2 ..... 8", 0,
         nullptr, "\"Part I\" @3\n  \"Chapter 1\" @3\n  \"Chapter 2\" @8",
         "Line 1: no page; it takes the next entry's"},
        {"Chapter 3 is a title", "Chapter 3\nIntro 4", 0, nullptr, "\"Chapter 3\" @4\nIntro @4",
         "Line 1: no page; it takes the next entry's"},
    };
    for (const auto& c : cases) {
        ContentsParser::Options options;
        options.offset = c.offset;
        options.labels = c.labels;
        options.pageCount = 40;
        const ContentsParser::Result result =
            ContentsParser::parse(QString::fromUtf8(c.text), options);
        EXPECT_EQ(printOutline(result.items()), canonicalOutline(c.outline)) << c.name;
        EXPECT_EQ(result.problems.join("\n").toStdString(), c.problems) << c.name;
    }
}

// Indented deeper than any outline read from a file, a contents goes no deeper, and says so.
TEST(ContentsParser, NoDeeperThanAnyOutlineReadFromAFile) {
    QString text;
    for (int depth = 0; depth <= kMaxOutlineDepth; ++depth) {
        text += QString(depth, u' ') + QStringLiteral("Level %1 .... 1\n").arg(depth);
    }
    ContentsParser::Options options;
    options.pageCount = 1;
    const ContentsParser::Result result = ContentsParser::parse(text, options);
    ASSERT_EQ(result.entries.size(), std::size_t(kMaxOutlineDepth) + 1);
    EXPECT_EQ(result.entries.back().level, kMaxOutlineDepth - 1);
    EXPECT_EQ(result.problems, QStringList{QStringLiteral("Line %1: nested deeper than %2 levels; "
                                                          "read at the deepest")
                                               .arg(kMaxOutlineDepth + 1)
                                               .arg(kMaxOutlineDepth)});
}
