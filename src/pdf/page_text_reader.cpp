/*
 * Extracts positioned words from PDF pages through poppler and hands them to TextLayout to be
 * arranged into lines. A reader opens its own document over bytes it holds; read does the work for
 * one page, and plainText joins the resulting lines. readPages spreads a list of pages over
 * several threads by way of withReaders, which gives each thread its own reader. What the threads
 * share is the guard around poppler's first drawing, the counter that deals out pages, and the
 * result vector.
 */
#include "pdf/page_text_reader.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace quirewell {

namespace {

// Poppler writes what it repairs to standard error; the outline reader says what matters.
void quiet(const std::string&, void*) {
}

void silencePoppler() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(quiet, nullptr); });
}

// Poppler makes the colour profiles that every document shares the first time it sets up a
// page for drawing, unguarded: two threads doing that at once freed them twice. Until a page
// was drawn, pages are drawn one at a time.
std::atomic<bool> pageDrawn{false};
std::mutex firstDrawing;

// Listing text makes poppler draw the page, so this is where the guard applies. The flag is raised
// only after a listing has finished; if one throws, the next caller still goes through the lock.
std::vector<poppler::text_box> textBoxes(const poppler::page& page, int options) {
    if (pageDrawn.load()) {
        return page.text_list(options);
    }
    const std::lock_guard lock(firstDrawing);
    std::vector<poppler::text_box> boxes = page.text_list(options);
    pageDrawn = true;
    return boxes;
}

QString fromUstring(const poppler::ustring& text) {
    const poppler::byte_array utf8 = text.to_utf8();
    // The length is passed along because the byte array has no terminating zero.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

PageTextReader::PageTextReader(QByteArray bytes, const std::string& password)
    : _bytes(std::move(bytes)) {
    // Comes before loading, since opening a damaged file can already produce messages.
    silencePoppler();
    // The same password is offered as owner and as user password, so either kind opens the file.
    _document.reset(poppler::document::load_from_raw_data(_bytes.constData(), int(_bytes.size()),
                                                          password, password));
    if (!_document || _document->is_locked()) {
        throw std::runtime_error("the text of the PDF cannot be read");
    }
}

// Defined here because the header only declares poppler::document, and the unique_ptr needs the
// full type to delete it.
PageTextReader::~PageTextReader() = default;

int PageTextReader::pageCount() const {
    return _document->pages();
}

PageText PageTextReader::read(int page, bool fonts) const {
    PageText text;
    text.page = page;
    if (page < 1 || page > pageCount()) {
        return text;
    }
    // Poppler numbers pages from 0 and leaves the returned page to the caller to delete.
    const std::unique_ptr<poppler::page> p(_document->create_page(page - 1));
    if (!p) {
        return text;
    }
    const poppler::rectf box = p->page_rect(poppler::media_box);
    std::vector<TextWord> words;
    for (const poppler::text_box& b :
         textBoxes(*p, fonts ? poppler::page::text_list_include_font : 0)) {
        const poppler::rectf r = b.bbox();
        TextWord word;
        word.text = fromUstring(b.text());
        word.box = QRectF(r.x(), r.y(), r.width(), r.height());
        word.spaceAfter = b.has_space_after();
        if (fonts) {
            word.font = QString::fromStdString(b.get_font_name());
            word.size = b.get_font_size();
            TextLayout::styleFromFont(word);
        } else {
            // Without font data the height of the box stands in for the font size.
            word.size = r.height();
        }
        words.push_back(std::move(word));
    }
    // Poppler gives the boxes as the page is shown, turned where the page is.
    const bool turned =
        p->orientation() == poppler::page::landscape || p->orientation() == poppler::page::seascape;
    // A 612 by 792 page shown in landscape is passed as 792 wide and 612 high, to match the boxes.
    text = TextLayout::arrange(std::move(words), turned ? box.height() : box.width(),
                               turned ? box.width() : box.height());
    // Set again because the arranged result has replaced the whole object.
    text.page = page;
    return text;
}

// Every line ends in a newline, the last one included; a page out of range gives an empty string.
QString PageTextReader::plainText(int page) const {
    QString out;
    for (const TextLine& line : read(page, false).lines) {
        out += line.text();
        out += u'\n';
    }
    return out;
}

std::vector<PageText> PageTextReader::readPages(const QByteArray& bytes,
                                                const std::string& password,
                                                const std::vector<int>& pages, bool fonts,
                                                int threads, const std::atomic<bool>* cancelled) {
    // Sized up front so that each thread can fill its own slots without a lock and without the
    // vector moving.
    std::vector<PageText> read(pages.size());
    if (pages.empty()) {
        return read;
    }
    if (threads <= 0) {
        // The core count may be reported as 0 when it is unknown.
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    }
    // Allows one thread for every four pages, rounded up, as each has to open the document: 4
    // pages use one thread, 9 use three.
    threads = std::min<int>(threads, int((pages.size() + 3) / 4));
    std::atomic<std::size_t> next{0};
    withReaders(bytes, password, threads, [&](const PageTextReader& reader) {
        // Each increment hands an index to exactly one thread, so a slow page holds up only its
        // own thread. Cancelling is noticed between pages; a page already begun is finished.
        for (std::size_t i = next++; i < pages.size(); i = next++) {
            if (cancelled != nullptr && cancelled->load()) {
                return;
            }
            read[i] = reader.read(pages[i], fonts);
        }
    });
    return read;
}

void PageTextReader::withReaders(const QByteArray& bytes, const std::string& password, int threads,
                                 const std::function<void(const PageTextReader&)>& work) {
    std::exception_ptr failure;
    std::mutex failureLock;
    // An exception that left a thread's function would end the program, so failures are caught
    // here and carried to the caller.
    const auto run = [&] {
        try {
            const PageTextReader reader(bytes, password);
            work(reader);
        } catch (...) {
            const std::lock_guard lock(failureLock);
            failure = std::current_exception();
        }
    };
    std::vector<std::thread> running;
    // Starts at 1 because the calling thread does a share itself, which also means that work runs
    // once when threads is 0 or less.
    for (int t = 1; t < threads; ++t) {
        running.emplace_back(run);
    }
    run();
    for (std::thread& t : running) {
        // After the joins no other thread can touch failure, so it is read below without the lock.
        t.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace quirewell
