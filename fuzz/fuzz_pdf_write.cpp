// Writing an outline into any PDF that reads: the result must read again, with every page, and
// with the outline written: every item read from the file comes back as it was read (title,
// page and everything its entry said), the new ones with their titles and pages. Read through
// qpdf alone, every entry written back keeps its keys as they were: an indirect value stays
// indirect and points at the same object. From a file qpdf had to repair, what the rewrite
// repaired may read otherwise: only the counts are checked.
#include "pdf/pdf_document.h"
#include "pdf/pdf_outline_service.h"

#include "support/outline_referee.h"

#include <qpdf/QPDF.hh>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <regex>
#include <string>

using namespace quirewell;

namespace {

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz_pdf_write: %s\n", what.c_str());
    std::abort();
}

// What the items say, as JSON. Every write numbers the objects anew and is a document of its
// own: references are written without their numbers, and the document's mark is left out.
Json described(Json items) {
    static const std::regex reference(R"(\b\d+ \d+ R\b)");
    for (Json& item : items) {
        if (item.contains("pdfEntry")) {
            Json& entry = item["pdfEntry"];
            entry.erase("document");
            for (auto& [key, value] : entry.items()) {
                if (value.is_string()) {
                    value = std::regex_replace(value.get<std::string>(), reference, "R");
                }
            }
        }
        item["children"] = described(item["children"]);
    }
    return items;
}

Json firstItems(const OutlineList& items, std::size_t count) {
    // Where an item stands in the file's outline is no part of it: written after other
    // entries, it stands elsewhere.
    return described(OutlineItem::listToJson(
        OutlineList(items.begin(), items.begin() + std::ptrdiff_t(count)), OriginKeys::none));
}

// The outline reaches the depth past which nothing is read: qpdf alone reads on.
bool reachesTheLimit(const OutlineList& items, int depth = 1) {
    for (const auto& item : items) {
        if (depth >= kMaxOutlineDepth || reachesTheLimit(item->children, depth + 1)) {
            return true;
        }
    }
    return false;
}

// Whether qpdf repairs anything once it has read every object, as the rewrite does: reading
// the outline alone may leave damage elsewhere in the file untouched.
bool repairsWhenReadWhole(const QByteArray& bytes) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("whole", bytes.constData(), std::size_t(bytes.size()));
        for (QPDFObjectHandle& object : pdf.getAllObjects()) {
            (void)object.isNull(); // resolves it
        }
        return pdf.numWarnings() != 0;
    } catch (const std::exception&) {
        return true;
    }
}

// The entries read, compared through qpdf with those written from `from` on.
void referee(const QByteArray& original, const QByteArray& written, std::size_t from,
             testing::OutlineReferee::Entries entries, const char* what) {
    const testing::OutlineReferee::Verdict verdict =
        testing::OutlineReferee::compare(original, written, from, entries);
    if (verdict.trusted && !verdict.difference.empty()) {
        broken(std::string(what) + ", read through qpdf: " + verdict.difference);
    }
}

void compare(const Json& written, const Json& read, const char* what) {
    if (written != read) {
        broken(std::string(what) + " comes back as\n" + read.dump() + "\ninstead of\n" +
               written.dump());
    }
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
    bool repaired = false;
    bool outlineWhole = false;
    try {
        PdfDocument document(bytes, {}, PdfDocument::Pages::indexed);
        loaded = PdfOutlineService::read(document);
        repaired = document.qpdf().numWarnings() != 0;
        // A damaged outline is written anew from what could be read, which is more than a
        // plain walk of the file finds; an /Outlines that is no outline root is not read.
        outlineWhole = !document.outlineDamaged() && !reachesTheLimit(loaded.outline) &&
                       document.outlineRoot().isDictionary() ==
                           document.qpdf().getRoot().getKey("/Outlines").isDictionary();
    } catch (const std::exception&) {
        return 0;
    }
    if (loaded.pageCount == 0) {
        PdfDocument::waitForReleases();
        return 0;
    }
    OutlineList items = loaded.outline;
    items.push_back(OutlineItem::create(QStringLiteral("Added"), loaded.pageCount,
                                        {OutlineItem::create(QStringLiteral("Child"), 1)}));
    QByteArray written;
    try {
        written = PdfOutlineService::writeOutlinesSync(bytes, items, replace);
    } catch (const std::exception&) {
        PdfDocument::waitForReleases();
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
    // Appended, the entries already there come first, as they were, then the items.
    const std::size_t read = loaded.outline.size();
    const std::size_t before = replace ? 0 : read;
    if (reread.outline.size() != before + items.size()) {
        broken("the written outline has " + std::to_string(reread.outline.size()) +
               " top-level items instead of " + std::to_string(before + items.size()));
    }
    if (repaired || repairsWhenReadWhole(bytes)) {
        PdfDocument::waitForReleases();
        return 0;
    }
    const Json expected = firstItems(loaded.outline, read);
    if (!replace) {
        compare(expected, firstItems(reread.outline, read), "the outline appended to");
        reread.outline.erase(reread.outline.begin(), reread.outline.begin() + std::ptrdiff_t(read));
    }
    compare(expected, firstItems(reread.outline, read), "the outline written");
    if (outlineWhole) {
        using Entries = testing::OutlineReferee::Entries;
        referee(bytes, written, 0, Entries::same,
                replace ? "the outline written" : "the outline appended to");
        if (!replace) {
            referee(bytes, written, read, Entries::copies, "the outline written after the old one");
        }
    }
    const OutlineItemPtr added = reread.outline.back();
    if (added->title != QStringLiteral("Added") || added->page != loaded.pageCount ||
        added->children.size() != 1 || added->children[0]->title != QStringLiteral("Child") ||
        added->children[0]->page != 1) {
        broken("the new items come back otherwise");
    }
    PdfDocument::waitForReleases();
    return 0;
}
