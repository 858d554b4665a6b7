// The window with outlines of 10,000 and 200,000 bookmarks (chapters of sections of
// subsections over 2,000 pages, packed in object streams), read from a file: opening it until
// its top level shows and until all of it is there, one keystroke in a title through to the painted
// row, and the recovery draft written after an edit, with what that write holds the window's thread
// for; a section moved, an edit of the tree's shape.
#include "editor/outline_editor_page.h"
#include "model/memory_arenas.h"
#include "pdf/pdf_document.h"
#include "ui/main_window.h"
#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_panel.h"
#include "ui/outline/outline_row.h"

#include "gui_bench_main.h"
#include "row_in_view.h"

#include "support/run_task.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>

using namespace quirewell;

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The book with `bookmarks` items, written once, by write_manual_pdf: made here, its objects
// would count in this process's memory.
QString book(int bookmarks) {
    const QString path = folder().filePath(QStringLiteral("book-%1.pdf").arg(bookmarks));
    if (!QFile::exists(path)) {
        QProcess::execute(QCoreApplication::applicationDirPath() +
                              QStringLiteral("/write_manual_pdf"),
                          {QStringLiteral("--outline"), QString::number(bookmarks), path});
    }
    return path;
}

void settle() {
    QCoreApplication::processEvents();
}

// Resident memory of the process now, in MiB.
double residentMib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

struct Window {
    MainWindow window;
    // From the load asked for to the top level painted, and the longest the window's thread
    // was held between two events meanwhile.
    qint64 topLevelShownNs = 0;
    qint64 longestHoldNs = 0;

    explicit Window(int bookmarks) {
        window.resize(1200, 800);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        QElapsedTimer clock;
        QElapsedTimer held;
        const auto connection =
            QObject::connect(&window.editor(), &OutlineEditorPage::changed, [&] {
                if (topLevelShownNs == 0 && !window.editor().outline().empty()) {
                    window.repaint();
                    topLevelShownNs = clock.nsecsElapsed();
                }
            });
        // A timer that should fire every millisecond says how long the thread was away.
        QTimer beat;
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longestHoldNs = std::max(longestHoldNs, held.nsecsElapsed());
            held.restart();
        });
        clock.start();
        held.start();
        beat.start();
        testing::runTask(window.editor().loadPdfFromPathOrBytes(book(bookmarks)));
        beat.stop();
        QObject::disconnect(connection);
        settle();
        window.repaint();
    }
};

// From the file chosen to its outline painted in a window already shown: the top level, as
// soon as it is read, and the whole outline.
void OpenWindow(benchmark::State& state) {
    const QString path = book(int(state.range(0)));
    double resident = 0;
    double settled = 0;
    double topLevel = 0;
    double held = 0;
    std::size_t items = 0;
    for (auto _ : state) {
        Window opened(int(state.range(0)));
        state.PauseTiming();
        resident = residentMib();
        items = opened.window.editor().outline().size();
        topLevel += double(opened.topLevelShownNs) / 1e6;
        held = std::max(held, double(opened.longestHoldNs) / 1e6);
        // Once the document read is freed, as it is soon after the outline shows.
        PdfDocument::waitForReleases();
        settled = residentMib();
        state.ResumeTiming();
    }
    state.counters["top_items"] = double(items);
    state.counters["top_level_ms"] =
        benchmark::Counter(topLevel, benchmark::Counter::kAvgIterations);
    state.counters["longest_hold_ms"] = held;
    state.counters["resident_mib"] = resident;
    state.counters["settled_mib"] = settled;
}

Window& opened(int bookmarks) {
    static std::map<int, std::unique_ptr<Window>> windows;
    if (!windows.contains(bookmarks)) {
        windows.clear(); // one big document open at a time
    }
    std::unique_ptr<Window>& window = windows[bookmarks];
    if (!window) {
        window = std::make_unique<Window>(bookmarks);
        PdfDocument::waitForReleases();
        OutlineEditorPage& editor = window->window.editor();
        const OutlineList chapters = editor.outline();
        for (const auto& chapter : chapters) {
            editor.toggleExpanded(chapter);
        }
        settle();
    }
    return *window;
}

// A letter typed into the title of a row in the middle of the chapters shown with their
// sections, then taken back, through to the painted row.
void Keystroke(benchmark::State& state) {
    Window& w = opened(int(state.range(0)));
    OutlineListView* list = w.window.outlinePanel()->list();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    settle();
    QLineEdit* title = firstRowInView(list)->titleField();
    title->setFocus();
    settle();
    bool type = true;
    for (auto _ : state) {
        QTest::keyClick(title, type ? Qt::Key_A : Qt::Key_Backspace);
        settle();
        w.window.repaint();
        type = !type;
    }
    state.counters["entries"] = double(list->entries().size());
}

// An edit of the tree's shape, a section moved down among its siblings and back, through to
// the painted rows.
void MoveSection(benchmark::State& state) {
    Window& w = opened(int(state.range(0)));
    OutlineEditorPage& editor = w.window.editor();
    const OutlineItemPtr chapter = editor.outline()[editor.outline().size() / 2];
    const OutlineItemPtr section = chapter->children.front();
    bool down = true;
    for (auto _ : state) {
        if (down) {
            editor.moveItemDown(section);
        } else {
            editor.moveItemUp(section);
        }
        settle();
        w.window.repaint();
        down = !down;
    }
}

// The recovery draft written after an edit: the time the window's thread is held, and the
// whole write to the file.
void DraftWrite(benchmark::State& state) {
    Window& w = opened(int(state.range(0)));
    OutlineEditorPage& editor = w.window.editor();
    QSignalSpy written(&editor, &OutlineEditorPage::draftWritesEnded);
    qint64 held = 0;
    int step = 0;
    for (auto _ : state) {
        editor.updateTitle(editor.outline().front(), QStringLiteral("Edited %1").arg(++step));
        auto* delay = editor.findChild<QTimer*>(QStringLiteral("draftDelay"));
        delay->stop();
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(delay, "timeout", Qt::DirectConnection);
        held += clock.nsecsElapsed();
        if (!written.wait(60'000)) {
            state.SkipWithError("the draft was not written");
            break;
        }
    }
    state.counters["held_ms"] =
        benchmark::Counter(double(held) / 1e6, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(OpenWindow)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Keystroke)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(MoveSection)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(DraftWrite)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    MemoryArenas::useOne(); // as the program does
    return runGuiBenchmarks(argc, argv);
}
