// Writing an outline into any PDF that reads: the result must read again, with every page and
// with the outline written.
#include "pdf/pdf_outline_service.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

using namespace quirewell;

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "fuzz_pdf_write: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte chooses between replacing and appending.
    const bool replace = (data[0] & 1) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    LoadedPdf loaded;
    try {
        loaded = PdfOutlineService::load(bytes);
    } catch (const std::exception&) {
        return 0;
    }
    if (loaded.pageCount == 0) {
        return 0;
    }
    OutlineList items = loaded.outline;
    items.push_back(OutlineItem::create(QStringLiteral("Added"), loaded.pageCount,
                                        {OutlineItem::create(QStringLiteral("Child"), 1)}));
    QByteArray written;
    try {
        written = PdfOutlineService::writeOutlinesSync(bytes, items, replace);
    } catch (const std::exception&) {
        return 0; // refused with a message; the input is untouched
    }
    LoadedPdf reread;
    try {
        reread = PdfOutlineService::load(written);
    } catch (const std::exception&) {
        broken("the written PDF does not read");
    }
    if (reread.pageCount != loaded.pageCount) {
        broken("the written PDF has another number of pages");
    }
    if (replace && reread.outline.size() != items.size()) {
        broken("the written outline has another number of top-level items");
    }
    return 0;
}
