// The import dialog over the benchmark manual (2,500 pages of text): a 3,000-line table of
// contents pasted in, from the new dialog to its preview, with the offset looked for in the
// manual's text (where none of its titles stand, the most that search can cost); then the
// preview again after an edit, as typing gives it. Then the text with its layout: pages of the
// manual a second, and 30 pages of a printed contents, from "Use these pages" to the preview.
#include "ui/dialogs/import_text_dialog.h"

#include "gui_bench_main.h"

#include "pdf/page_text_reader.h"

#include "support/manual_pdf.h"
#include "support/pdf_builder.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QLabel>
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

// One page after another on one thread, with and without fonts.
void BM_LaidOutTextOfTheManual(benchmark::State& state) {
    const PageTextReader reader(manual(), "");
    const bool fonts = state.range(0) != 0;
    int page = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.read(page, fonts));
        page = page % reader.pageCount() + 1;
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LaidOutTextOfTheManual)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first 200 pages on every core, each thread with a document of its own.
void BM_LaidOutTextOfTheManualOnEveryCore(benchmark::State& state) {
    std::vector<int> pages(200);
    for (int i = 0; i < 200; ++i) {
        pages[std::size_t(i)] = 1 + i;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(PageTextReader::readPages(manual(), "", pages, true));
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations()) * 200, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LaidOutTextOfTheManualOnEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kContentsPages = 30;
constexpr int kEntriesPerPage = 45;

// A book whose contents fill PDF pages 2-31 (1,350 entries in three levels, numbered, under a
// running head), its printed page 1 on PDF page 33, and a body page for every three entries with
// their headings on it.
const QByteArray& contentsBook() {
    static const QByteArray bytes = [] {
        testing::PdfBuilder pdf;
        pdf.addTextPage({"A Long Reference"});
        std::vector<std::vector<std::string>> body;
        int chapter = 0;
        int section = 0;
        int sub = 0;
        for (int p = 0; p < kContentsPages; ++p) {
            std::vector<testing::PdfBuilder::Placed> page{{72, 40, "A Long Reference: Contents"}};
            for (int e = 0; e < kEntriesPerPage; ++e) {
                const int n = p * kEntriesPerPage + e;
                std::string title;
                int level = 0;
                if (n % 15 == 0) {
                    title = std::to_string(++chapter) + " Chapter on topic " + std::to_string(n);
                    section = 0;
                } else if (n % 5 == 0) {
                    level = 1;
                    title = std::to_string(chapter) + "." + std::to_string(++section) +
                            " Section on topic " + std::to_string(n);
                    sub = 0;
                } else {
                    level = 2;
                    title = std::to_string(chapter) + "." + std::to_string(section) + "." +
                            std::to_string(++sub) + " Detail of topic " + std::to_string(n);
                }
                const double top = 80 + 14.5 * e;
                page.push_back({72.0 + 16 * level, top, title, 10, level == 0});
                page.push_back({540, top, std::to_string(n / 3 + 1), 10, false, true});
                if (n % 3 == 0) {
                    body.emplace_back();
                }
                body.back().push_back(title);
            }
            pdf.addPlacedTextPage(page);
        }
        pdf.addPages(1);
        for (const auto& lines : body) {
            pdf.addTextPage(lines);
        }
        return pdf.build();
    }();
    return bytes;
}

void BM_PreviewOf30ContentsPages(benchmark::State& state) {
    OutlineImportRequest r;
    r.pdf = contentsBook();
    r.pageCount = 2 + kContentsPages + kContentsPages * kEntriesPerPage / 3;
    for (auto _ : state) {
        ImportTextDialog dialog(r);
        testing::runTask(dialog.useContentsPages(2, kContentsPages + 1));
        if (dialog.previewTree()->topLevelItemCount() != kContentsPages * kEntriesPerPage / 15 ||
            dialog.offset() != 32) {
            static std::string said;
            said = "the preview is not the contents: " +
                   std::to_string(dialog.previewTree()->topLevelItemCount()) +
                   " chapters, offset " + std::to_string(dialog.offset()) + "; " +
                   dialog.problemsLabel()->text().toStdString() +
                   dialog.text().left(300).toStdString();
            state.SkipWithError(said.c_str());
        }
    }
}
BENCHMARK(BM_PreviewOf30ContentsPages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return runGuiBenchmarks(argc, argv, [] {
        manual();
        contentsBook();
    });
}
