// Reading and writing outlines, each beside what qpdf alone needs for the same bytes: a bare
// parse that lists the pages, and a bare rewrite. Two documents: a 5,000-page PDF with 20,000
// bookmarks, and a 2,500-page manual packed in object streams with 1,500 bookmarks to named
// destinations, the shape of big typeset manuals; on the manual, also the editor's whole open
// and save, and the two targets as ratios of measures taken in turns (the write against qpdf's
// bare rewrite, the editor's save against the write).
#include "editor/outline_editor_page.h"
#include "model/memory_arenas.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_outline_service.h"
#include "store/whole_file.h"

#include "support/book_pdf.h"
#include "support/fake_editor_host.h"
#include "support/manual_pdf.h"
#include "support/pdf_builder.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

using namespace quirewell;

namespace {

// Our documents are freed on a thread of their own after the caller has its result. That is
// left out of the time and kept from overlapping the next run: a user does not save twice in
// the same second. qpdf's own documents are freed in the time.
void settle(benchmark::State& state) {
    state.PauseTiming();
    PdfDocument::waitForReleases();
    state.ResumeTiming();
}

// Read before any timing, with its document freed before the first run.
OutlineList outlineOf(const QByteArray& bytes) {
    OutlineList outline = PdfOutlineService::load(bytes).outline;
    PdfDocument::waitForReleases();
    return outline;
}

// 400 chapters of 7 sections of 6 subsections over 5,000 pages: 20,000 bookmarks, three deep.
const QByteArray& book(bool objectStreams) {
    static const QByteArray classic = testing::bookPdf({});
    static const QByteArray packed = [] {
        testing::BookShape shape;
        shape.objectStreams = true;
        return testing::bookPdf(shape);
    }();
    return objectStreams ? packed : classic;
}

// The big outlines: 10,000 or 200,000 bookmarks over 2,000 pages, packed.
const QByteArray& bigBook(long bookmarks) {
    static const QByteArray small = testing::bookPdf(testing::bigOutline(100));
    static const QByteArray big = testing::bookPdf(testing::bigOutline());
    return bookmarks > 10'000 ? big : small;
}

void BM_BareParse(benchmark::State& state) {
    const QByteArray& bytes = book(state.range(0) != 0);
    for (auto _ : state) {
        QPDF pdf;
        pdf.processMemoryFile("book", bytes.constData(), std::size_t(bytes.size()));
        benchmark::DoNotOptimize(pdf.getAllPages().size());
    }
}

// What qpdf's own outline helper needs to read the same outline: titles and page numbers.
void BM_QpdfOutlineHelper(benchmark::State& state) {
    const QByteArray& bytes = book(state.range(0) != 0);
    for (auto _ : state) {
        QPDF pdf;
        pdf.processMemoryFile("book", bytes.constData(), std::size_t(bytes.size()));
        std::map<QPDFObjGen, int> pageIndex;
        int index = 0;
        for (const auto& page : pdf.getAllPages()) {
            pageIndex.emplace(page.getObjGen(), ++index);
        }
        QPDFOutlineDocumentHelper outlines(pdf);
        long sum = 0;
        std::function<void(std::vector<QPDFOutlineObjectHelper>)> walk =
            [&](std::vector<QPDFOutlineObjectHelper> items) {
                for (auto& item : items) {
                    sum += long(item.getTitle().size());
                    auto page = pageIndex.find(item.getDestPage().getObjGen());
                    sum += page == pageIndex.end() ? 1 : page->second;
                    walk(item.getKids());
                }
            };
        walk(outlines.getTopLevelOutlines());
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Load(benchmark::State& state) {
    const QByteArray& bytes = book(state.range(0) != 0);
    for (auto _ : state) {
        auto loaded = PdfOutlineService::load(bytes);
        benchmark::DoNotOptimize(loaded);
        settle(state);
    }
}

// qpdf alone: parse, write the whole document to memory, free it.
void bareRewrite(const QByteArray& bytes) {
    QPDF pdf;
    pdf.processMemoryFile("document", bytes.constData(), std::size_t(bytes.size()));
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    benchmark::DoNotOptimize(writer.getBufferSharedPointer());
}

void BM_BareRewrite(benchmark::State& state) {
    const QByteArray& bytes = book(state.range(0) != 0);
    for (auto _ : state) {
        bareRewrite(bytes);
    }
}

void BM_WriteReplace(benchmark::State& state) {
    const QByteArray& bytes = book(state.range(0) != 0);
    const OutlineList outline = outlineOf(bytes);
    for (auto _ : state) {
        auto written = PdfOutlineService::writeOutlinesSync(bytes, outline, true);
        benchmark::DoNotOptimize(written);
        settle(state);
    }
}

void BM_BigLoad(benchmark::State& state) {
    const QByteArray& bytes = bigBook(state.range(0));
    for (auto _ : state) {
        auto loaded = PdfOutlineService::load(bytes);
        benchmark::DoNotOptimize(loaded);
        settle(state);
    }
}

void BM_BigBareRewrite(benchmark::State& state) {
    const QByteArray& bytes = bigBook(state.range(0));
    for (auto _ : state) {
        bareRewrite(bytes);
    }
}

void BM_BigWrite(benchmark::State& state) {
    const QByteArray& bytes = bigBook(state.range(0));
    const OutlineList outline = outlineOf(bytes);
    for (auto _ : state) {
        auto written = PdfOutlineService::writeOutlinesSync(bytes, outline, true);
        benchmark::DoNotOptimize(written);
        settle(state);
    }
}

const QByteArray& manual() {
    static const QByteArray bytes = testing::manualPdf();
    return bytes;
}

void BM_ManualBareParse(benchmark::State& state) {
    for (auto _ : state) {
        QPDF pdf;
        pdf.processMemoryFile("manual", manual().constData(), std::size_t(manual().size()));
        benchmark::DoNotOptimize(pdf.getAllPages().size());
    }
}

void BM_ManualLoad(benchmark::State& state) {
    for (auto _ : state) {
        auto loaded = PdfOutlineService::load(manual());
        benchmark::DoNotOptimize(loaded);
        settle(state);
    }
}

void BM_ManualBareRewrite(benchmark::State& state) {
    for (auto _ : state) {
        bareRewrite(manual());
    }
}

void BM_ManualWrite(benchmark::State& state) {
    const OutlineList outline = outlineOf(manual());
    for (auto _ : state) {
        auto written = PdfOutlineService::writeOutlinesSync(manual(), outline, true);
        benchmark::DoNotOptimize(written);
        settle(state);
    }
}

// The editor with the manual open from a file, the host's frames and dialogs answered at once.
class ManualEditor {
public:
    ManualEditor() : _editor(_host), _source(_folder.filePath(QStringLiteral("manual.pdf"))) {
        WholeFile::writeAtomically(_source, manual());
        open();
        PdfDocument::waitForReleases();
    }

    // From the file chosen to its outline shown, with its draft looked for and the recent
    // list written.
    bool open() {
        testing::runTask(_editor.loadPdfFromPathOrBytes(_source));
        return _editor.pageCount() > 0;
    }

    // From "Save PDF" to the saved file loaded as the document: the write, the file, and what
    // the editor does after.
    bool save() {
        _host.saveAnswers.push_back(_folder.filePath(QStringLiteral("saved-%1.pdf").arg(++_saves)));
        return testing::runTask(_editor.savePdf());
    }

private:
    QTemporaryDir _folder;
    testing::FakeEditorHost _host;
    OutlineEditorPage _editor;
    QString _source;
    int _saves = 0;
};

void BM_ManualEditorOpen(benchmark::State& state) {
    ManualEditor editor;
    for (auto _ : state) {
        if (!editor.open()) {
            state.SkipWithError("the manual did not open");
            break;
        }
        settle(state);
    }
}

void BM_ManualEditorSave(benchmark::State& state) {
    ManualEditor editor;
    for (auto _ : state) {
        if (!editor.save()) {
            state.SkipWithError("the save failed");
            break;
        }
        settle(state);
    }
}

// Until the work returns; our documents it leaves to be freed are freed before the next.
double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    PdfDocument::waitForReleases();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The targets as ratios of two measures taken back to back, in turns, so that the slower and
// faster spells of a shared machine fall on both alike. Reported as counters: each measure's
// mean in milliseconds and their ratio.
void reportPair(benchmark::State& state, const char* first, const std::function<void()>& one,
                const char* second, const std::function<void()>& other) {
    double oneTotal = 0;
    double otherTotal = 0;
    bool oneFirst = true;
    for (auto _ : state) {
        if (oneFirst) {
            oneTotal += millisecondsOf(one);
            otherTotal += millisecondsOf(other);
        } else {
            otherTotal += millisecondsOf(other);
            oneTotal += millisecondsOf(one);
        }
        oneFirst = !oneFirst;
    }
    const auto runs = double(state.iterations());
    state.counters[first] = oneTotal / runs;
    state.counters[second] = otherTotal / runs;
    state.counters["ratio"] = oneTotal / otherTotal;
}

// writeOutlinesSync against qpdf's bare rewrite of the same bytes.
void BM_ManualWritePerBareRewrite(benchmark::State& state) {
    const OutlineList outline = outlineOf(manual());
    reportPair(
        state, "write_ms",
        [&] {
            benchmark::DoNotOptimize(PdfOutlineService::writeOutlinesSync(manual(), outline, true));
        },
        "bare_ms", [] { bareRewrite(manual()); });
}

// The manual written anew by qpdf, with printed page numbers as books have them (roman front
// matter, arabic body, an appendix with a prefix) or without: both through the same writer, so
// that they differ in the labels alone.
QByteArray rewrittenManual(bool labelled) {
    QPDF pdf;
    pdf.processMemoryFile("manual", manual().constData(), std::size_t(manual().size()));
    if (labelled) {
        pdf.getRoot().replaceKey(
            "/PageLabels",
            pdf.makeIndirectObject(QPDFObjectHandle::parse(
                "<< /Nums [0 << /S /r >> 24 << /S /D >> 2300 << /S /D /P (A-) >>] >>")));
    }
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
    const auto buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                      qsizetype(buffer->getSize()));
}

// Opening the manual with printed page numbers against opening it without.
void BM_ManualLoadLabelledPerPlain(benchmark::State& state) {
    const QByteArray labelled = rewrittenManual(true);
    const QByteArray plain = rewrittenManual(false);
    if (PdfOutlineService::load(labelled).pageLabels.empty()) {
        state.SkipWithError("the labels were not read");
        return;
    }
    reportPair(
        state, "labelled_ms", [&] { benchmark::DoNotOptimize(PdfOutlineService::load(labelled)); },
        "plain_ms", [&] { benchmark::DoNotOptimize(PdfOutlineService::load(plain)); });
}

// The editor's whole save against writeOutlinesSync alone.
void BM_ManualEditorSavePerWrite(benchmark::State& state) {
    ManualEditor editor;
    const OutlineList outline = outlineOf(manual());
    reportPair(
        state, "save_ms", [&] { benchmark::DoNotOptimize(editor.save()); }, "write_ms",
        [&] {
            benchmark::DoNotOptimize(PdfOutlineService::writeOutlinesSync(manual(), outline, true));
        });
}

} // namespace

BENCHMARK(BM_ManualBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManualLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManualBareRewrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManualWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManualEditorOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManualEditorSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManualWritePerBareRewrite)->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManualEditorSavePerWrite)->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManualLoadLabelledPerPlain)->Iterations(24)->Unit(benchmark::kMillisecond);

// Argument: 0 for a classic file, 1 for one packed in object streams.
BENCHMARK(BM_BareParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QpdfOutlineHelper)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRewrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteReplace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Argument: the bookmarks, over 2,000 pages packed in object streams.
BENCHMARK(BM_BigLoad)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigBareRewrite)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigWrite)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

// The editor's save needs an event loop, and a HOME of its own for its drafts and recent list.
int main(int argc, char** argv) {
    // As the program does, so the editor's save is measured with its background as fast.
    MemoryArenas::useOne();
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    manual(); // made before any timing
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
