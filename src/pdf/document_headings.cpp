#include "pdf/document_headings.h"

#include "pdf/page_text_reader.h"

#include <algorithm>
#include <exception>
#include <mutex>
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
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        try {
            const PageTextReader reader(pdf, password);
            for (int i = next++; i < pageCount; i = next++) {
                if (cancelled != nullptr && cancelled->load()) {
                    return;
                }
                pages[std::size_t(i)] = HeadingOutline::summarise(reader.read(i + 1, true));
                if (pagesRead != nullptr) {
                    ++*pagesRead;
                }
            }
        } catch (...) {
            const std::lock_guard lock(failureLock);
            failure = std::current_exception();
        }
    };
    const int threads =
        std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(1, pageCount / 4));
    std::vector<std::thread> running;
    for (int t = 1; t < threads; ++t) {
        running.emplace_back(work);
    }
    work();
    for (std::thread& t : running) {
        t.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (cancelled != nullptr && cancelled->load()) {
        return {};
    }
    return HeadingOutline::find(pages);
}

} // namespace quirewell
