/*
 * Checks outline trees through their text and JSON forms: a test reads a tree from indented text
 * or JSON, runs one operation on it and compares the printed result with the expected outline.
 * Pointer, serial and address comparisons cover what printing can't show, namely whether items,
 * child lists and kept entries are shared or separate. The tests follow an outline from creation
 * through copying, snapshots, trimming and JSON, and end with the nesting limit and malformed
 * input. Origins must be numbered before the tests that match a draft to a file, since an entry is
 * looked up by that number.
 */
#include "model/outline_item.h"
#include "model/outline_json_printer.h"
#include "model/outline_snapshot.h"
#include "model/type_error.h"

#include "support/outline_text.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::parseOutline;
using testing::printOutline;

// Walks two trees of the same shape side by side.
void forEachPair(const OutlineList& a, const OutlineList& b,
                 const std::function<void(const OutlineItemPtr&, const OutlineItemPtr&)>& visit) {
    // The size check must come first, as b is indexed with a's positions. A fatal assertion leaves
    // just this call, so after a mismatch deeper down the callers go on with the remaining
    // siblings.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        visit(a[i], b[i]);
        forEachPair(a[i]->children, b[i]->children, visit);
    }
}

// Growing the first item's list must not show in the second, which would happen if items made
// without children shared one default list. The page is optional as well: left out it has no
// value, which differs from any number.
TEST(OutlineItem, ItemsMadeWithoutChildrenHaveListsOfTheirOwn) {
    auto first = OutlineItem::create(QStringLiteral("First"));
    auto second = OutlineItem::create(QStringLiteral("Second"), 4);
    first->children.push_back(OutlineItem::create(QStringLiteral("Child")));

    EXPECT_EQ(first->children.size(), 1U);
    EXPECT_TRUE(second->children.empty());
    EXPECT_EQ(second->page, 4);
    EXPECT_FALSE(first->page.has_value());
    EXPECT_NE(first->serial(), second->serial());
}

TEST(OutlineItem, GivenChildrenBecomeTheItemsChildren) {
    auto child = OutlineItem::create(QStringLiteral("Child"));
    // The pointer is compared below, not the title: create() takes the given item itself into the
    // list, so a later change through `child` shows in the parent.
    auto parent = OutlineItem::create(QStringLiteral("Parent"), 1, OutlineList{child});
    ASSERT_EQ(parent->children.size(), 1U);
    EXPECT_EQ(parent->children[0], child);
}

TEST(OutlineItem, CopyMakesNewItemsAtEveryLevel) {
    const auto source = parseOutline(R"(
        Book @1
          Chapter @2
            Section @3
    )");
    const auto copied = source[0]->copy();

    EXPECT_EQ(printOutline(copied), printOutline(source));
    // copy() returns one item, so it is wrapped in a list to match the shape of `source`, which
    // holds the single root.
    forEachPair(source, {copied}, [](const OutlineItemPtr& a, const OutlineItemPtr& b) {
        EXPECT_NE(a, b);
        EXPECT_NE(a->serial(), b->serial());
    });
    // The edits are made below the root on purpose. A copy that duplicated the root alone would
    // still print the same, and would fail once a shared grandchild is renamed or a shared child
    // list grows.
    copied->children[0]->children[0]->title = QStringLiteral("Renamed");
    copied->children[0]->children.push_back(OutlineItem::create(QStringLiteral("New")));
    EXPECT_EQ(printOutline(source), canonicalOutline(R"(
        Book @1
          Chapter @2
            Section @3
    )"));
}

// Copies share what the file said of their entry until one of them changes it.
TEST(OutlineItem, CopiesShareTheKeptEntryUntilOneChangesIt) {
    const OutlineItemPtr item = OutlineItem::create(QStringLiteral("A"), 3);
    item->kept = KeptEntry{};
    item->kept.edit().view = "[/XYZ 0 700 0]";
    const OutlineItemPtr copied = item->copy();
    // Comparing addresses tells sharing from equality: two entries with the same contents would
    // pass a plain comparison, but here both items must refer to one stored entry.
    EXPECT_EQ(&*copied->kept, &*item->kept);
    // edit() is the step that separates the two: it gives the copy an entry of its own before the
    // change, so the source keeps its view while the copy's is gone.
    copied->kept.edit().dropTarget();
    EXPECT_NE(&*copied->kept, &*item->kept);
    EXPECT_EQ(item->kept->view, "[/XYZ 0 700 0]");
    EXPECT_FALSE(copied->kept->view.has_value());
    EXPECT_FALSE(copied->kept == item->kept);
    // Assigning the entry back makes the two equal again, so equality depends on the contents and
    // not on the item that holds them.
    copied->kept = item->kept;
    EXPECT_TRUE(copied->kept == item->kept);
}

// A snapshot gives the outline back as it was when taken, whatever was edited since, in new
// items that share the kept entries; a chain as deep as the limit takes no recursion.
TEST(OutlineSnapshot, GivesTheOutlineBackAsItWasWhenTaken) {
    const Json written = Json::parse(R"json([
        {"title": "A", "page": 3, "origin": 0, "style": {"bold": true}, "closed": true,
         "pdfEntry": {"page": 3, "view": "[/XYZ 72 540 null]", "object": "12 0 R"},
         "children": [{"title": "A1", "page": 4, "children": [
                          {"title": "A1a", "page": null, "children": []}]},
                      {"title": "A2", "page": 5, "origin": 2, "children": []}]},
        {"title": "B", "page": 1, "target": {"fit": "Fit"}, "children": []},
        {"title": "C", "page": 2, "children": []}])json");
    const OutlineList items = OutlineItem::listFromJson(written);
    // The snapshot has to be taken before the edits below. They touch different kinds of state: a
    // title, a list of children, a style and a kept entry that the snapshot shares until edit()
    // splits it off.
    const OutlineSnapshot snapshot(items);
    items[0]->title = QStringLiteral("Edited");
    items[0]->children[0]->children.clear();
    items[1]->style = OutlineStyle();
    items[0]->kept.edit().page = 9;

    const OutlineList again = snapshot.items();
    // The expected side reads the same JSON afresh and writes it out again, since the writer adds
    // keys the input lacks, such as the target derived from a kept view. OriginKeys::all brings
    // the origins into the comparison, including the items that have none.
    EXPECT_EQ(OutlineItem::listToJson(again, OriginKeys::all),
              OutlineItem::listToJson(OutlineItem::listFromJson(written), OriginKeys::all));
    EXPECT_NE(again[0], items[0]);
    EXPECT_TRUE(OutlineSnapshot().items().empty());

    OutlineList chain{OutlineItem::create(QStringLiteral("0"))};
    // Each title holds the item's depth, so the loop stops by itself when the title reaches the
    // limit. The chain runs from "0" to the limit, one item more than kMaxOutlineDepth, and is
    // built step by step without recursion.
    for (OutlineItemPtr at = chain[0]; int(at->title.toInt()) < kMaxOutlineDepth;) {
        at->children.push_back(OutlineItem::create(QString::number(at->title.toInt() + 1)));
        at = at->children[0];
    }
    OutlineItemPtr deepest = OutlineSnapshot(chain).items()[0];
    // Starting at "0", kMaxOutlineDepth steps down lead to the item titled with the limit. The
    // size check comes before the index, so a chain cut short fails here instead of reading past
    // an empty list.
    for (int depth = 0; depth < kMaxOutlineDepth; ++depth) {
        ASSERT_EQ(deepest->children.size(), 1U);
        deepest = deepest->children[0];
    }
    EXPECT_EQ(deepest->title, QString::number(kMaxOutlineDepth));
}

// Printed an item at a time, an outline reads exactly as its whole JSON dumped: nested and
// empty lists, titles beyond ASCII and with quotes, kept entries, labels after pages, at the
// top and deeper in.
TEST(OutlineJsonPrinter, PrintsWhatTheWholeJsonDumps) {
    const OutlineList items = OutlineItem::listFromJson(Json::parse(R"json([
        {"title": "Pr\u00e9face \"1\"", "page": 2, "children": []},
        {"title": "A", "page": 5, "style": {"bold": true},
         "pdfEntry": {"page": 5, "view": "[/XYZ 72 540 null]", "object": "12 0 R"},
         "children": [{"title": "A1", "page": 9, "children": [
                          {"title": "\u7b2c\u4e00\u7ae0", "page": null, "children": []}]},
                      {"title": "", "page": 1, "children": []}]}])json"));
    // The first range starts at page 2 in lower-case roman numerals, the second at page 5 with the
    // prefix "A-", and both count from 1. Page 2 is therefore "i", and page 9 is the fifth page of
    // its range, 9 - 5 + 1 = 5, giving "A-5".
    const PageLabels labels({{2, PageLabelRange::Style::lowerRoman, {}, 1},
                             {5, PageLabelRange::Style::decimal, QStringLiteral("A-"), 1}});
    const PageLabels none;
    // Labels, an empty set of labels and no labels at all must each give the same text as the
    // dump. The cast is needed because a braced list has to have one element type, and a bare
    // nullptr has another.
    for (const PageLabels* given : {&labels, &none, static_cast<const PageLabels*>(nullptr)}) {
        for (const OutlineList& outline : {items, OutlineList{}}) {
            for (int level : {0, 1, 3}) {
                std::ostringstream printed;
                // print() starts right at the list's bracket and indents the lines after it, so
                // the caller writes the indent of the first line: level 3 means six spaces. The
                // expected text gets the same prefix.
                printed << std::string(std::size_t(level) * 2, ' ');
                OutlineJsonPrinter::print(printed, outline, OriginKeys::none, given, level);
                Json wrapped = OutlineJsonPrinter::toJson(outline, OriginKeys::none, given);
                // Wrapping the list in one object per level makes dump(2) indent it as deeply as
                // print() is asked to, which gives a reference for nested output without a second
                // printer.
                for (int l = 0; l < level; ++l) {
                    wrapped = Json::object({{"x", wrapped}});
                }
                // The dump of the nested wrapping, cut down to the list's own lines.
                std::string whole = wrapped.dump(2);
                // Each round peels off one wrapper. The substr skips to just after `"x": `, which
                // is five characters long, and the resize cuts from the last line break, removing
                // the wrapper's closing brace. At level 1 an empty outline goes from an object
                // around `"x": []` to plain `[]`.
                for (int l = 0; l < level; ++l) {
                    whole = whole.substr(whole.find("\"x\": ") + 5);
                    whole.resize(whole.rfind('\n'));
                }
                EXPECT_EQ(printed.str(), std::string(std::size_t(level) * 2, ' ') + whole)
                    << "level " << level;
            }
        }
    }
    const Json labelled = OutlineJsonPrinter::toJson(items, OriginKeys::none, &labels);
    EXPECT_EQ(labelled[0]["pageLabel"], "i");
    EXPECT_EQ(labelled[1]["children"][0]["pageLabel"], "A-5");
    // The position of the keys matters, not just their presence: the label stands third, right
    // after title and page, so a reader of the file sees it beside the number it belongs to.
    EXPECT_EQ(labelled[1].begin().key(), "title");
    EXPECT_EQ(std::next(labelled[1].begin(), 2).key(), "pageLabel");
}

TEST(OutlineItem, TrimmedStripsTitlesAndDropsBlankSubtrees) {
    const auto source = parseOutline(R"(
        "  Intro  " @1
          ""
          "   "
            Kept only if its parent were @4
          " Part A " @2
          B
            "two  spaces  inside "
            "	"
    )");
    // A blank title takes its whole subtree along, so the item on page 4 goes although its own
    // title has text. Spaces within a title stay: "two  spaces  inside " loses just the one at its
    // end.
    const auto result = source[0]->trimmed();

    EXPECT_EQ(printOutline(result), canonicalOutline(R"(
        Intro @1
          Part A @2
          B
            two  spaces  inside
    )"));
    // trimmed() builds a new tree. The source must still have its padded title and its four
    // children, the blank ones among them, because the tree being edited goes on being used after
    // a save.
    EXPECT_EQ(source[0]->title, QStringLiteral("  Intro  "));
    EXPECT_EQ(source[0]->children.size(), 4U);
}

TEST(OutlineItem, SingleLineTitleJoinsLinesWithOneSpace) {
    struct Case {
        const char16_t* text;
        const char16_t* title;
    };
    // A run of white space becomes one space even without a line break in it, as the no-break and
    // em spaces after "A" show. U+0085 is treated differently by place: inside a title it stays,
    // at the ends it is stripped along with the rest. Text of white space alone gives an empty
    // title.
    const Case cases[] = {
        {u"  Chapter 1\n    Getting started \t", u"Chapter 1 Getting started"},
        {u"A\u00A0\u2003 B\r\nC", u"A B C"},
        {u"Keep\u0085this", u"Keep\u0085this"},
        {u"\u0085 Outer \u0085", u"Outer"},
        {u" \n\t ", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutlineItem::singleLineTitle(QString::fromUtf16(c.text)),
                  QString::fromUtf16(c.title));
    }
}

TEST(OutlineItem, TrimmedKeepsTheItemItselfWhenItsTitleIsBlank) {
    const auto source = parseOutline(R"(
        "   "
          " A "
          " "
    )");
    // trimmed() has to return an item, so a blank root stays with an empty title and keeps its
    // children. The rule that drops blank subtrees applies from its children down; trimmedList()
    // applies it to the top level as well.
    EXPECT_EQ(printOutline(source[0]->trimmed()), canonicalOutline(R"(
        ""
          A
    )"));
}

TEST(OutlineItem, TrimmedListDropsBlankItemsAtTheTopToo) {
    const auto source = parseOutline(R"(
        " "
          Lost with its parent @2
        " Kept " @1
          ""
        "\t"
    )");
    // One line is left: the first item is blank and takes its child on page 2 with it, the last is
    // blank too, and the kept one loses its blank child.
    EXPECT_EQ(printOutline(OutlineItem::trimmedList(source)), "Kept @1\n");
    EXPECT_TRUE(OutlineItem::trimmedList({}).empty());
}

// A title as the PDF gave it is the file's, not something the user typed: it is written as it
// was, blank or not. Once the user changes it, the save's rules apply.
TEST(OutlineItem, TitlesAsTheFileGaveThemAreNeitherTrimmedNorDropped) {
    // Builds an item whose title matches what the file gave, or, with `typed`, one whose title was
    // set afterwards while the kept entry still holds the old one. The child makes a dropped item
    // plain to see, as its line would vanish too.
    const auto asRead = [](const char* title, const char* typed = nullptr) {
        OutlineItemPtr item = OutlineItem::create(
            QString::fromUtf8(title), 1, {OutlineItem::create(QStringLiteral("Child"), 2)});
        item->kept = KeptEntry{};
        item->kept.edit().title = "(" + std::string(title) + ")";
        item->kept.edit().titleAsRead = QString::fromUtf8(title);
        if (typed != nullptr) {
            item->title = QString::fromUtf8(typed);
        }
        return item;
    };
    // Five of the six survive. "Typed" changed to a blank is dropped with its child, and "A"
    // changed to " Typed " is trimmed. The last was set to the very text the file gave, which
    // counts as unchanged, so " B " keeps its spaces: the comparison is by text, not by whether an
    // edit took place.
    const OutlineList items = {
        asRead(""),           asRead("   "),          asRead(" Arrows "),
        asRead("Typed", " "), asRead("A", " Typed "), asRead(" B ", " B "),
    };
    EXPECT_EQ(printOutline(OutlineItem::trimmedList(items)), canonicalOutline(R"(
        "" @1
          Child @2
        "   " @1
          Child @2
        " Arrows " @1
          Child @2
        Typed @1
          Child @2
        " B " @1
          Child @2
    )"));
    // The same after a draft or the command line carried them as JSON.
    EXPECT_EQ(printOutline(OutlineItem::trimmedList(
                  OutlineItem::listFromJson(OutlineItem::listToJson(items)))),
              printOutline(OutlineItem::trimmedList(items)));
}

TEST(OutlineItem, TrimTitleUsesTheWholeWhiteSpaceSet) {
    // This set is wider than what QChar::isSpace accepts: U+FEFF is a format character, so
    // QString::trimmed() would leave it in place and can't stand in for trimTitle().
    const char16_t spaces[] = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020,
                               0x0085, 0x00A0, 0x1680, 0x2000, 0x2005, 0x200A,
                               0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
    for (const char16_t space : spaces) {
        const QString s(QChar{space});
        // Two in front and one behind are stripped while the one between A and B stays, so the
        // trimming covers runs at both ends and leaves the inside alone. isBlankTitle() has to
        // agree with it on the same set.
        EXPECT_EQ(OutlineItem::trimTitle(s + s + "A" + s + "B" + s), "A" + s + "B")
            << "U+" << std::hex << int(space);
        EXPECT_TRUE(OutlineItem::isBlankTitle(s));
    }
    // Look like space but are not in the set.
    const char16_t others[] = {0x0008, 0x180E, 0x200B, 0x200C, 0x2060, 0x00AD};
    for (const char16_t other : others) {
        const QString s(QChar{other});
        EXPECT_EQ(OutlineItem::trimTitle(s + "A" + s), s + "A" + s)
            << "U+" << std::hex << int(other);
        EXPECT_FALSE(OutlineItem::isBlankTitle(s));
    }
}

TEST(OutlineItem, HighestKnownPage) {
    struct Case {
        const char* tree;
        std::optional<int> expected;
    };
    // The item's own page counts along with those below it, at any depth: 12 at the root beats its
    // children, and 9 two levels down beats 2, 3 and 5. Without a page anywhere the result is
    // empty, which must stay distinct from 0, the highest of 0 and -3.
    const Case cases[] = {
        {"Alone", std::nullopt},
        {"Root\n  Child\n    Grandchild", std::nullopt},
        {"Root @12\n  A @3\n  B @5", 12},
        {"Root @2\n  A @3\n    B @9\n  C @5", 9},
        {"Root\n  A\n    B\n      C @40", 40},
        {"Root @0\n  A @-3", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseOutline(c.tree)[0]->highestKnownPage(), c.expected) << c.tree;
    }
}

TEST(OutlineItem, ToJsonWritesTheThreeKeysInOrder) {
    const auto items = parseOutline(R"(
        Intro @3
          Detail
    )");
    // The dump is compared as text because comparing parsed values might not show the order of
    // keys. A missing page is written as null and a leaf still has an empty list, so a reader
    // finds the same three keys in both items.
    EXPECT_EQ(items[0]->toJson().dump(), R"({"title":"Intro","page":3,"children":[)"
                                         R"({"title":"Detail","page":null,"children":[]}]})");
    EXPECT_EQ(OutlineItem::create(QString::fromUtf8("Über “quotes”"))->toJson()["title"],
              "Über “quotes”");
}

TEST(OutlineItem, FromJsonReadsWhatToJsonWrote) {
    const auto source = parseOutline(R"(
        Preface @1
        Chapter 1 @3
          "  spaced  " @4
            Deep
        ""
    )");
    // Writing and reading do no trimming: the padded title and the blank item come back as they
    // were. Cleaning up titles is left to trimmed() and trimmedList().
    const auto read = OutlineItem::listFromJson(OutlineItem::listToJson(source));

    EXPECT_EQ(printOutline(read), printOutline(source));
    forEachPair(source, read,
                [](const OutlineItemPtr& a, const OutlineItemPtr& b) { EXPECT_NE(a, b); });
}

TEST(OutlineItem, FromJsonIsLenientAboutMissingValuesAndStrayChildren) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Null counts as missing, and children that aren't a list count as none. Within a list,
    // elements that aren't objects are skipped, so of five just "B" is read. Unknown keys are
    // ignored, and a negative page passes, as no range is checked beyond what an int holds.
    const Case cases[] = {
        {R"({})", R"("")"},
        {R"({"title": null, "page": null, "children": null})", R"("")"},
        {R"({"title": "A", "page": 7})", "A @7"},
        {R"({"title": "A", "page": -2})", "A @-2"},
        {R"({"title": "A", "children": {"title": "B"}})", "A"},
        {R"({"title": "A", "children": "B"})", "A"},
        {R"({"title": "A", "children": [1, "x", null, [], {"title": "B", "page": 2}]})",
         "A\n  B @2"},
        {R"({"extra": true, "children": [{"children": [{}]}]})", "\"\"\n  \"\"\n    \"\""},
    };
    for (const auto& c : cases) {
        const auto item = OutlineItem::fromJson(Json::parse(c.json));
        EXPECT_EQ(printOutline(item), canonicalOutline(c.expected)) << c.json;
    }
}

TEST(OutlineItem, FromJsonFailsOnValuesOfTheWrongType) {
    // Leniency ends where a value is present with the wrong type. 4.0 is refused although it is
    // whole, and numbers beyond int are refused instead of wrapped: 18446744073709551615 would
    // turn into -1 if it were narrowed. A bad value two levels down fails the whole read, and so
    // does a top-level value that isn't an object.
    const char* cases[] = {
        R"({"page": 4.0})",
        R"({"page": 4.5})",
        R"({"page": "4"})",
        R"({"page": true})",
        R"({"page": []})",
        R"({"page": {}})",
        R"({"page": 3000000000})",
        R"({"page": -3000000000})",
        R"({"page": 18446744073709551615})",
        R"({"title": 7})",
        R"({"title": false})",
        R"({"title": ["A"]})",
        R"({"title": {"text": "A"}})",
        R"({"title": "A", "children": [{"title": "B", "children": [{"page": 1.0}]}]})",
        R"([{"title": "A"}])",
        R"("A")",
    };
    for (const char* json : cases) {
        EXPECT_THROW(OutlineItem::fromJson(Json::parse(json)), TypeError) << json;
    }
    // The message names the key and the type that was found, which is what a person editing the
    // JSON by hand needs. The loop above has already shown that this input throws.
    try {
        OutlineItem::fromJson(Json::parse(R"({"page": "4"})"));
    } catch (const TypeError& e) {
        EXPECT_STREQ(e.what(),
                     "an outline item's \"page\" must be an integer or null, not a string");
    }
}

TEST(OutlineItem, WhatThePdfSaidTravelsWithTheItem) {
    const Json written = Json::parse(R"json({"title": "A", "page": 3,
        "pdfEntry": {"page": 3, "view": "[/XYZ 72 540.85 null]", "color": "[ 1 0 0 ]",
                     "flags": 2, "closed": true, "title": "<FEFF0041>", "titleAsRead": "A",
                     "keys": "<< /SE 12 0 R /F 2.0 >>", "document": "0123456789abcdef"},
        "children": [{"title": " B ", "page": 4,
                      "pdfEntry": {"page": 4, "named": "(sec.2)", "action": "<< /S /GoTo >>"},
                      "children": []},
                     {"title": "C", "page": 1,
                      "pdfEntry": {"page": 1, "destination": "[2 /Fit]"},
                      "children": []}]})json");
    const OutlineItemPtr item = OutlineItem::fromJson(written);
    ASSERT_TRUE(item->kept.has_value());
    EXPECT_EQ(item->kept->view, "[/XYZ 72 540.85 null]");
    EXPECT_EQ(item->kept->flags, 2);
    EXPECT_TRUE(item->kept->closed);
    EXPECT_EQ(item->kept->title, "<FEFF0041>");
    EXPECT_TRUE(item->hasTitleAsRead());
    EXPECT_EQ(item->kept->keys, "<< /SE 12 0 R /F 2.0 >>");
    EXPECT_EQ(item->children[1]->kept->destination, "[2 /Fit]");
    // The target, style and open state the entry gives are the item's, and said beside it.
    EXPECT_EQ(item->target, OutlineTarget::position(72, 540.85, std::nullopt));
    EXPECT_EQ(item->style, (OutlineStyle{true, false, 0xFF0000}));
    EXPECT_TRUE(item->closed);
    // Taking out pdfEntry and children and adding them again puts them after target, style and
    // closed, the order in which toJson() writes them. The children go back unchanged: an entry
    // with just a named or explicit destination gives the item no target of its own to write.
    Json expected = written;
    expected.erase("pdfEntry");
    expected.erase("children");
    expected["target"] = Json::parse(R"({"fit": "XYZ", "left": 72, "top": 540.85, "zoom": null})");
    expected["style"] = Json::parse(R"({"bold": true, "italic": false, "color": "#ff0000"})");
    expected["closed"] = true;
    expected["pdfEntry"] = written["pdfEntry"];
    expected["children"] = written["children"];
    EXPECT_EQ(item->toJson(), expected) << "written back as read";
    // Copies and the trimmed tree a save writes keep it; an item without it has none.
    EXPECT_EQ(item->copy()->children[0]->kept, item->children[0]->kept);
    EXPECT_EQ(item->trimmed()->children[0]->kept, item->children[0]->kept);
    EXPECT_EQ(item->copy()->kept, item->kept);
    EXPECT_FALSE(OutlineItem::fromJson(Json::parse(R"({"title": "Old draft", "page": 1})"))->kept);
    EXPECT_FALSE(
        OutlineItem::fromJson(Json::parse(R"({"title": "Old"})"))->toJson().contains("pdfEntry"));

    // The values inside the entry are checked as strictly as the item's own. A number isn't taken
    // for a flag, nor a list for the text of the keys.
    for (const char* json :
         {R"({"pdfEntry": 3})", R"({"pdfEntry": {"page": "3"}})", R"({"pdfEntry": {"view": 5}})",
          R"({"pdfEntry": {"closed": 1}})", R"({"pdfEntry": {"keys": ["/SE"]}})",
          R"j({"pdfEntry": {"title": "(A)", "titleAsRead": 1}})j"}) {
        EXPECT_THROW(OutlineItem::fromJson(Json::parse(json)), TypeError) << json;
    }
}

// What the JSON says of target, style and open state: only what differs from the PDF's (or from
// a new item's), so that an item left out reads back as the PDF had it.
TEST(OutlineItem, TargetStyleAndOpenStateAreWrittenWhereTheyDiffer) {
    const Json read = Json::parse(R"json({"title": "A", "page": 2, "pdfEntry": {"page": 2,
        "view": "[/FitH 300]", "flags": 2, "closed": true}, "children": [{"title": "B"}]})json");
    const OutlineItemPtr item = OutlineItem::fromJson(read);
    EXPECT_EQ(item->toJson()["target"], Json::parse(R"({"fit": "FitH", "top": 300})"));

    // The user clears what the PDF had set. These plain values must now be written out, as null or
    // false, because a key left out means "as the entry has it": without them, reading back would
    // bring FitH 300, bold and closed again from pdfEntry.
    item->target.reset();
    item->style = {};
    item->closed = false;
    const Json edited = item->toJson();
    EXPECT_TRUE(edited["target"].is_null());
    EXPECT_EQ(edited["style"], Json::parse(R"({"bold": false, "italic": false, "color": null})"));
    EXPECT_EQ(edited["closed"], false);
    const OutlineItemPtr back = OutlineItem::fromJson(edited);
    EXPECT_FALSE(back->target);
    EXPECT_TRUE(back->style.isPlain());
    EXPECT_FALSE(back->closed);

    // A new item says only what is not plain, open and at the top of its page.
    const OutlineItemPtr fresh = OutlineItem::create(QStringLiteral("New"), 1);
    EXPECT_FALSE(fresh->toJson().contains("target"));
    EXPECT_FALSE(fresh->toJson().contains("style"));
    EXPECT_FALSE(fresh->toJson().contains("closed"));
    // The target has no left edge, so this also carries an absent part through the JSON beside two
    // that are set.
    fresh->target = OutlineTarget::position(std::nullopt, 512.5, 1.5);
    fresh->style = {false, true, 0x1F7A6D};
    fresh->closed = true;
    const OutlineItemPtr freshBack = OutlineItem::fromJson(fresh->toJson());
    EXPECT_EQ(freshBack->target, fresh->target);
    EXPECT_EQ(freshBack->style, fresh->style);
    EXPECT_TRUE(freshBack->closed);
    // The colour is written as six lower-case hex digits after the hash, so 0x1F7A6D becomes
    // "#1f7a6d".
    EXPECT_EQ(fresh->toJson()["style"]["color"], "#1f7a6d");
    EXPECT_EQ(fresh->copy()->style, fresh->style);
    EXPECT_EQ(fresh->trimmed()->target, fresh->target);
}

TEST(OutlineItem, BadTargetsAndStylesAreRefusedByName) {
    // A fit determines exactly which keys go with it. XYZ needs left, top and zoom to be present,
    // even where one is null, and Fit takes no top. Unknown keys in a style are refused by name,
    // unlike unknown keys of an item, which fromJson() ignores.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"target": {"fit": "Zoom"}})", "unknown fit \"Zoom\""},
        {R"({"target": {"left": 1}})", "needs a \"fit\""},
        {R"({"target": {"fit": "XYZ", "left": 1, "top": 2}})", "XYZ target needs \"zoom\""},
        {R"({"target": {"fit": "Fit", "top": 3}})", "Fit target takes no \"top\""},
        {R"({"target": {"fit": "FitH", "top": "3"}})", "\"top\" must be a number or null"},
        {R"({"target": {"fit": "XYZ", "left": 1, "top": 2, "zoom": -1}})", "must not be negative"},
        {R"({"target": 5})", "must be an object"},
        {R"({"style": {"color": "red"}})", "\"#rrggbb\" or null, not \"red\""},
        {R"({"style": {"color": "#12345g"}})", "\"#rrggbb\""},
        {R"({"style": {"bold": 1}})", "\"bold\" must be true or false"},
        {R"({"style": {"underline": true}})", "not \"underline\""},
        {R"({"style": "bold"})", "must be an object"},
    };
    for (const auto& [json, message] : cases) {
        try {
            // The strict reader starts its message with the place of the bad item, made from the
            // name passed in and the index: the first element of "outline" gives "at outline[0]:
            // ".
            OutlineItem::listFromJsonStrict(Json::array({Json::parse(json)}), "outline");
            // A non-fatal failure, so that one case accepted by mistake doesn't hide the results
            // of those after it.
            ADD_FAILURE() << json << " was read";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            EXPECT_TRUE(std::string(e.what()).starts_with("at outline[0]: ")) << e.what();
        }
    }
    EXPECT_THROW(OutlineItem::fromJson(Json::parse(R"({"closed": 1})")), TypeError);
}

TEST(OutlineItem, OriginTravelsWithTheItem) {
    const auto items = parseOutline("A\n  B\n    C\n  D\nE");
    // Numbers run through the tree in display order, parents before their children: A is 0, B 1, C
    // 2, D 3 and E 4.
    OutlineItem::numberOrigins(items);
    std::vector<int> inDisplayOrder;
    // A lambda can't refer to itself by name, so it is handed itself as the first argument. The
    // explicit return type lets it be called within its own body.
    const auto walk = [&](const auto& self, const OutlineList& list) -> void {
        for (const auto& item : list) {
            inDisplayOrder.push_back(item->origin.value_or(-1));
            self(self, item->children);
        }
    };
    walk(walk, items);
    EXPECT_EQ(inDisplayOrder, (std::vector<int>{0, 1, 2, 3, 4}));

    const auto added = OutlineItem::create(QStringLiteral("New"));
    // The new item is added after the numbering and so has no origin. It becomes the third child
    // of A, after B and D, which is why it is read at index 2 below.
    items[0]->children.push_back(added);
    struct Case {
        OriginKeys keys;
        const char* a;
        const char* added;
    };
    // The modes differ in how they treat an item without an origin: `known` leaves the key out,
    // `all` writes null. Both read back as no origin, while E, read at index 1, gets its 4 back
    // unless the keys were left out altogether.
    for (const Case& c :
         {Case{OriginKeys::none, "absent", "absent"}, Case{OriginKeys::known, "0", "absent"},
          Case{OriginKeys::all, "0", "null"}}) {
        const Json json = OutlineItem::listToJson(items, c.keys);
        const auto origin = [](const Json& map) {
            return map.contains("origin") ? map["origin"].dump() : std::string("absent");
        };
        EXPECT_EQ(origin(json[0]), c.a);
        EXPECT_EQ(origin(json[0]["children"][2]), c.added);
        EXPECT_EQ(OutlineItem::jsonHasOrigins(json), c.keys != OriginKeys::none);
        const OutlineList read = OutlineItem::listFromJson(json);
        EXPECT_EQ(read[1]->origin, c.keys == OriginKeys::none ? std::nullopt : std::optional(4));
        EXPECT_FALSE(read[0]->children[2]->origin);
    }
    EXPECT_EQ(items[0]->copy()->children[1]->origin, 3);
    EXPECT_EQ(items[0]->trimmed()->children[1]->origin, 3);
    // A negative number is read as no origin without an error, whereas a string is a type error.
    // Code that uses an origin as an index thus gets no negative one from here.
    EXPECT_FALSE(OutlineItem::fromJson(Json::parse(R"({"origin": -1})"))->origin);
    EXPECT_THROW(OutlineItem::fromJson(Json::parse(R"({"origin": "1"})")), TypeError);
}

// Applied to a file, a draft keeps the targets of the entries that file has at their origins;
// any other entry's target belongs to another file and goes, its title and style staying.
TEST(OutlineItem, ADraftKeepsOnlyTheTargetsOfTheFileItIsAppliedTo) {
    const auto entry = [](int page, const char* named) {
        KeptEntry kept;
        kept.page = page;
        kept.named = named;
        kept.object = "12 0 R";
        kept.color = "[1 0 0]";
        kept.flags = 2;
        kept.closed = true;
        return kept;
    };
    // The file is the reference: its entries are found by origin, here A at 0, B at 1 and C at 2.
    const OutlineList file = parseOutline("A @2\n  B @3\nC @4");
    OutlineItem::numberOrigins(file);
    file[0]->kept = entry(2, "/a");
    file[0]->children[0]->kept = entry(3, "/b");
    file[1]->kept = entry(4, "/c");
    // Same entry at its origin; another entry there; an origin the file has not; a new item.
    const OutlineList draft = parseOutline("A @2\n  B @7\nC @4\nN @5");
    OutlineItem::numberOrigins(draft);
    // A matches the file's entry at origin 0 and keeps its target. B sits at the right origin, but
    // its entry says page 7 where the file has 3. C's entry equals the file's, yet origin 9
    // doesn't exist there, so equal contents at another place don't count. N has neither origin
    // nor entry.
    draft[0]->kept = entry(2, "/a");
    draft[0]->children[0]->kept = entry(7, "/b");
    draft[1]->origin = 9;
    draft[1]->kept = entry(4, "/c");
    draft[2]->origin.reset();

    // The draft is changed in place and the result is the number of entries that lost their
    // target, B and C here. N isn't counted, as it had nothing to lose.
    EXPECT_EQ(OutlineItem::dropTargetsNotIn(file, draft), 2);
    EXPECT_EQ(draft[0]->kept, entry(2, "/a"));
    for (const OutlineItemPtr& item : {draft[0]->children[0], draft[1]}) {
        const KeptEntry& kept = *item->kept;
        EXPECT_EQ(kept.page, 0) << "no page of this file";
        EXPECT_FALSE(kept.named || kept.view || kept.destination || kept.action);
        EXPECT_FALSE(kept.object || kept.asRead);
        EXPECT_EQ(kept.document, std::string()) << "no document is the one it names";
        EXPECT_EQ(kept.color, "[1 0 0]");
        EXPECT_EQ(kept.flags, 2);
        EXPECT_TRUE(kept.closed);
    }
    EXPECT_FALSE(draft[2]->kept);
    // Only the kept entries were touched. B still shows page 7, since the item's own page is
    // separate from the page in its entry, which is now 0.
    EXPECT_EQ(printOutline(draft), canonicalOutline("A @2\n  B @7\nC @4\nN @5"));
}

// Nested {"children": [ ... ]} maps, `levels` items deep.
Json nestedItems(int levels) {
    // The JSON is put together as text in two loops, so making a very deep tree takes no recursion
    // here. nestedItems(2) gives an object whose children hold one more object with an empty list.
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += R"({"title": "L", "children": [)";
    }
    for (int i = 0; i < levels; ++i) {
        text += "]}";
    }
    return Json::parse(text);
}

TEST(OutlineItem, FromJsonRefusesOutlinesNestedTooDeep) {
    // The root counts as level 1, so a tree of exactly kMaxOutlineDepth levels must still be read,
    // and one level more is refused. Testing both sides of the limit catches a check that is off
    // by one.
    auto item = OutlineItem::fromJson(nestedItems(kMaxOutlineDepth));
    int depth = 1;
    for (; !item->children.empty(); item = item->children[0]) {
        ++depth;
    }
    EXPECT_EQ(depth, kMaxOutlineDepth);

    try {
        OutlineItem::fromJson(nestedItems(kMaxOutlineDepth + 1));
        FAIL() << "a tree deeper than the limit was read";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "the outline is nested deeper than 1000 levels");
    }
    // Reading a list applies the same limit to the items in it, so wrapping a tree in an array is
    // no way past it.
    EXPECT_THROW(OutlineItem::listFromJson(Json::array({nestedItems(kMaxOutlineDepth + 1)})),
                 std::invalid_argument);
}

TEST(OutlineItem, FromJsonChecksTitleAndPageBeforeReadingChildren) {
    // The children are too deep to read: only a check made first can report the type error.
    Json map = nestedItems(kMaxOutlineDepth + 5);
    // The page is added after `children`, so the order of the keys in the JSON can't be what makes
    // the check come first: the reader has to look up the page by name before it goes down.
    map["page"] = "1";
    EXPECT_THROW(OutlineItem::fromJson(map), TypeError);
}

TEST(OutlineItem, ListFromJsonSkipsElementsThatAreNotObjects) {
    const auto items =
        OutlineItem::listFromJson(Json::parse(R"([1, {"title": "A"}, "B", {"title": "C"}])"));
    EXPECT_EQ(printOutline(items), canonicalOutline("A\nC"));
    // A top-level value that isn't a list reads as an empty outline here, whereas fromJson()
    // throws when it isn't given an object. An empty outline is written as [], so it reads back as
    // a list.
    EXPECT_TRUE(OutlineItem::listFromJson(Json::parse(R"({"title": "A"})")).empty());
    EXPECT_EQ(OutlineItem::listToJson({}).dump(), "[]");
}

} // namespace
} // namespace quirewell
