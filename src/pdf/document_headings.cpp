#include "pdf/document_headings.h"

#include "pdf/page_text_reader.h"

#include <algorithm>
#include <thread>

namespace quirewell {

HeadingOutline::Found DocumentHeadings::find(const QByteArray& pdf, const std::string& password,
                                             const std::atomic<bool>* cancelled,
                                             std::atomic<int>* pagesRead) {
    const int pageCount = PageTextReader(pdf, password).pageCount();
    // Each thread keeps its own document for all its pages, and keeps of each page only what the
    // finder needs, so that a big document's words need not all stay in memory.
    std::vector<HeadingOutline::Page> pages(std::size_t(std::max(0, pageCount)));
    std::atomic<int> next{0};
    const int threads =
        std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(1, pageCount / 4));
    PageTextReader::withReaders(pdf, password, threads, [&](const PageTextReader& reader) {
        for (int i = next++; i < pageCount; i = next++) {
            if (cancelled != nullptr && cancelled->load()) {
                return;
            }
            pages[std::size_t(i)] = HeadingOutline::summarise(reader.read(i + 1, true));
            if (pagesRead != nullptr) {
                ++*pagesRead;
            }
        }
    });
    if (cancelled != nullptr && cancelled->load()) {
        return {};
    }
    return HeadingOutline::find(pages);
}

} // namespace quirewell
