// The PDF viewer with a 1,000-page text document in a 1000x800 window (offscreen): opening it
// until the first page is drawn; scrolling from the first page to the last one view height a
// step, each step painted and given up to a moment for the page in view to be rendered, with the
// most memory the rendered pages took; and the same scroll without waiting, as a fling goes.
#include "ui/theme.h"
#include "ui/viewer/pdf_viewer.h"

#include "gui_bench_main.h"

#include "support/pdf_builder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace quirewell;
using testing::PdfBuilder;

namespace {

constexpr int kPages = 1000;
// How long a step waits at most for the page in view, about what a reader notices.
constexpr int kPatienceMs = 100;

const QByteArray& document() {
    static const QByteArray bytes = [] {
        PdfBuilder pdf;
        for (int page = 1; page <= kPages; ++page) {
            const std::string n = std::to_string(page);
            pdf.addTextPage({"Chapter " + n, "First line of page " + n, "Second line of page " + n,
                             "Third line of page " + n});
        }
        return pdf.build();
    }();
    return bytes;
}

struct Window {
    QWidget window;
    PdfViewer* viewer = new PdfViewer;

    Window() {
        window.resize(1000, 800);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(viewer);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
};

// Runs events until the page is drawn freshly rendered, or until `ms` have passed.
bool waitShown(PdfViewer* viewer, int page, int ms) {
    QEventLoop loop;
    bool shown = false;
    const auto connection = QObject::connect(viewer, &PdfViewer::pageShown, &loop, [&](int p) {
        if (p == page) {
            shown = true;
            loop.quit();
        }
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return shown;
}

void OpenUntilFirstPageDrawn(benchmark::State& state) {
    const QByteArray& bytes = document();
    for (auto _ : state) {
        state.PauseTiming();
        Window w;
        state.ResumeTiming();
        w.viewer->open(bytes);
        if (!waitShown(w.viewer, 1, 10000)) {
            state.SkipWithError("page 1 was never drawn");
            break;
        }
    }
    state.counters["pages"] = kPages;
}

struct ScrollRun {
    int frames = 0;
    int late = 0;
    qint64 most = 0;
    qint64 nanoseconds = 0;
};

// From the first page to the last, one view height a frame, each frame painted. Waiting, each
// frame waits for its page; otherwise the renderer runs behind.
void scrollFirstToLast(PdfViewer* viewer, bool waiting, ScrollRun& run) {
    QScrollBar* bar = viewer->verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    for (int value = 0;; value += bar->pageStep()) {
        bar->setValue(std::min(value, bar->maximum()));
        viewer->repaint();
        if (!waiting) {
            QCoreApplication::processEvents();
        } else if (const int page = viewer->currentPage();
                   !viewer->isPageRendered(page) && !waitShown(viewer, page, kPatienceMs)) {
            ++run.late;
        }
        run.most = std::max(run.most, viewer->cachedBytes());
        ++run.frames;
        if (value >= bar->maximum()) {
            break;
        }
    }
    run.nanoseconds += clock.nsecsElapsed();
}

void ScrollFirstToLast(benchmark::State& state) {
    Window w;
    w.viewer->open(document());
    (void)waitShown(w.viewer, 1, 10000);
    ScrollRun run;
    for (auto _ : state) {
        scrollFirstToLast(w.viewer, true, run);
    }
    state.counters["steps"] =
        benchmark::Counter(double(run.frames), benchmark::Counter::kAvgIterations);
    state.counters["ms_per_step"] = double(run.nanoseconds) / 1e6 / run.frames;
    state.counters["late_steps"] = run.late;
    state.counters["most_cache_MB"] = double(run.most) / (1024 * 1024);
}

void FlingFirstToLast(benchmark::State& state) {
    // No waiting: what a frame costs while the renderer runs behind, and how long the last page
    // then takes to show, which pages requested on the way and long gone would hold up.
    Window w;
    w.viewer->open(document());
    (void)waitShown(w.viewer, 1, 10000);
    ScrollRun run;
    qint64 lastPageNanoseconds = 0;
    for (auto _ : state) {
        scrollFirstToLast(w.viewer, false, run);
        QElapsedTimer clock;
        clock.start();
        if (!w.viewer->isPageRendered(kPages)) {
            (void)waitShown(w.viewer, kPages, 10000);
        }
        lastPageNanoseconds += clock.nsecsElapsed();
    }
    state.counters["ms_per_frame"] = double(run.nanoseconds) / 1e6 / run.frames;
    state.counters["last_page_ms"] = double(lastPageNanoseconds) / 1e6 / double(state.iterations());
    state.counters["most_cache_MB"] = double(run.most) / (1024 * 1024);
}

} // namespace

BENCHMARK(OpenUntilFirstPageDrawn)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ScrollFirstToLast)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FlingFirstToLast)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    return runGuiBenchmarks(argc, argv, [] {
        document(); // made once, before any timing
    });
}
