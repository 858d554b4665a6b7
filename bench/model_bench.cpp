// Cost of comparing and serialising outlines of 1,000 to 200,000 items; the comparison with one
// change in ten items, and the change set brought up to date after one more edit.
#include "model/contents_parser.h"
#include "model/draft_change_set.h"
#include "model/outline_item.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <nlohmann/json.hpp>

using namespace quirewell;

namespace {

// Chapters of ten sections of ten subsections, as long books have: n items in all.
OutlineList makeOutline(int n) {
    OutlineList top;
    int made = 0;
    // Gives each item its running number in the title and as the page, so both rise in reading
    // order. The pointer is returned by value, so it stays good when the list grows.
    auto add = [&](OutlineList& list) -> OutlineItemPtr {
        ++made;
        list.push_back(OutlineItem::create(QStringLiteral("Heading %1").arg(made), made));
        return list.back();
    };
    // Each loop checks the count, so the outline stops at exactly n items, inside a chapter if
    // need be. A full chapter holds 1 + 10 * (1 + 10) = 111 items: 1,000 makes nine of them (999)
    // and a tenth with no sections.
    while (made < n) {
        auto chapter = add(top);
        for (int s = 0; s < 10 && made < n; ++s) {
            auto section = add(chapter->children);
            for (int u = 0; u < 10 && made < n; ++u) {
                add(section->children);
            }
        }
    }
    return top;
}

// One change in ten items, of each kind in turn: a title retyped, an item removed (with what is
// under it), one added after it, one moved to the end of its list.
OutlineList editedCopy(const OutlineList& items) {
    int i = 0;
    std::function<OutlineList(const OutlineList&)> edit = [&](const OutlineList& list) {
        OutlineList out;
        OutlineList moved;
        for (const auto& item : list) {
            // The children are edited before their parent is counted, so the shared counter runs
            // bottom up: in the first section the ten subsections are 1 to 10 and the section
            // itself 11, which makes its last subsection the first one retyped.
            OutlineItemPtr copy =
                OutlineItem::create(item->title, item->page, edit(item->children));
            // Ties the copy to its baseline item through a new title or place, so origins must be
            // numbered before this copy is made.
            copy->origin = item->origin;
            switch (++i % 40) {
            case 10:
                copy->title += QStringLiteral(" (edited)");
                out.push_back(copy);
                break;
            case 20:
                // The copy is dropped with its children, which were already edited and counted.
                break;
            case 30:
                out.push_back(copy);
                out.push_back(OutlineItem::create(QStringLiteral("New"), copy->page));
                break;
            case 0:
                moved.push_back(copy);
                break;
            default:
                out.push_back(copy);
            }
        }
        // Held back until the list is through, so moved items follow everything else; one that was
        // already last stays where it was.
        out.insert(out.end(), moved.begin(), moved.end());
        return out;
    };
    return edit(items);
}

void BM_Compare(benchmark::State& state) {
    const auto baseline = makeOutline(int(state.range(0)));
    OutlineItem::numberOrigins(baseline); // as read from a file
    const auto edited = editedCopy(baseline);
    int changes = 0;
    for (auto _ : state) {
        auto set = DraftChangeSet::compare(baseline, edited);
        changes = set.total();
        benchmark::DoNotOptimize(set);
    }
    state.counters["changes"] = changes;
    state.SetComplexityN(state.range(0));
}

// The change set after one keystroke in the title of the outline's last item, with one change
// in ten items already. Second argument 0: the title differed already; 1: each keystroke makes
// it start or stop differing from the file's, so its place is looked for.
void BM_ChangeSetAfterOneEdit(benchmark::State& state) {
    const auto baseline = makeOutline(int(state.range(0)));
    OutlineItem::numberOrigins(baseline);
    const auto edited = editedCopy(baseline);
    OutlineItemPtr last = edited.back();
    while (!last->children.empty()) {
        last = last->children.back();
    }
    const QString title = last->title;
    const QString typed = state.range(1) == 0 ? title + QStringLiteral("x") : title;
    if (state.range(1) == 0) {
        last->title = typed;
    }
    auto set = DraftChangeSet::compare(baseline, edited);
    bool type = true;
    for (auto _ : state) {
        last->title = type ? typed + QStringLiteral("y") : typed;
        set.itemChanged(edited, last);
        type = !type;
        benchmark::DoNotOptimize(set);
    }
    state.counters["changes"] = set.total();
}

void BM_ToJson(benchmark::State& state) {
    const auto outline = makeOutline(int(state.range(0)));
    for (auto _ : state) {
        auto json = OutlineItem::listToJson(outline);
        benchmark::DoNotOptimize(json);
    }
    state.SetComplexityN(state.range(0));
}

void BM_FromJson(benchmark::State& state) {
    // The outline behind the JSON is a temporary, gone before the first run is timed.
    const auto json = OutlineItem::listToJson(makeOutline(int(state.range(0))));
    for (auto _ : state) {
        auto outline = OutlineItem::listFromJson(json);
        benchmark::DoNotOptimize(outline);
    }
    state.SetComplexityN(state.range(0));
}

// A printed table of contents of n lines: numbered chapters, sections and subsections with
// leaders and pages, and a page header now and then.
QString contentsText(int n) {
    QString text;
    int chapter = 0;
    int section = 0;
    for (int line = 0; line < n; ++line) {
        // The header comes on top of the line's own entry: 3,000 entries bring 75 headers.
        if (line % 40 == 0) {
            text += QStringLiteral("Contents\n");
        }
        if (line % 30 == 0) {
            ++chapter;
            section = 0;
            text +=
                QStringLiteral("%1 Chapter title number %1 ........ %2\n").arg(chapter).arg(line);
        } else if (line % 5 == 0) {
            ++section;
            text += QStringLiteral("%1.%2 A section about things . . . . %3\n")
                        .arg(chapter)
                        .arg(section)
                        .arg(line);
        } else {
            text += QStringLiteral("%1.%2.%3 Detail of the section\t%4\n")
                        .arg(chapter)
                        .arg(section)
                        .arg(line % 5)
                        .arg(line);
        }
    }
    return text;
}

void BM_ParseContents(benchmark::State& state) {
    const QString text = contentsText(int(state.range(0)));
    ContentsParser::Options options;
    options.offset = 12;
    // Leaves room for the offset: with 3,000 lines the last printed page is 2999, which becomes
    // 3011 of 3,020.
    options.pageCount = int(state.range(0)) + 20;
    std::size_t items = 0;
    for (auto _ : state) {
        const ContentsParser::Result result = ContentsParser::parse(text, options);
        const OutlineList outline = result.items();
        items = result.entries.size();
        benchmark::DoNotOptimize(outline);
    }
    state.counters["entries"] = double(items);
}

} // namespace

BENCHMARK(BM_ParseContents)->Arg(3'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compare)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ChangeSetAfterOneEdit)
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->Args({200'000, 0})
    ->Args({200'000, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToJson)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_FromJson)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
