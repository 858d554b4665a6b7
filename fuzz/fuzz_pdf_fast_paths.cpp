// The hand-written fast paths over PDF structure, refereed by qpdf on any bytes: the page index
// against qpdf's page walk, every object read alone against the object qpdf reads, the cheap
// looks for plain pages and for the links of outline entries against qpdf's answers, the
// name-tree map against qpdf's name-tree search, the outline read through all of them against
// the outline read through qpdf alone, and the outline read in parts, top level first, against
// the outline read whole. Any difference is a finding.
//
// qpdf repairs as it meets damage, and a repair can change what it reads afterwards (a rebuilt
// cross-reference table finds objects elsewhere), so its answers depend on the order of asking.
// A fast path's answer is used only when qpdf recorded no warning while it ran; qpdf's own
// answer is taken from a document that has repaired nothing before the question.
#include "pdf/name_tree_map.h"
#include "pdf/object_reader.h"
#include "pdf/page_tree_index.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_outline_service.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace quirewell;

namespace {

// Objects compared per input, so that one input stays quick.
constexpr int kObjectsCompared = 400;

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz_pdf_fast_paths: %s\n", what.c_str());
    std::abort();
}

std::unique_ptr<QPDF> open(const std::uint8_t* data, std::size_t size) {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processMemoryFile("input", reinterpret_cast<const char*>(data), size);
    return pdf;
}

// The value as parsed, a reference written as one: qpdf's own unparse resolves every value of
// a dictionary (to leave out nulls), which would have it read, and maybe repair, objects
// while the fast paths are being compared.
std::string text(QPDFObjectHandle value, int depth = 0) {
    if (depth > 0 && value.isIndirect()) {
        return value.getObjGen().unparse(' ') + " R";
    }
    if (depth > 100) {
        return "...";
    }
    try {
        if (value.isArray()) {
            std::string out = "[";
            for (const QPDFObjectHandle& item : value.getArrayAsVector()) {
                out += " " + text(item, depth + 1);
            }
            return out + " ]";
        }
        if (value.isDictionary()) {
            std::string out = "<<";
            for (const auto& [key, item] : value.getDictAsMap()) {
                out += " " + key + " " + text(item, depth + 1);
            }
            return out + " >>";
        }
        return value.unparseResolved();
    } catch (const std::exception& e) {
        return std::string("(cannot unparse: ") + e.what() + ")";
    }
}

void comparePages(QPDF& fast, ObjectReader& reader, const std::uint8_t* data, std::size_t size) {
    const std::optional<PageTreeIndex> index = PageTreeIndex::read(fast, reader);
    if (!index || fast.numWarnings() != 0) {
        return; // qpdf walks the pages itself
    }
    const auto referee = open(data, size);
    std::vector<QPDFObjectHandle> pages;
    try {
        pages = referee->getAllPages();
    } catch (const std::exception& e) {
        broken(std::string("the index read a page tree that qpdf cannot walk: ") + e.what());
    }
    // A tree qpdf repairs as it walks it reads otherwise afterwards: the index must give up.
    // qpdf reads an object stream's objects all at once, so warnings about objects beside the
    // tree's are not the tree's.
    const std::vector<QPDFExc> warnings = referee->getWarnings();
    std::set<std::string> tree;
    std::vector<QPDFObjectHandle> nodes{referee->getRoot().getKey("/Pages")};
    while (!nodes.empty() && tree.size() < 100000) {
        QPDFObjectHandle node = nodes.back();
        nodes.pop_back();
        if (!node.isIndirect() || !tree.insert(node.getObjGen().unparse(' ')).second) {
            continue;
        }
        if (QPDFObjectHandle kids = node.isDictionary() ? node.getKey("/Kids") : node;
            kids.isArray()) {
            for (const QPDFObjectHandle& kid : kids.aitems()) {
                nodes.push_back(kid);
            }
        }
    }
    static const std::regex objectOf(R"(object (\d+ \d+))");
    for (const QPDFExc& warning : warnings) {
        std::smatch found;
        if (std::regex_search(warning.getObject(), found, objectOf) &&
            tree.contains(found[1].str())) {
            broken(std::string("the index read a page tree that qpdf repairs: ") + warning.what());
        }
    }
    if (int(pages.size()) != index->pageCount()) {
        broken("the index has " + std::to_string(index->pageCount()) + " pages, qpdf " +
               std::to_string(pages.size()));
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].getObjGen() != index->pageAt(int(i))) {
            broken("page " + std::to_string(i + 1) + " is " + index->pageAt(int(i)).unparse(' ') +
                   " in the index, " + pages[i].getObjGen().unparse(' ') + " for qpdf");
        }
    }
}

void compareObjects(QPDF& fast, ObjectReader& reader, const std::uint8_t* data, std::size_t size) {
    struct Read {
        QPDFObjGen id;
        bool plainPage;
        bool packed;
        QPDFObjectHandle alone; // uninitialized when refused
        std::optional<ObjectReader::EntryLinks> links;
    };
    std::vector<Read> read;
    for (const auto& [id, entry] : fast.getXRefTable()) {
        if (entry.getType() == 0 || read.size() == kObjectsCompared) {
            continue;
        }
        Read one{id, reader.isPlainPage(id), entry.getType() == 2, {}, reader.links(id)};
        // Unpacked objects are read by qpdf itself; only the look for /Kids is ours.
        try {
            if (entry.getType() == 2) {
                one.alone = reader.get(id);
            }
        } catch (const std::exception&) {
        }
        read.push_back(std::move(one));
    }
    // The reader's own refusals leave warnings but change nothing in qpdf; a repair of
    // qpdf's own does.
    if (fast.numWarnings() != std::size_t(reader.warningsCaused())) {
        return;
    }
    auto referee = open(data, size);
    for (const Read& one : read) {
        if (referee->numWarnings() != 0) {
            referee = open(data, size);
        }
        QPDFObjectHandle theirs = referee->getObject(one.id);
        // qpdf reads an object stream's objects all at once: the warnings about a packed
        // object's neighbours are not its own, and its own show as a refusal to read it alone.
        if (one.plainPage &&
            (!theirs.isDictionaryOfType("/Page") || theirs.hasKey("/Kids") ||
             (one.packed ? !one.alone.isInitialized() : referee->numWarnings() != 0))) {
            broken("object " + one.id.unparse(' ') + " was taken for a plain page: " +
                   text(theirs) + " with " + std::to_string(referee->numWarnings()) + " warnings");
        }
        if (one.links) {
            if (!theirs.isDictionary()) {
                broken("object " + one.id.unparse(' ') +
                       " was taken for a dictionary: " + text(theirs));
            }
            const std::pair<const char*, const ObjectReader::Link*> links[] = {
                {"/Parent", &one.links->parent},
                {"/First", &one.links->first},
                {"/Next", &one.links->next}};
            for (const auto& [key, link] : links) {
                QPDFObjectHandle value = theirs.getKey(key);
                const bool reference = link->kind == ObjectReader::Link::Kind::reference;
                if (reference != value.isIndirect() ||
                    (reference && link->id != value.getObjGen())) {
                    broken(
                        "object " + one.id.unparse(' ') + " has " + key + " " +
                        (reference ? link->id.unparse(' ') + " R" : std::string("no reference")) +
                        " read from its bytes, for qpdf " + text(value, 1));
                }
            }
        }
        // What the reader left to qpdf comes back as qpdf's own object, by reference.
        if (one.alone.isInitialized() && !one.alone.isIndirect() &&
            text(one.alone) != text(theirs)) {
            broken("object " + one.id.unparse(' ') + " reads alone as " + text(one.alone) +
                   ", for qpdf as " + text(theirs));
        }
    }
}

void compareNames(QPDF& fast, ObjectReader& reader, const std::uint8_t* data, std::size_t size) {
    QPDFObjectHandle names = fast.getRoot().getKey("/Names");
    if (!names.isDictionary() || !names.getKey("/Dests").isDictionary()) {
        return;
    }
    const auto alone = [&](QPDFObjectHandle object) {
        try {
            return object.isIndirect() ? reader.get(object.getObjGen()) : object;
        } catch (const std::exception&) {
            return object;
        }
    };
    const std::optional<NameTreeMap::Map> map = NameTreeMap::read(names.getKey("/Dests"), alone);
    if (!map || fast.numWarnings() != 0) {
        return; // qpdf searches the tree itself
    }
    const auto referee = open(data, size);
    QPDFNameTreeObjectHelper tree(referee->getRoot().getKey("/Names").getKey("/Dests"), *referee);
    std::size_t theirCount = 0;
    try {
        for (const auto& [name, value] : tree) {
            ++theirCount;
            if (!map->contains(name)) {
                broken("qpdf finds the name " + name + " that the map lacks");
            }
        }
        for (const auto& [name, value] : *map) {
            QPDFObjectHandle found;
            if (!tree.findObject(name, found)) {
                broken("the map holds the name " + name + " that qpdf does not find");
            }
            if (text(found) != text(value)) {
                broken("the name " + name + " is " + text(value) + " in the map, " + text(found) +
                       " for qpdf");
            }
        }
    } catch (const std::exception& e) {
        broken(std::string("qpdf fails on a name tree the map read: ") + e.what());
    }
    if (theirCount != map->size()) {
        broken("the map holds " + std::to_string(map->size()) + " names, qpdf " +
               std::to_string(theirCount));
    }
    // The names the outline looks up, whatever their bytes, are found as qpdf finds them.
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> entries{referee->getRoot().getKey("/Outlines")};
    for (std::size_t looked = 0; !entries.empty() && looked < kObjectsCompared; ++looked) {
        QPDFObjectHandle entry = entries.back();
        entries.pop_back();
        if (!entry.isDictionary() ||
            (entry.isIndirect() && !seen.insert(entry.getObjGen()).second)) {
            continue;
        }
        entries.push_back(entry.getKey("/First"));
        entries.push_back(entry.getKey("/Next"));
        QPDFObjectHandle name = PdfDocument::destinationOfEntry(entry);
        if (referee->numWarnings() != 0) {
            return; // repaired on the way: what qpdf reads now depends on the order of reading
        }
        if (!name.isName() && !name.isString()) {
            continue;
        }
        const std::string text = name.isName() ? name.getName().substr(1) : name.getUTF8Value();
        QPDFObjectHandle found;
        bool theirs = false;
        try {
            theirs = tree.findObject(text, found);
        } catch (const std::exception& e) {
            broken(std::string("qpdf fails on a name tree the map read: ") + e.what());
        }
        if (theirs != map->contains(NameTreeMap::searchKey(text))) {
            broken("the name " + text +
                   (theirs ? " is found by qpdf, not in the map"
                           : " is found in the map, not by qpdf"));
        }
    }
}

// The outline as read, or the error that stopped the reading; none when qpdf repaired
// something on the way, which can change what it reads later.
std::optional<std::string> outlineRead(const QByteArray& bytes, PdfDocument::Pages pages) {
    try {
        PdfDocument document(bytes, {}, pages);
        const LoadedPdf loaded = PdfOutlineService::read(document);
        if (document.qpdf().numWarnings() != 0) {
            return std::nullopt;
        }
        return std::to_string(loaded.pageCount) + " pages " +
               OutlineItem::listToJson(loaded.outline).dump();
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

// What a reading gave: the page count, the outline with its origins, and the warnings.
std::string described(const LoadedPdf& read) {
    std::string text = std::to_string(read.pageCount) + " pages " +
                       OutlineItem::listToJson(read.outline, OriginKeys::all).dump();
    for (const std::string& warning : read.warnings) {
        text += "\n" + warning;
    }
    return text;
}

// The outline read whole, or in parts (top level first, put together as the window puts it
// together); or the error that stopped the reading.
std::string outlineAsRead(const QByteArray& bytes, bool inParts) {
    try {
        if (!inParts) {
            return described(PdfOutlineService::load(bytes));
        }
        LoadedPdf read;
        PdfOutlineService::Parts parts;
        parts.head = [&](LoadedPdf head) { read = std::move(head); };
        parts.topLevel = [&](OutlineList items) { read.outline = std::move(items); };
        parts.whole = [&](std::size_t from, OutlineList items) {
            for (std::size_t k = 0; k < items.size(); ++k) {
                read.outline.at(from + k) = items[k];
            }
        };
        PdfOutlineService::PartsRead end = PdfOutlineService::loadInParts(bytes, {}, parts);
        if (end.whole) {
            return described(*end.whole);
        }
        read.warnings = std::move(end.warnings);
        return described(read);
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each fast path on a document of its own, so that what qpdf repaired for one does not
    // hide another.
    using Comparison = void (*)(QPDF&, ObjectReader&, const std::uint8_t*, std::size_t);
    for (const Comparison compare : {&comparePages, &compareObjects, &compareNames}) {
        try {
            const auto fast = open(data, size);
            // The fast paths serve only documents that opened without repairs.
            if (fast->numWarnings() == 0) {
                ObjectReader reader(*fast,
                                    std::string_view(reinterpret_cast<const char*>(data), size));
                compare(*fast, reader, data, size);
            }
        } catch (const std::exception&) {
            // qpdf itself fails on these bytes; the readers above are not used then
        }
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<std::string> indexed = outlineRead(bytes, PdfDocument::Pages::indexed);
    const std::optional<std::string> listed = outlineRead(bytes, PdfDocument::Pages::listed);
    if (indexed && listed && *indexed != *listed) {
        broken("the outline reads as\n" + *indexed + "\nthrough the fast paths, and as\n" +
               *listed + "\nthrough qpdf alone");
    }
    // Read top level first, the outline is what reading it whole gives, or read anew whole.
    const std::string whole = outlineAsRead(bytes, false);
    const std::string inParts = outlineAsRead(bytes, true);
    if (inParts != whole) {
        broken("the outline reads in parts as\n" + inParts + "\nand whole as\n" + whole);
    }
    // Documents are freed on a thread of their own; a loop this quick would outrun it.
    PdfDocument::waitForReleases();
    return 0;
}
