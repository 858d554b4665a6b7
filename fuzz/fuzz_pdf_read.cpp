// Reading the outline of any bytes: an error or an outline, never a crash or a hang.
#include "pdf/pdf_document.h"
#include "pdf/pdf_outline_service.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        quirewell::PdfOutlineService::load(bytes);
    } catch (const std::exception&) {
    }
    // Documents are freed on a thread of their own; a loop this quick would outrun it.
    quirewell::PdfDocument::waitForReleases();
    return 0;
}
