// The outline panel of the real window (offscreen) with 10,000 items, all expanded: showing it,
// one keystroke in a title field through to the reconciled list and the painted field (also
// with 1,000 steps of undo history), expanding and collapsing everything, scrolling from top to
// bottom, plain and with changes shown, with the number of row widgets alive, and undoing the
// removal of a 5,000-item subtree.
#include "pdf/pdf_document.h"
#include "ui/main_window.h"

#include "gui_bench_main.h"
#include "row_in_view.h"
#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_panel.h"
#include "ui/outline/outline_row.h"
#include "ui/theme.h"

#include "support/pdf_builder.h"
#include "support/run_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace quirewell;
using testing::Bookmark;
using testing::PdfBuilder;
using testing::Target;

namespace {

constexpr int kChapters = 500;
constexpr int kSections = 19; // 500 chapters with 19 sections each: 10,000 items

struct Fixture {
    MainWindow window;

    Fixture() {
        window.resize(1200, 800);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        std::vector<Bookmark> chapters;
        for (int c = 0; c < kChapters; ++c) {
            Bookmark chapter{"Chapter " + std::to_string(c + 1), Target::dest(c), {}};
            for (int s = 0; s < kSections; ++s) {
                chapter.children.push_back(
                    {"Section " + std::to_string(c + 1) + "." + std::to_string(s + 1),
                     Target::dest(c),
                     {}});
            }
            chapters.push_back(std::move(chapter));
        }
        PdfBuilder pdf;
        pdf.addPages(kChapters).addOutline(chapters);
        OutlineEditorPage& editor = window.editor();
        testing::runTask(
            editor.loadPdfFromPathOrBytes(std::nullopt, pdf.build(), QStringLiteral("book.pdf")));
        // The document read is freed on another thread; not during the measures.
        PdfDocument::waitForReleases();
        const OutlineList chaptersList = editor.outline();
        for (const auto& chapter : chaptersList) {
            editor.toggleExpanded(chapter);
        }
        QCoreApplication::processEvents();
    }

    OutlineListView* list() { return window.outlinePanel()->list(); }
    std::size_t fits() {
        return std::size_t(list()->viewport()->height() / list()->rowExtent()) + 1;
    }
};

Fixture& fixture() {
    static std::unique_ptr<Fixture> f = std::make_unique<Fixture>();
    return *f;
}

void settle() {
    // Paints what the change asked for and runs what was deferred.
    QCoreApplication::processEvents();
}

void ShowOutline(benchmark::State& state) {
    // A panel made afresh each time, so every row widget is made too.
    Fixture& f = fixture();
    OutlineEditorPage& editor = f.window.editor();
    OutlinePanelActions actions;
    actions.rowKeyFor = [&editor](const OutlineItemPtr& item) { return editor.rowKeyFor(item); };
    std::size_t rows = 0;
    for (auto _ : state) {
        OutlinePanel panel(actions);
        panel.resize(1200, 760);
        panel.show();
        OutlinePanel::Inputs inputs;
        inputs.items = &editor.outline();
        inputs.hasDocument = true;
        inputs.expandedItems = &editor.expandedItems();
        panel.setInputs(inputs);
        panel.repaint();
        rows = panel.list()->rowWidgetCount();
    }
    state.counters["entries"] = double(f.list()->entries().size());
    state.counters["rows"] = double(rows);
}

void Keystroke(benchmark::State& state) {
    Fixture& f = fixture();
    OutlineEditorPage& editor = f.window.editor();
    // Steps of history, each a page change of another item.
    const OutlineList chapters = editor.outline();
    for (int step = 0; editor.undoSteps() < state.range(0); ++step) {
        const OutlineItemPtr& section =
            chapters[std::size_t(step) % chapters.size()]->children[std::size_t(step) % kSections];
        editor.updatePage(section, section->page.value_or(1) % kChapters + 1);
        editor.finishTyping();
    }
    settle();
    f.list()->verticalScrollBar()->setValue(f.list()->verticalScrollBar()->maximum() / 2);
    settle();
    QLineEdit* title = firstRowInView(f.list())->titleField();
    title->setFocus();
    settle();
    bool type = true;
    for (auto _ : state) {
        // Types a letter, then takes it back, so the title keeps its length.
        QTest::keyClick(title, type ? Qt::Key_A : Qt::Key_Backspace);
        settle();
        type = !type;
    }
    state.counters["rows"] = double(f.list()->rowWidgetCount());
    state.counters["undo_steps"] = double(editor.undoSteps());
}

// 0: expanding everything from all collapsed; 1: collapsing everything from all expanded. Timed
// through to the reconciled list and the painted window.
void ExpandCollapseAll(benchmark::State& state) {
    Fixture& f = fixture();
    OutlineEditorPage& editor = f.window.editor();
    const bool expand = state.range(0) == 0;
    for (auto _ : state) {
        state.PauseTiming();
        expand ? editor.collapseAll() : editor.expandAll();
        settle();
        state.ResumeTiming();
        expand ? editor.expandAll() : editor.collapseAll();
        f.window.repaint();
    }
    state.counters["entries"] = double(f.list()->entries().size());
    state.counters["rows"] = double(f.list()->rowWidgetCount());
    editor.expandAll();
    settle();
}

// Runs last: it edits the outline and shows the changes, so that rows are filled and marked
// and removed rows stand between them while the list scrolls.
void showManyChanges(Fixture& f) {
    OutlineEditorPage& editor = f.window.editor();
    if (editor.showChanges()) {
        return;
    }
    const OutlineList chapters = editor.outline();
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        const OutlineItemPtr& chapter = chapters[c];
        editor.updateTitle(chapter->children[c % kSections],
                           chapter->children[c % kSections]->title + QStringLiteral(" (edited)"));
        if (c % 3 == 0) {
            editor.removeItem(chapter->children, kSections - 1);
        }
    }
    editor.toggleShowChanges();
    settle();
}

void ScrollTopToBottom(benchmark::State& state) {
    Fixture& f = fixture();
    if (state.range(0) != 0) {
        showManyChanges(f);
    }
    QScrollBar* bar = f.list()->verticalScrollBar();
    std::size_t most = 0;
    int steps = 0;
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        bar->setValue(0);
        settle();
        QElapsedTimer clock;
        clock.start();
        // One viewport height a frame, the fastest a wheel or a drag of the scroll bar goes.
        for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            f.window.repaint();
            most = std::max(most, f.list()->rowWidgetCount());
            ++steps;
        }
        settle();
        nanoseconds += clock.nsecsElapsed();
    }
    state.counters["frames"] =
        benchmark::Counter(double(steps), benchmark::Counter::kAvgIterations);
    state.counters["ms_per_frame"] = double(nanoseconds) / 1e6 / steps;
    state.counters["most_rows"] = double(most);
    state.counters["fits"] = double(f.fits());
    state.counters["removed_rows"] = double(
        std::count_if(f.list()->entries().begin(), f.list()->entries().end(), [](const auto& e) {
            return e.kind == OutlineListView::Entry::Kind::removed;
        }));
}

// Runs after everything else: it loads another document, two parts of 5,000 items each.
void UndoRemoveOfSubtree(benchmark::State& state) {
    Fixture& f = fixture();
    OutlineEditorPage& editor = f.window.editor();
    std::vector<Bookmark> parts;
    for (int p = 0; p < 2; ++p) {
        Bookmark part{"Part " + std::to_string(p + 1), Target::dest(0), {}};
        for (int c = 0; c < 250; ++c) {
            Bookmark chapter{"Chapter " + std::to_string(c + 1), Target::dest(c), {}};
            for (int s = 0; s < kSections; ++s) {
                chapter.children.push_back(
                    {"Section " + std::to_string(s + 1), Target::dest(c), {}});
            }
            part.children.push_back(std::move(chapter));
        }
        parts.push_back(std::move(part));
    }
    PdfBuilder pdf;
    pdf.addPages(250).addOutline(parts);
    testing::runTask(
        editor.loadPdfFromPathOrBytes(std::nullopt, pdf.build(), QStringLiteral("parts.pdf")));
    PdfDocument::waitForReleases();
    editor.expandAll();
    settle();
    std::size_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const OutlineItemPtr part = editor.outline().front();
        removed = 1;
        for (const auto& chapter : part->children) {
            removed += 1 + chapter->children.size();
        }
        editor.removeOutlineItem(part);
        settle();
        state.ResumeTiming();
        editor.undo();
        f.window.repaint();
    }
    state.counters["subtree_items"] = double(removed);
}

} // namespace

BENCHMARK(ShowOutline)->Unit(benchmark::kMillisecond)->Iterations(10);
// 0: an empty undo history; 1000: a thousand steps in it.
BENCHMARK(Keystroke)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(200);
// 0: expand all; 1: collapse all.
BENCHMARK(ExpandCollapseAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
// 0: plain; 1: with a thousand changes shown.
BENCHMARK(ScrollTopToBottom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(UndoRemoveOfSubtree)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    return runGuiBenchmarks(argc, argv);
}
