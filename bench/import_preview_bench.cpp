// The import dialog over the benchmark manual (2,500 pages of text): a 3,000-line table of
// contents pasted in, from the new dialog to its preview, with the offset looked for in the
// manual's text (where none of its titles stand, the most that search can cost); then the
// preview again after an edit, as typing gives it.
#include "ui/dialogs/import_text_dialog.h"

#include "gui_bench_main.h"

#include "support/manual_pdf.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

using namespace quirewell;

namespace {

constexpr int kChapters = 300;
constexpr int kSections = 9; // 300 chapters of nine sections: 3,000 lines

QByteArray& manual() {
    static QByteArray bytes = testing::manualPdf();
    return bytes;
}

const QString& contents() {
    static const QString text = [] {
        QString lines;
        for (int c = 1; c <= kChapters; ++c) {
            const int page = (c - 1) * 8 + 1;
            lines += QStringLiteral("%1 Working with part %1 of the system ........ %2\n")
                         .arg(c)
                         .arg(page);
            for (int s = 1; s <= kSections; ++s) {
                lines += QStringLiteral("%1.%2 Settings for stage %2 of part %1 . . . . %3\n")
                             .arg(c)
                             .arg(s)
                             .arg(page + s / 2);
            }
        }
        return lines;
    }();
    return text;
}

OutlineImportRequest request() {
    OutlineImportRequest r;
    r.pdf = manual();
    r.pageCount = 2'500;
    return r;
}

void BM_ImportPreviewOf3000Lines(benchmark::State& state) {
    for (auto _ : state) {
        ImportTextDialog dialog(request());
        dialog.setText(contents());
        if (dialog.previewTree()->topLevelItemCount() != kChapters) {
            state.SkipWithError("the preview is not the contents");
        }
    }
}
BENCHMARK(BM_ImportPreviewOf3000Lines)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ImportPreviewAfterAnEdit(benchmark::State& state) {
    ImportTextDialog dialog(request());
    dialog.setText(contents());
    bool edited = false;
    for (auto _ : state) {
        edited = !edited;
        dialog.setText(edited ? contents() + QStringLiteral("Index ........ 2400\n") : contents());
    }
}
BENCHMARK(BM_ImportPreviewAfterAnEdit)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// What reading one page's text costs, which bounds how many pages the search may read.
void BM_PageTextOfTheManual(benchmark::State& state) {
    QBuffer buffer(&manual());
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    int page = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.getAllText(page).text());
        page = (page + 1) % document.pageCount();
    }
}
BENCHMARK(BM_PageTextOfTheManual)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return runGuiBenchmarks(argc, argv, [] { manual(); });
}
