#include "pdf/contents_pages.h"

#include "pdf/page_text_reader.h"

#include <numeric>
#include <vector>

namespace quirewell {

namespace {

std::vector<PageText> readRange(const QByteArray& pdf, const std::string& password, int from,
                                int to) {
    std::vector<int> pages(std::size_t(std::max(0, to - from + 1)));
    std::iota(pages.begin(), pages.end(), from);
    return PageTextReader::readPages(pdf, password, pages, false);
}

} // namespace

std::optional<std::pair<int, int>> ContentsPages::find(const QByteArray& pdf,
                                                       const std::string& password, int pageCount) {
    // The contents stand near the front: a few pages more are read while they go on.
    constexpr int kRead = 40;
    for (int first = 1; first <= pageCount && first <= 4 * kRead; first += kRead) {
        const int last = std::min(pageCount, first + kRead - 1);
        const auto found = ContentsLayout::findPages(readRange(pdf, password, first, last));
        if (found && (found->second < last || last == pageCount)) {
            return found;
        }
        if (found) {
            // It runs on past what was read: read from its start again.
            return ContentsLayout::findPages(readRange(
                pdf, password, found->first, std::min(pageCount, found->first + 3 * kRead - 1)));
        }
    }
    return std::nullopt;
}

ContentsLayout::Read ContentsPages::read(const QByteArray& pdf, const std::string& password,
                                         int from, int to) {
    return ContentsLayout::read(readRange(pdf, password, from, to));
}

} // namespace quirewell
