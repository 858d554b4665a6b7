#include "model/draft_change_set.h"

#include "support/outline_text.h"

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::parseOutline;

// The edited tree with what the change set says of each node: "(added)" or "(modified)" for its
// own change, "{below}" when something under it changed, and a "- " line for each removed node
// filed after it (a removed node's own removed children follow it, one level deeper). Removed
// nodes filed under no anchor come last, after "(none)".
class ChangeReport {
public:
    explicit ChangeReport(const DraftChangeSet& set) : _set(set) {}

    std::string of(const OutlineList& edited) {
        for (const auto& item : edited) {
            node(item, 0);
        }
        if (!_set.removedAfter(nullptr).empty()) {
            _out += "(none)\n";
            removed(nullptr, 0);
        }
        if (!_out.empty()) {
            _out.pop_back();
        }
        return _out;
    }

private:
    void node(const OutlineItemPtr& item, int level) {
        _out += indent(level) + label(item);
        if (const auto* change = _set.changeFor(item)) {
            EXPECT_EQ(change->after(), item);
            _out += change->type() == DraftChangeType::added ? " (added)" : " (modified)";
        }
        if (_set.hasChangedDescendant(item)) {
            _out += " {below}";
        }
        _out += '\n';
        for (const auto& child : item->children) {
            node(child, level + 1);
        }
        removed(item, level);
    }

    void removed(const OutlineItemPtr& anchor, int level) {
        for (const auto& change : _set.removedAfter(anchor)) {
            EXPECT_EQ(change.type(), DraftChangeType::removed);
            EXPECT_EQ(change.after(), nullptr);
            _out += indent(level) + "- " + label(change.before()) + '\n';
            removed(change.before(), level + 1);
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
    int added, modified, removed;
    const char* summary;
    const char* report;
};

void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << c.name;
}

class DraftChangeSetCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(DraftChangeSetCompare, PairsNodesByPosition) {
    const auto& c = GetParam();
    const auto baseline = parseOutline(c.baseline);
    const auto edited = parseOutline(c.edited);
    const auto set = DraftChangeSet::compare(baseline, edited);

    EXPECT_EQ(set.addedCount(), c.added);
    EXPECT_EQ(set.modifiedCount(), c.modified);
    EXPECT_EQ(set.removedCount(), c.removed);
    EXPECT_EQ(set.total(), c.added + c.modified + c.removed);
    EXPECT_EQ(set.summary().toStdString(), c.summary);
    EXPECT_EQ(ChangeReport(set).of(edited), c.report);
}

const CompareCase compareCases[] = {
    {"BothEmpty", "", "", 0, 0, 0, "No outline differences detected.", ""},
    {"EqualTrees", "A @1\n  B @2\n    C\nD @4", "A @1\n  B @2\n    C\nD @4", 0, 0, 0,
     "No outline differences detected.", "A @1\n  B @2\n    C\nD @4"},
    {"NewFirstItemShiftsThePairs", "A @1\nB @2\nC @3", "N @1\nA @1\nB @2\nC @3", 1, 3, 0,
     "1 added, 3 modified", "N @1 (modified)\nA @1 (modified)\nB @2 (modified)\nC @3 (added)"},
    {"PageGiven", "Intro", "Intro @3", 0, 1, 0, "1 modified", "Intro @3 (modified)"},
    {"PageChanged", "Intro @2", "Intro @3", 0, 1, 0, "1 modified", "Intro @3 (modified)"},
    {"PageTakenAway", "Intro @2", "Intro", 0, 1, 0, "1 modified", "Intro (modified)"},
    {"TrailingSpace", "Intro @1", "\"Intro \" @1", 0, 1, 0, "1 modified",
     "\"Intro \" @1 (modified)"},
    {"CaseCounts", "intro", "Intro", 0, 1, 0, "1 modified", "Intro (modified)"},
    {"MiddleSiblingsDeleted", "A\nB\nC\nD\nE", "A\nD\nE", 0, 2, 2, "2 modified, 2 removed",
     "A\nD (modified)\nE (modified)\n- D\n- E"},
    {"DeletedSiblingsWithEqualTitlesPairSilently", "A\nX\nX\nX", "A\nX", 0, 0, 2, "2 removed",
     "A\nX\n- X\n- X"},
    {"RemovedSubtree", "A\nB\n  B1\n  B2", "A", 0, 0, 3, "3 removed", "A\n- B\n  - B1\n  - B2"},
    {"AllChildrenRemovedGoUnderNone", "A\n  A1\n  A2\nB", "A\nB", 0, 0, 2, "2 removed",
     "A\nB\n(none)\n- A1\n- A2"},
    {"EverythingRemoved", "A\n  A1\nB", "", 0, 0, 3, "3 removed", "(none)\n- A\n  - A1\n- B"},
    {"AddedSubtree", "A", "A\nB\n  B1\n  B2", 3, 0, 0, "3 added",
     "A\nB (added) {below}\n  B1 (added)\n  B2 (added)"},
    {"ModifiedParentWithChangedChildren", "P @1\n  C @2", "Q @1\n  C @3", 0, 2, 0, "2 modified",
     "Q @1 (modified) {below}\n  C @3 (modified)"},
    {"FlagsEveryAncestorOfADeepChange", "A\n  B\n    C\n      D @1", "A\n  B\n    C\n      D @2", 0,
     1, 0, "1 modified", "A {below}\n  B {below}\n    C {below}\n      D @2 (modified)"},
    {"RemovedAfterAChildFlagsItsParent", "A\n  B\n  C\nZ", "A\n  B\nZ", 0, 0, 1, "1 removed",
     "A {below}\n  B\n  - C\nZ"},
    {"AllKinds", "A @1\nB @2\n  B1\n  B2\nC", "A @1\nB @5\n  B1\nC\nD", 1, 1, 1,
     "1 added, 1 modified, 1 removed", "A @1\nB @5 (modified) {below}\n  B1\n  - B2\nC\nD (added)"},
    {"Counts", "A\nB\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL\nM", "A", 0, 0, 12, "12 removed",
     "A\n- B\n- C\n- D\n- E\n- F\n- G\n- H\n- I\n- J\n- K\n- L\n- M"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DraftChangeSetCompare, ::testing::ValuesIn(compareCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(DraftChangeSet, EmptySetAnswersNothing) {
    const auto set = DraftChangeSet::empty();
    const auto item = OutlineItem::create(QStringLiteral("A"));
    EXPECT_EQ(set.total(), 0);
    EXPECT_EQ(set.changeFor(item), nullptr);
    EXPECT_FALSE(set.hasChangedDescendant(item));
    EXPECT_TRUE(set.removedAfter(item).empty());
    EXPECT_TRUE(set.removedAfter(nullptr).empty());
    EXPECT_EQ(set.summary(), QStringLiteral("No outline differences detected."));
}

TEST(DraftChangeSet, LooksNodesUpByIdentityOnly) {
    const auto baseline = parseOutline("A @1\n  B @2");
    const auto edited = parseOutline("A @1\n  C @2");
    const auto set = DraftChangeSet::compare(baseline, edited);

    const auto* change = set.changeFor(edited[0]->children[0]);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->before(), baseline[0]->children[0]);
    // Same title and page, another item: the set knows nothing of it.
    const auto lookalike = edited[0]->children[0]->copy();
    EXPECT_EQ(set.changeFor(lookalike), nullptr);
    EXPECT_FALSE(set.hasChangedDescendant(edited[0]->copy()));
    EXPECT_EQ(set.changeFor(baseline[0]->children[0]), nullptr);
}

TEST(DraftChangeSet, RemovedAfterGivesOneSharedEmptyList) {
    const auto set = DraftChangeSet::compare(parseOutline("A\nB"), parseOutline("A\nB"));
    const auto other = OutlineItem::create(QStringLiteral("X"));
    EXPECT_EQ(&set.removedAfter(other), &DraftChangeSet::empty().removedAfter(nullptr));
}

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

TEST(DraftNodeChange, TooltipsOfEachKind) {
    const auto baseline = parseOutline("Intro\n  Gone @9");
    const auto edited = parseOutline("Intro @3\nNew @2");
    const auto set = DraftChangeSet::compare(baseline, edited);

    const auto* modified = set.changeFor(edited[0]);
    const auto* added = set.changeFor(edited[1]);
    ASSERT_NE(modified, nullptr);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(set.removedAfter(nullptr).size(), 1U);
    EXPECT_EQ(modified->tooltip(),
              QStringLiteral("Node modified\nBefore: Intro (no page)\nAfter: Intro (page 3)"));
    EXPECT_EQ(added->tooltip(), QStringLiteral("Node added\nBefore: empty\nAfter: New (page 2)"));
    EXPECT_EQ(set.removedAfter(nullptr)[0].tooltip(),
              QStringLiteral("Node removed\nBefore: Gone (page 9)\nAfter: empty"));
}

} // namespace
} // namespace quirewell
