/*
 * Checks how lines copied from a printed contents become outline entries: where the title ends and
 * the page begins, how deep an entry lies, and which PDF page its number means. Each test hands
 * parse() a text with options and compares the printed tree and the list of problems, which names
 * lines counted from 1. Page numbers go through an offset or, where labels are given, through the
 * labels the document prints.
 */
#include "model/contents_parser.h"

#include "support/outline_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace quirewell;
using quirewell::testing::canonicalOutline;
using quirewell::testing::printOutline;

TEST(ContentsParser, LinesAsTheyComeOffAContentsPage) {
    using Style = PageLabelRange::Style;
    // PDF pages 1 to 4 print i to iv and the body starts at 5 with 1. So iii is page 3 and 1 is
    // page 5, while xx is printed nowhere and its entry is left without a page.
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
        // More than any page the table leads to, so no case runs into the end of the document.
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
    // Each line is indented one space more than the one before, from 0 up to the limit itself,
    // which makes one line more than there are levels.
    for (int depth = 0; depth <= kMaxOutlineDepth; ++depth) {
        text += QString(depth, u' ') + QStringLiteral("Level %1 .... 1\n").arg(depth);
    }
    ContentsParser::Options options;
    options.pageCount = 1;
    const ContentsParser::Result result = ContentsParser::parse(text, options);
    ASSERT_EQ(result.entries.size(), std::size_t(kMaxOutlineDepth) + 1);
    // Levels count from 0, so the deepest allowed is one below the limit. The last line is kept as
    // a sibling of the one before it, not dropped.
    EXPECT_EQ(result.entries.back().level, kMaxOutlineDepth - 1);
    EXPECT_EQ(result.problems, QStringList{QStringLiteral("Line %1: nested deeper than %2 levels; "
                                                          "read at the deepest")
                                               .arg(kMaxOutlineDepth + 1)
                                               .arg(kMaxOutlineDepth)});
}

// Indentation in any steady unit gives the levels; a stray space or an uneven indent nests
// nothing where the numbering says the entries are siblings; parts set at their chapters' level
// hold them; a number after one space belongs to the title where the other lines set their pages
// apart.
TEST(ContentsParser, LevelsFromTheIndentWithTheNumberingDeciding) {
    struct Case {
        const char* name;
        const char* text;
        const char* outline;
        const char* problems;
    };
    // In the stray-space case 1.2 is indented by five spaces between siblings at four, and in the
    // uneven one 1.1.2 by eight; their numbers keep both beside their siblings. Parts take in what
    // follows at the same indent until the next part, so Intro and Setup go under I Basics while
    // Preface, standing before it, stays outside. The 3 of "Python 3" follows a single space where
    // the other lines use dots, so it is no page and the entry borrows 5.
    const Case cases[] = {
        {"four spaces a level",
         "Intro .... 1\n    Setup .... 2\n        Linux .... 3\n    Use .... 4",
         "Intro @1\n  Setup @2\n    Linux @3\n  Use @4", ""},
        {"a stray space", "1 A .... 1\n    1.1 B .... 2\n     1.2 C .... 3\n    1.3 D .... 4",
         "\"1 A\" @1\n  \"1.1 B\" @2\n  \"1.2 C\" @3\n  \"1.3 D\" @4", ""},
        {"uneven indents of siblings",
         "1 A .... 1\n  1.1 B .... 2\n    1.1.1 C .... 3\n        1.1.2 D .... 4\n    1.1.3 E .... "
         "5",
         "\"1 A\" @1\n  \"1.1 B\" @2\n    \"1.1.1 C\" @3\n    \"1.1.2 D\" @4\n    \"1.1.3 E\" @5",
         ""},
        {"parts at the chapters' level",
         "Preface .... 1\nI Basics .... 2\nIntro .... 2\nSetup .... 3\nII Terminals .... 5\n"
         "Cairo .... 6",
         "Preface @1\n\"I Basics\" @2\n  Intro @2\n  Setup @3\n\"II Terminals\" @5\n  Cairo @6",
         ""},
        {"a title ending in a number",
         "Part I: Porting to Python 3\n    Introduction .... 5\n    Syntax .... 9",
         "\"Part I: Porting to Python 3\" @5\n  Introduction @5\n  Syntax @9",
         "Line 1: no page; it takes the next entry's"},
    };
    for (const auto& c : cases) {
        ContentsParser::Options options;
        options.pageCount = 40;
        const ContentsParser::Result result =
            ContentsParser::parse(QString::fromUtf8(c.text), options);
        EXPECT_EQ(printOutline(result.items()), canonicalOutline(c.outline)) << c.name;
        EXPECT_EQ(result.problems.join("\n").toStdString(), c.problems) << c.name;
    }
}

// A number that several pages print goes to the first of them at or after the entry before;
// where that leaves a choice, to the page its title stands on; else every page it could be is
// said, never one of them in silence.
TEST(ContentsParser, PagesThatPrintOneNumberAreToldApartOrSaid) {
    using Style = PageLabelRange::Style;
    // A cover printed "1", front matter i-iii, then the body from 1; a second part from 1 again.
    const PageLabels labels({{1, Style::decimal, {}, 1},
                             {2, Style::lowerRoman, {}, 1},
                             {5, Style::decimal, {}, 1},
                             {21, Style::decimal, {}, 1}});
    // Printed 1 stands on PDF pages 1, 5 and 21, printed 2 on 6 and 22, and printed 3 on 7 and 23.
    const QString text =
        QStringLiteral("Chapter One .... 1\nSection .... 2\nSecond part .... 1\nMore .... 3\n");
    ContentsParser::Options options;
    options.labels = &labels;
    options.pageCount = 40;

    // Nothing comes before Chapter One, so all three pages stay possible and the first is taken
    // and reported. After it the order decides: Section takes 6, Second part the first 1 from
    // there on, 21, and More then 23 rather than 7.
    const ContentsParser::Result unknown = ContentsParser::parse(text, options);
    EXPECT_EQ(printOutline(unknown.items()),
              canonicalOutline("\"Chapter One\" @1\nSection @6\n\"Second part\" @21\nMore @23"));
    EXPECT_EQ(unknown.entries[0].couldBe, (std::vector<int>{1, 5, 21}));
    EXPECT_EQ(unknown.problems.join("\n").toStdString(),
              "Line 1: printed page 1 could be PDF page 1, 5 or 21; read as 1");

    // The callback answers whether a title stands on a page. It settles Chapter One on 5, so no
    // candidates and no problem remain; it says no to the others, and they keep the pages the
    // order gave them.
    options.titleOn = [](const QString& title, int page) {
        return title == QStringLiteral("Chapter One") && page == 5;
    };
    const ContentsParser::Result found = ContentsParser::parse(text, options);
    EXPECT_EQ(printOutline(found.items()),
              canonicalOutline("\"Chapter One\" @5\nSection @6\n\"Second part\" @21\nMore @23"));
    EXPECT_TRUE(found.entries[0].couldBe.empty());
    EXPECT_TRUE(found.problems.isEmpty()) << found.problems.join("\n").toStdString();
}
