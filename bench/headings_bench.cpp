// Reading a document's headings into a suggested outline: the 2,500-page manual with each of its
// 1,500 bookmarks' titles set as a bold heading on its page, read on every core. The goal is under
// 15 s on a two-core machine; "pages" is the rate in pages a second.
#include "model/heading_outline.h"
#include "pdf/document_headings.h"

#include "support/manual_pdf.h"

#include <benchmark/benchmark.h>

using namespace quirewell;

namespace {

void headingsOfManual(benchmark::State& state) {
    testing::ManualShape shape;
    shape.headings = true;
    const QByteArray pdf = testing::manualPdf(shape);
    int found = 0;
    for (auto _ : state) {
        const HeadingOutline::Found headings = DocumentHeadings::find(pdf, "");
        found = HeadingOutline::countOn(headings);
        benchmark::DoNotOptimize(found);
    }
    state.counters["pages"] =
        benchmark::Counter(double(shape.pages), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["headings"] = found;
}
BENCHMARK(headingsOfManual)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
