/*
 * Compares a baseline outline with an edited one and checks what DraftChangeSet says of every
 * node. Outlines are written as indented text, and the result is turned back into text by
 * ChangeReport, so a case reads as a before, an after and a marked-up after. Items are paired by
 * origin, the baseline place an edited item came from, and not by title or page; origins must
 * therefore be set before comparing. The remaining tests cover updating a set in place, lookup by
 * identity, and the wording of tooltips.
 */
#include "model/draft_change_set.h"

#include "support/outline_text.h"

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::parseOutline;

// The baseline as read from a file: each item's origin is its place in display order.
OutlineList readBaseline(std::string_view text) {
    // Origins count from 0 through the whole tree, parents before their children: in "A\n  A1\nB",
    // A is 0, A1 is 1 and B is 2.
    OutlineList items = parseOutline(text);
    OutlineItem::numberOrigins(items);
    return items;
}

// In the edited text a plain title is paired with the baseline item of that title, and "New<-Old"
// gives the item paired with Old the title New. A title the baseline does not have makes a new
// item.
OutlineList editedFrom(const OutlineList& baseline, std::string_view text) {
    return testing::parseEditedOutline(baseline, text);
}

// The edited tree with what the change set says of each node: "(added)", "(modified)",
// "(moved)" or "(moved, modified)" for its own change, "{below}" when something under it
// changed, and a "- " line for each removed node where it is filed, "(+N)" when N nodes under
// it went with it.
class ChangeReport {
public:
    // Keeps a reference, so the set must outlive the report.
    explicit ChangeReport(const DraftChangeSet& set) : _set(set) {}

    // Meant for one call per report, since the text gathered is not cleared. The last line break
    // is cut off so that expected texts need none; an empty outline with nothing removed gives an
    // empty string.
    std::string of(const OutlineList& edited) {
        list(edited, nullptr, 0);
        if (!_out.empty()) {
            _out.pop_back();
        }
        return _out;
    }

private:
    // Nodes removed ahead of the first one that stays have no earlier sibling to be filed after,
    // so they are asked for by parent and written first. At the top level the parent is null.
    void list(const OutlineList& items, const OutlineItemPtr& parent, int level) {
        removed(_set.removedAtStart(parent), level);
        for (const auto& item : items) {
            node(item, level);
        }
    }

    void node(const OutlineItemPtr& item, int level) {
        _out += indent(level) + label(item);
        // A null change means the node itself is as it was; something below it may still have
        // changed, which is asked separately.
        if (const auto* change = _set.changeFor(item)) {
            EXPECT_EQ(change->after(), item);
            switch (change->type()) {
            case DraftChangeType::added:
                _out += " (added)";
                break;
            case DraftChangeType::modified:
                EXPECT_TRUE(change->isModified());
                _out += " (modified)";
                break;
            // A node has one change with one type. A move takes precedence as the type, and
            // isModified tells whether the values differ as well.
            case DraftChangeType::moved:
                _out += change->isModified() ? " (moved, modified)" : " (moved)";
                break;
            // A removed node is not in the edited tree, so a walk over that tree must not meet
            // this type.
            case DraftChangeType::removed:
                ADD_FAILURE() << "a removed change for an edited node";
            }
        }
        if (_set.hasChangedDescendant(item)) {
            _out += " {below}";
        }
        _out += '\n';
        list(item->children, item, level + 1);
        // Comes after the node's whole subtree and on the node's own level, because the removed
        // nodes were its siblings and not its children.
        removed(_set.removedAfter(item), level);
    }

    // A removed change is the reverse of an added one: it has the baseline item as before() and
    // nothing as after(). Nodes that went along with it have no line of their own and appear only
    // in the count.
    void removed(const DraftChangeSet::ChangeList& changes, int level) {
        for (const auto& change : changes) {
            EXPECT_EQ(change.type(), DraftChangeType::removed);
            EXPECT_EQ(change.after(), nullptr);
            _out += indent(level) + "- " + label(change.before());
            if (change.removedBelow() > 0) {
                _out += " (+" + std::to_string(change.removedBelow()) + ")";
            }
            _out += '\n';
        }
    }

    static std::string indent(int level) { return std::string(std::size_t(level) * 2, ' '); }

    static std::string label(const OutlineItemPtr& item) { return testing::outlineLine(*item); }

    const DraftChangeSet& _set;
    std::string _out;
};

struct CompareCase {
    const char* name;
    const char* baseline;
    const char* edited;
    const char* summary;
    const char* report;
};

// GoogleTest finds this by the parameter's type and uses it in failure messages, so a case shows
// up by its name.
void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << c.name;
}

class DraftChangeSetCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(DraftChangeSetCompare, PairsNodesByWhereTheyCameFrom) {
    const auto& c = GetParam();
    const auto baseline = readBaseline(c.baseline);
    const auto edited = editedFrom(baseline, c.edited);
    const auto set = DraftChangeSet::compare(baseline, edited);

    EXPECT_EQ(set.summary().toStdString(), c.summary);
    EXPECT_EQ(ChangeReport(set).of(edited), c.report);
    // Moved and modified are counted separately, so one item that is both adds to each: X in
    // MovedAndModified gives "1 modified, 1 moved".
    EXPECT_EQ(set.total(),
              set.addedCount() + set.modifiedCount() + set.movedCount() + set.removedCount());
}

// Every item of the edited tree in display order.
void collect(const OutlineList& items, OutlineList& into) {
    // Parents go before their children. The list shares the items with the tree, so a change made
    // through it is a change to the edited outline.
    for (const auto& item : items) {
        into.push_back(item);
        collect(item->children, into);
    }
}

TEST_P(DraftChangeSetCompare, OneItemsValuesEditedSayWhatAWholeComparisonSays) {
    const auto& c = GetParam();
    const auto baseline = readBaseline(c.baseline);
    const auto edited = editedFrom(baseline, c.edited);
    OutlineList items;
    collect(edited, items);
    // Compared in full only here; from now on this set is kept up to date by itemChanged alone.
    auto set = DraftChangeSet::compare(baseline, edited);
    // Compares everything from scratch and expects the same summary and the same marks on every
    // node, so a flag left behind on an ancestor would show up too.
    const auto agrees = [&](const std::string& step) {
        const auto whole = DraftChangeSet::compare(baseline, edited);
        EXPECT_EQ(set.summary(), whole.summary()) << step;
        EXPECT_EQ(ChangeReport(set).of(edited), ChangeReport(whole).of(edited)) << step;
    };
    // Each item is changed, then changed back, one value at a time: starting and stopping to
    // differ from its baseline item, and differing in two ways at once.
    for (const auto& item : items) {
        const QString title = item->title;
        const std::optional<int> page = item->page;
        const std::string name = title.toStdString();
        item->title = title + QStringLiteral(" (edited)");
        // The set does not watch the items, so it is told after each write and before the next
        // check.
        set.itemChanged(edited, item);
        agrees(name + " retitled");
        // Always differs from the page the item had: 2 becomes 9, and no page becomes 7.
        item->page = page.value_or(0) + 7;
        set.itemChanged(edited, item);
        agrees(name + " retitled and paged");
        item->title = title;
        set.itemChanged(edited, item);
        agrees(name + " paged");
        item->page = page;
        set.itemChanged(edited, item);
        agrees(name + " as it was");
        // Style is the third value that can make an item modified, tried with title and page back
        // as they were.
        item->style = OutlineStyle::fromPdf(2, std::nullopt);
        set.itemChanged(edited, item);
        agrees(name + " bold");
        // Back to the default style, so that the next item starts from an unchanged one.
        item->style = OutlineStyle();
        set.itemChanged(edited, item);
        agrees(name + " plain again");
    }
}

// An item deleted from the outline may still be reported as changed, for instance by someone
// holding on to it.
TEST(DraftChangeSet, ItemsOutsideTheEditedOutlineChangeNothing) {
    const auto baseline = readBaseline("A @1\nB @2");
    const auto edited = editedFrom(baseline, "A @1");
    auto set = DraftChangeSet::compare(baseline, edited);
    const OutlineItemPtr removed = OutlineItem::create(QStringLiteral("B2"), 2);
    // Origin 1 is B's place in the baseline. Even with that claim the item is not in the edited
    // outline, so B stays removed and is not turned into a modified item.
    removed->origin = 1;
    set.itemChanged(edited, removed);
    EXPECT_EQ(set.summary().toStdString(), "1 removed");
    EXPECT_EQ(set.changeFor(removed), nullptr);
}

// As few items as possible count as moved: in MovedDown, A, C and D keep their order and only B is
// moved, although C and D are each one place further up. A removed item is listed after the
// nearest earlier sibling that kept its place: in RemovedAfterAMovedSiblingStaysInPlace, C follows
// B and does not follow A to the end. If two edited items name one baseline entry, as in
// TwoItemsFromOneEntry, the first keeps the pairing and the other is added.
const CompareCase compareCases[] = {
    {"BothEmpty", "", "", "No outline differences detected.", ""},
    {"EqualTrees", "A @1\n  B @2\n    C\nD @4", "A @1\n  B @2\n    C\nD @4",
     "No outline differences detected.", "A @1\n  B @2\n    C\nD @4"},
    {"SecondOfSixRemovedShiftsNothing", "A\nB\nC\nD\nE\nF", "A\nC\nD\nE\nF", "1 removed",
     "A\n- B\nC\nD\nE\nF"},
    {"NewFirstItem", "A @1\nB @2\nC @3", "N @1\nA @1\nB @2\nC @3", "1 added",
     "N @1 (added)\nA @1\nB @2\nC @3"},
    {"MovedDown", "A\nB\nC\nD", "A\nC\nD\nB", "1 moved", "A\nC\nD\nB (moved)"},
    {"MovedUp", "A\nB\nC\nD", "D\nA\nB\nC", "1 moved", "D (moved)\nA\nB\nC"},
    {"MovedUnderASibling", "A\nB", "A\n  B", "1 moved", "A {below}\n  B (moved)"},
    {"MovedOutOfItsParentFlagsTheParent", "A\n  A1\n  A2\nB", "A\n  A2\nB\nA1", "1 moved",
     "A {below}\n  A2\nB\nA1 (moved)"},
    {"MovedAndModified", "A @1\nB @2\nC @3\nD @4", "A @1\nC @3\nD @4\nX<-B @5",
     "1 modified, 1 moved", "A @1\nC @3\nD @4\nX @5 (moved, modified)"},
    {"PageGiven", "Intro", "Intro @3", "1 modified", "Intro @3 (modified)"},
    {"PageChanged", "Intro @2", "Intro @3", "1 modified", "Intro @3 (modified)"},
    {"PageTakenAway", "Intro @2", "Intro", "1 modified", "Intro (modified)"},
    {"TrailingSpace", "Intro @1", "\"Intro <-Intro\" @1", "1 modified", "\"Intro \" @1 (modified)"},
    {"CaseCounts", "intro", "Intro<-intro", "1 modified", "Intro (modified)"},
    {"EqualTitlesRemoved", "A\nX\nX\nX", "A\nX", "2 removed", "A\nX\n- X\n- X"},
    {"TwoItemsFromOneEntry", "A", "A\nB<-A", "1 added", "A\nB (added)"},
    {"RemovedSubtreeIsOneRow", "A\nB\n  B1\n  B2", "A", "1 removed, with 2 items under it",
     "A\n- B (+2)"},
    {"AllChildrenRemovedStayUnderTheirParent", "A\n  A1\n  A2\nB", "A\nB", "2 removed",
     "A {below}\n  - A1\n  - A2\nB"},
    {"EverythingRemoved", "A\n  A1\nB", "", "2 removed, with 1 item under them", "- A (+1)\n- B"},
    {"FirstChildRemoved", "A\n  B\n  C\nZ", "A\n  C\nZ", "1 removed", "A {below}\n  - B\n  C\nZ"},
    {"RemovedAfterAMovedSiblingStaysInPlace", "A\nB\nC\nD", "B\nD\nA", "1 moved, 1 removed",
     "B\n- C\nD\nA (moved)"},
    {"ParentRemovedChildKept", "A\n  A1\nB", "A1\nB", "1 moved, 1 removed", "- A\nA1 (moved)\nB"},
    {"AddedSubtree", "A", "A\nB\n  B1\n  B2", "3 added",
     "A\nB (added) {below}\n  B1 (added)\n  B2 (added)"},
    {"ModifiedParentWithChangedChildren", "P @1\n  C @2", "Q<-P @1\n  C @3", "2 modified",
     "Q @1 (modified) {below}\n  C @3 (modified)"},
    {"FlagsEveryAncestorOfADeepChange", "A\n  B\n    C\n      D @1", "A\n  B\n    C\n      D @2",
     "1 modified", "A {below}\n  B {below}\n    C {below}\n      D @2 (modified)"},
    {"AllKinds", "A @1\nB @2\nC @3\nD @4\nE @5\nF @6", "A @1\nC @9\nE @5\nD @4\nF2<-F @6\nG @7",
     "1 added, 2 modified, 1 moved, 1 removed",
     "A @1\n- B @2\nC @9 (modified)\nE @5 (moved)\nD @4\nF2 @6 (modified)\nG @7 (added)"},
};

// The case's name becomes part of the test's name, so it must be unique and may contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DraftChangeSetCompare, ::testing::ValuesIn(compareCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(DraftChangeSet, OutlinesWithoutOriginsPairByPosition) {
    const auto baseline = readBaseline("A\nB\n  B1\nC");
    const auto edited = parseOutline("A\nC\n  B1\n  X");
    // Pairs items by their place among siblings, level by level. The edited C stands where B stood
    // and so counts as a modified B; B1 finds B1, X has no counterpart and is added, and the
    // baseline's C is left over as removed.
    OutlineItem::adoptOriginsByPosition(baseline, edited);
    const auto set = DraftChangeSet::compare(baseline, edited);
    EXPECT_EQ(ChangeReport(set).of(edited), "A\nC (modified) {below}\n  B1\n  X (added)\n- C");
}

TEST(DraftChangeSet, OriginsNamingNoBaselineItemAreNew) {
    const auto baseline = readBaseline("A\nB");
    const auto edited = parseOutline("A\nB\nC\nD");
    // The baseline has places 0 and 1 only. -5 and 2 lie just outside on either side or further,
    // and both must be taken as new items and not as an index to read.
    const int origins[] = {0, 1, -5, 2};
    for (std::size_t k = 0; k < edited.size(); ++k) {
        edited[k]->origin = origins[k];
    }
    const auto set = DraftChangeSet::compare(baseline, edited);
    EXPECT_EQ(set.summary(), QStringLiteral("2 added"));
}

// Every lookup must work on the empty set as well, including the top level's null parent.
TEST(DraftChangeSet, EmptySetAnswersNothing) {
    const auto set = DraftChangeSet::empty();
    const auto item = OutlineItem::create(QStringLiteral("A"));
    EXPECT_EQ(set.total(), 0);
    EXPECT_EQ(set.changeFor(item), nullptr);
    EXPECT_FALSE(set.hasChangedDescendant(item));
    EXPECT_TRUE(set.removedAfter(item).empty());
    EXPECT_TRUE(set.removedAtStart(nullptr).empty());
    EXPECT_EQ(set.summary(), QStringLiteral("No outline differences detected."));
}

TEST(DraftChangeSet, LooksNodesUpByIdentityOnly) {
    const auto baseline = readBaseline("A @1\n  B @2");
    const auto edited = editedFrom(baseline, "A @1\n  C<-B @2");
    const auto set = DraftChangeSet::compare(baseline, edited);

    const auto* change = set.changeFor(edited[0]->children[0]);
    ASSERT_NE(change, nullptr);
    // The change leads back to the baseline's own item, not to a copy.
    EXPECT_EQ(change->before(), baseline[0]->children[0]);
    // Same title and page, another item: the set knows nothing of it.
    const auto lookalike = edited[0]->children[0]->copy();
    EXPECT_EQ(set.changeFor(lookalike), nullptr);
    EXPECT_FALSE(set.hasChangedDescendant(edited[0]->copy()));
    // Baseline items are not keys either, even though this one is the before() of a change. Only
    // items of the edited outline can be looked up.
    EXPECT_EQ(set.changeFor(baseline[0]->children[0]), nullptr);
}

// No item at all is "empty", which is different from an item with a blank title. Blank includes
// tabs and the wide space U+3000. Other titles are shown with their spaces, so "  Padded  " keeps
// two at the end and the page part adds a third. Page 0 is printed as it stands and not taken for
// a missing page.
TEST(DraftNodeChange, Describe) {
    struct Case {
        std::optional<QString> title;
        std::optional<int> page;
        const char* expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "empty"},
        {QStringLiteral("Preface"), 3, "Preface (page 3)"},
        {QStringLiteral(""), std::nullopt, "Untitled item (no page)"},
        {QStringLiteral(" \t\u3000"), 12, "Untitled item (page 12)"},
        {QStringLiteral("  Padded  "), std::nullopt, "  Padded   (no page)"},
        {QStringLiteral("Zero"), 0, "Zero (page 0)"},
    };
    for (const auto& c : cases) {
        const auto item = c.title ? OutlineItem::create(*c.title, c.page) : nullptr;
        EXPECT_EQ(DraftNodeChange::describe(item).toStdString(), c.expected);
    }
}

// Positions are counted from 1 among siblings, the old one in the baseline and the new one in the
// edited outline. The parent is described as edited, so Intro appears with page 3 although it had
// no page before. A mere move has no Before and After lines, as no value changed.
TEST(DraftNodeChange, TooltipsOfEachKind) {
    const auto baseline = readBaseline("Intro\n  Gone @9\n    Under\nMoved @4\nBoth @5\nAfter");
    const auto edited =
        editedFrom(baseline, "Intro @3\n  Moved @4\n  Renamed<-Both @6\nNew @2\nAfter");
    const auto set = DraftChangeSet::compare(baseline, edited);

    const auto tip = [&](const OutlineItemPtr& item) {
        const auto* change = set.changeFor(item);
        return change ? change->tooltip().toStdString() : std::string("none");
    };
    EXPECT_EQ(tip(edited[0]), "Item modified\nBefore: Intro (no page)\nAfter: Intro (page 3)");
    EXPECT_EQ(tip(edited[0]->children[0]),
              "Item moved\nMoved from position 2 at the top level to position 1 under Intro "
              "(page 3)");
    EXPECT_EQ(tip(edited[1]), "Item added\nBefore: empty\nAfter: New (page 2)");
    EXPECT_EQ(tip(edited[0]->children[1]),
              "Item moved and modified\nMoved from position 3 at the top level to position 2 "
              "under Intro (page 3)\nBefore: Both (page 5)\nAfter: Renamed (page 6)");
    // Gone was Intro's first child, so it is filed at the start of Intro. Under went with it and
    // is only counted, which leaves one entry.
    ASSERT_EQ(set.removedAtStart(edited[0]).size(), 1U);
    EXPECT_EQ(set.removedAtStart(edited[0])[0].tooltip().toStdString(),
              "Item removed\nBefore: Gone (page 9)\nAfter: empty\nWith 1 item under it");

    // Pages printed otherwise say so; page 6 is printed 6.
    const PageLabels labels({{1, PageLabelRange::Style::lowerRoman, {}, 1},
                             {4, PageLabelRange::Style::decimal, {}, 4}});
    // Page 3 falls in the roman range that starts at page 1 and is printed iii. Pages 5 and 6 are
    // in the range that starts at page 4 with number 4, so they are printed as they are counted
    // and nothing is added.
    EXPECT_EQ(set.changeFor(edited[0]->children[1])->tooltip(&labels).toStdString(),
              "Item moved and modified\nMoved from position 3 at the top level to position 2 "
              "under Intro (page 3, printed iii)\nBefore: Both (page 5)\nAfter: Renamed (page 6)");
}

} // namespace
} // namespace quirewell
