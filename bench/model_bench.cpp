// Cost of comparing and serialising outlines of 1,000 to 100,000 items.
#include "model/draft_change_set.h"
#include "model/outline_item.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using namespace quirewell;

namespace {

// Chapters of ten sections of ten subsections, as long books have: n items in all.
OutlineList makeOutline(int n) {
    OutlineList top;
    int made = 0;
    auto add = [&](OutlineList& list) -> OutlineItemPtr {
        ++made;
        list.push_back(OutlineItem::create(QStringLiteral("Heading %1").arg(made), made));
        return list.back();
    };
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

OutlineList copyOf(const OutlineList& items) {
    OutlineList copies;
    for (const auto& item : items) {
        copies.push_back(item->copy());
    }
    return copies;
}

// An edited copy: every tenth item retitled, and the last chapter gone.
OutlineList editedCopy(const OutlineList& items) {
    OutlineList edited = copyOf(items);
    int i = 0;
    std::function<void(OutlineList&)> touch = [&](OutlineList& list) {
        for (auto& item : list) {
            if (++i % 10 == 0) {
                item->title += QStringLiteral(" (edited)");
            }
            touch(item->children);
        }
    };
    touch(edited);
    edited.pop_back();
    return edited;
}

void BM_Compare(benchmark::State& state) {
    const auto baseline = makeOutline(int(state.range(0)));
    const auto edited = editedCopy(baseline);
    for (auto _ : state) {
        auto set = DraftChangeSet::compare(baseline, edited);
        benchmark::DoNotOptimize(set);
    }
    state.SetComplexityN(state.range(0));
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
    const auto json = OutlineItem::listToJson(makeOutline(int(state.range(0))));
    for (auto _ : state) {
        auto outline = OutlineItem::listFromJson(json);
        benchmark::DoNotOptimize(outline);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_Compare)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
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
