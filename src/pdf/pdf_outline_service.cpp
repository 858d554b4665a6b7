#include "pdf/pdf_outline_service.h"

#include "model/run_in_background.h"
#include "model/type_error.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_error.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace quirewell {

namespace {

// The object in PDF syntax with every reference replaced by a copy of what it refers to; none
// when that cannot be done (a stream inside, or references that loop).
std::optional<std::string> directSyntax(QPDFObjectHandle object) {
    try {
        if (object.isArray() || object.isDictionary()) {
            object = object.shallowCopy();
            object.makeDirect(); // throws for a stream inside or a loop
            return object.unparse();
        }
        if (object.isStream()) {
            return std::nullopt;
        }
        return object.unparseResolved();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The part of an explicit destination after its page, when its page is one of the document's.
std::optional<std::string> viewOf(QPDFObjectHandle array, bool pageFound) {
    if (!array.isArray() || !pageFound) {
        return std::nullopt;
    }
    // Written out element by element: the view is nearly always direct numbers and names, and
    // this runs for every bookmark of a document while it opens. Without spaces inside the
    // brackets, the usual view fits in a string that needs no memory of its own.
    std::string view = "[";
    const int size = array.getArrayNItems();
    for (int i = 1; i < size; ++i) {
        QPDFObjectHandle item = array.getArrayItem(i);
        if (item.isIndirect() || item.isArray() || item.isDictionary()) {
            std::vector<QPDFObjectHandle> rest = array.getArrayAsVector();
            rest.erase(rest.begin());
            return directSyntax(QPDFObjectHandle::newArray(rest));
        }
        if (i > 1) {
            view += ' ';
        }
        view += item.unparse();
    }
    view += ']';
    return view;
}

// How the entry's target is written: an explicit destination by its view, a named one by its
// name, an action as a whole (a GoTo's /D by view or name). What cannot be kept whole is not
// kept, and the entry is then written as a new one would be.
std::optional<KeptEntry> keptOf(QPDFObjectHandle entry, std::optional<int> pageFound) {
    KeptEntry kept;
    kept.page = pageFound.value_or(1);
    const auto target = [&](QPDFObjectHandle destination) {
        if (destination.isArray()) {
            kept.view = viewOf(destination, pageFound.has_value());
        } else if (destination.isName() || destination.isString()) {
            kept.named = directSyntax(destination);
        }
        return kept.view || kept.named;
    };
    // Keys are asked for only when present: getKey makes a new null for an absent one, and
    // this runs for every bookmark while a document opens.
    const auto key = [&](const char* name) {
        return entry.hasKey(name) ? entry.getKey(name) : QPDFObjectHandle();
    };
    QPDFObjectHandle dest = key("/Dest");
    QPDFObjectHandle action = dest.isInitialized() ? QPDFObjectHandle() : key("/A");
    if (dest.isInitialized() && !dest.isNull()) {
        if (!target(dest)) {
            return std::nullopt;
        }
    } else if (action.isInitialized() && action.isDictionary()) {
        QPDFObjectHandle copy = action.shallowCopy();
        bool whole = true;
        if (copy.getKey("/S").isNameAndEquals("/GoTo")) {
            whole = target(copy.getKey("/D"));
            copy.removeKey("/D");
        }
        // Scripts are often streams, which PDF syntax cannot hold: their text is kept.
        QPDFObjectHandle script = copy.getKey("/JS");
        if (script.isStream()) {
            try {
                const auto data = script.getStreamData(qpdf_dl_generalized);
                copy.replaceKey(
                    "/JS", QPDFObjectHandle::newString(std::string(
                               reinterpret_cast<const char*>(data->getBuffer()), data->getSize())));
            } catch (const std::exception&) {
                whole = false;
            }
        }
        if (whole) {
            kept.action = directSyntax(copy);
        }
        if (!kept.action) {
            return std::nullopt;
        }
    }
    if (QPDFObjectHandle color = key("/C");
        color.isInitialized() && color.isArray() && color.getArrayNItems() == 3) {
        kept.color = directSyntax(color);
    }
    if (QPDFObjectHandle flags = key("/F"); flags.isInitialized() && flags.isInteger() &&
                                            flags.getIntValue() > 0 && flags.getIntValue() <= 3) {
        kept.flags = int(flags.getIntValue());
    }
    QPDFObjectHandle count = key("/Count");
    kept.closed = count.isInitialized() && count.isInteger() && count.getIntValue() < 0;
    return kept;
}

struct OutlineReading {
    OutlineList items;
    bool tooDeep = false; // entries below the depth limit were left unread
};

OutlineList readEntries(PdfDocument& document, QPDFObjectHandle node, int depth,
                        OutlineReading& reading) {
    OutlineList items;
    if (depth > kMaxOutlineDepth) {
        reading.tooDeep = reading.tooDeep || node.getKey("/First").isDictionary();
        return items;
    }
    for (QPDFObjectHandle& entry : document.childEntries(node)) {
        QPDFObjectHandle title = entry.getKey("/Title");
        const std::optional<int> found =
            document.pageOfDestination(PdfDocument::destinationOfEntry(entry));
        OutlineItemPtr item = OutlineItem::create(
            title.isString() ? PdfDocument::decodeTextString(title.getStringValue()) : QString(),
            found.value_or(1), readEntries(document, entry, depth + 1, reading));
        item->kept = keptOf(entry, found);
        items.push_back(std::move(item));
    }
    return items;
}

OutlineReading readOutline(PdfDocument& document) {
    OutlineReading reading;
    reading.items = readEntries(document, document.outlineRoot(), 1, reading);
    return reading;
}

std::vector<std::string> warningsOf(const PdfDocument& document, const OutlineReading& reading) {
    std::vector<std::string> warnings;
    if (document.outlineDamaged()) {
        warnings.emplace_back("Some bookmarks of this PDF are damaged and could not be read");
    }
    if (reading.tooDeep) {
        warnings.push_back("Some bookmarks of this PDF are nested deeper than " +
                           std::to_string(kMaxOutlineDepth) + " levels and could not be read");
    }
    if (document.unreadablePages() > 0) {
        warnings.emplace_back("Some pages of this PDF are damaged and could not be read, so it "
                              "cannot be saved");
    }
    if (const int problems = document.repairedProblems(); problems > 0) {
        warnings.push_back("The PDF was damaged and has been repaired (" +
                           std::to_string(problems) + (problems == 1 ? " problem)" : " problems)"));
    }
    return warnings;
}

// Writes straight into the result, so the new file is never held twice.
class ByteArrayPipeline final : public Pipeline {
public:
    explicit ByteArrayPipeline(QByteArray& out) : Pipeline("output", nullptr), _out(out) {}
    void write(unsigned char const* data, size_t length) override {
        _out.append(reinterpret_cast<const char*>(data), qsizetype(length));
    }
    void finish() override {}

private:
    QByteArray& _out;
};

class OutlineWriter {
public:
    explicit OutlineWriter(PdfDocument& document)
        : _document(document), _tops(std::size_t(document.pageCount())) {}

    struct Written {
        QPDFObjectHandle first;
        QPDFObjectHandle last;
        int count = 0; // entries visible while the parent is open
    };

    // Appends one entry per item under parent, after `previous` when there is one.
    Written writeEntries(QPDFObjectHandle parent, const OutlineList& items,
                         QPDFObjectHandle previous) {
        Written written;
        for (const auto& item : items) {
            QPDFObjectHandle entry =
                _document.qpdf().makeIndirectObject(QPDFObjectHandle::newDictionary());
            entry.replaceKey("/Title",
                             QPDFObjectHandle::newUnicodeString(item->title.toStdString()));
            entry.replaceKey("/Parent", parent);
            const KeptEntry* kept = keptFor(*item);
            if (kept == nullptr || !writeKept(entry, *kept)) {
                kept = nullptr;
                entry.replaceKey("/Dest", destination(item->page.value_or(1)));
            }
            if (previous.isInitialized()) {
                previous.replaceKey("/Next", entry);
                entry.replaceKey("/Prev", previous);
            }
            const Written children = writeEntries(entry, item->children, {});
            // A closed entry's /Count is minus what opening it would show, and its
            // descendants are hidden from its ancestors' counts.
            const bool closed = kept != nullptr && kept->closed && children.count > 0;
            if (children.count > 0) {
                entry.replaceKey("/First", children.first);
                entry.replaceKey("/Last", children.last);
                entry.replaceKey("/Count", QPDFObjectHandle::newInteger(closed ? -children.count
                                                                               : children.count));
            }
            if (!written.first.isInitialized()) {
                written.first = entry;
            }
            written.last = entry;
            written.count += 1 + (closed ? 0 : children.count);
            previous = entry;
        }
        return written;
    }

    // Visible entries of an existing outline: an entry with a positive /Count is open.
    int countVisible(std::vector<QPDFObjectHandle> entries, int depth) {
        int count = int(entries.size());
        for (auto& entry : entries) {
            QPDFObjectHandle entryCount = entry.getKey("/Count");
            if (depth < kMaxOutlineDepth && entryCount.isInteger() &&
                entryCount.getIntValue() > 0) {
                count += countVisible(_document.childEntries(entry), depth + 1);
            }
        }
        return count;
    }

private:
    // What the PDF said about the item, while the item still points where it did.
    const KeptEntry* keptFor(const OutlineItem& item) const {
        const auto& kept = item.kept;
        if (!kept || item.page != kept->page || kept->page < 1 ||
            kept->page > _document.pageCount()) {
            return nullptr;
        }
        return &*kept;
    }

    // False when the kept values do not parse; nothing is written then.
    bool writeKept(QPDFObjectHandle entry, const KeptEntry& kept) {
        try {
            QPDFObjectHandle target;
            if (kept.view) {
                // Most entries of a book share a handful of views: each is parsed once.
                auto [cached, added] = _views.try_emplace(*kept.view);
                if (added) {
                    cached->second = QPDFObjectHandle::parse(*kept.view, "kept view");
                }
                QPDFObjectHandle view = cached->second;
                if (!view.isArray()) {
                    return false;
                }
                std::vector<QPDFObjectHandle> items = view.getArrayAsVector();
                items.insert(items.begin(), _document.page(kept.page - 1));
                target = QPDFObjectHandle::newArray(items);
            } else if (kept.named) {
                target = QPDFObjectHandle::parse(*kept.named, "kept destination name");
                if (!target.isName() && !target.isString()) {
                    return false;
                }
            }
            QPDFObjectHandle action;
            if (kept.action) {
                action = QPDFObjectHandle::parse(*kept.action, "kept action");
                if (!action.isDictionary()) {
                    return false;
                }
                if (target.isInitialized()) {
                    action.replaceKey("/D", target);
                }
            }
            QPDFObjectHandle color;
            if (kept.color) {
                color = QPDFObjectHandle::parse(*kept.color, "kept colour");
            }
            if (action.isInitialized()) {
                entry.replaceKey("/A", action);
            } else if (target.isInitialized()) {
                entry.replaceKey("/Dest", target);
            }
            if (color.isArray()) {
                entry.replaceKey("/C", color);
            }
            if (kept.flags) {
                entry.replaceKey("/F", QPDFObjectHandle::newInteger(*kept.flags));
            }
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    QPDFObjectHandle destination(int requestedPage) {
        const int index = std::clamp(requestedPage, 1, _document.pageCount()) - 1;
        return QPDFObjectHandle::newArray({_document.page(index), QPDFObjectHandle::newName("/XYZ"),
                                           QPDFObjectHandle::newInteger(0), top(index),
                                           QPDFObjectHandle::newInteger(0)});
    }

    // The upper y of the page's crop box (media box without one), both possibly inherited.
    QPDFObjectHandle top(int index) {
        QPDFObjectHandle& cached = _tops[std::size_t(index)];
        if (!cached.isInitialized()) {
            QPDFPageObjectHelper page(_document.page(index));
            cached = upperY(page.getCropBox());
            if (!cached.isInitialized()) {
                cached = upperY(page.getMediaBox());
            }
            if (!cached.isInitialized()) {
                // No usable box at all: viewers then assume US Letter.
                cached = QPDFObjectHandle::newInteger(792);
            }
        }
        return cached;
    }

    static QPDFObjectHandle upperY(QPDFObjectHandle box) {
        if (!box.isArray() || box.getArrayNItems() != 4) {
            return {};
        }
        QPDFObjectHandle lower = box.getArrayItem(1);
        QPDFObjectHandle upper = box.getArrayItem(3);
        if (!lower.isNumber() || !upper.isNumber()) {
            return {};
        }
        if (lower.getNumericValue() > upper.getNumericValue()) {
            std::swap(lower, upper);
        }
        // Keep the number as the file writes it.
        return upper.isInteger() ? QPDFObjectHandle::newInteger(upper.getIntValue())
                                 : QPDFObjectHandle::newReal(upper.getRealValue());
    }

    PdfDocument& _document;
    std::vector<QPDFObjectHandle> _tops;
    std::unordered_map<std::string, QPDFObjectHandle> _views;
};

} // namespace

LoadedPdf PdfOutlineService::load(const QByteArray& bytes, const std::string& password) {
    auto document = std::make_unique<PdfDocument>(bytes, password, PdfDocument::Pages::indexed);
    LoadedPdf loaded;
    loaded.pageCount = document->pageCount();
    OutlineReading reading = readOutline(*document);
    loaded.outline = std::move(reading.items);
    loaded.warnings = warningsOf(*document, reading);
    PdfDocument::releaseLater(std::move(document));
    return loaded;
}

QByteArray PdfOutlineService::writeOutlinesSync(const QByteArray& bytes, const OutlineList& items,
                                                bool replaceExisting, const std::string& password,
                                                std::vector<std::string>* warnings) {
    // Listed, not indexed: the writer reads every page anyway, and qpdf's walk finds the pages
    // that cannot be read before anything is written.
    auto document = std::make_unique<PdfDocument>(bytes, password, PdfDocument::Pages::listed);
    QByteArray out = _writeWithOutline(*document, items, replaceExisting, warnings);
    PdfDocument::releaseLater(std::move(document));
    return out;
}

QByteArray PdfOutlineService::_writeWithOutline(PdfDocument& document, const OutlineList& items,
                                                bool replaceExisting,
                                                std::vector<std::string>* warnings) {
    QPDF& pdf = document.qpdf();
    if (document.unreadablePages() > 0) {
        throw PdfError("the PDF is damaged: saving it would lose pages");
    }
    if (!items.empty() && document.pageCount() == 0) {
        throw std::invalid_argument("the PDF has no pages for its bookmarks to point to");
    }
    OutlineWriter writer(document);

    QPDFObjectHandle catalog = pdf.getRoot();
    QPDFObjectHandle root = document.outlineRoot();
    OutlineList appended;
    OutlineReading oldOutline;
    if (!replaceExisting) {
        // Links of a damaged outline cannot be kept as they are: they lead into what could not
        // be read. The entries that could be read are written anew, before the items.
        oldOutline = readOutline(document);
        if (document.outlineDamaged() || oldOutline.tooDeep) {
            appended = std::move(oldOutline.items);
            appended.insert(appended.end(), items.begin(), items.end());
            replaceExisting = true;
        }
        document.restartOutlineWalk();
    }
    const OutlineList& toWrite = appended.empty() ? items : appended;
    if (!root.isDictionary()) {
        root = QPDFObjectHandle::newDictionary();
        root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    }
    if (!root.isIndirect()) {
        root = pdf.makeIndirectObject(root);
    }
    catalog.replaceKey("/Outlines", root);

    QPDFObjectHandle previous;
    QPDFObjectHandle first;
    int visible = 0;
    if (!replaceExisting) {
        const auto old = document.childEntries(root);
        if (!old.empty()) {
            first = old.front();
            previous = old.back();
            visible = writer.countVisible(old, 1);
        }
    }
    const auto written = writer.writeEntries(root, toWrite, previous);
    if (!first.isInitialized()) {
        first = written.first;
    }
    QPDFObjectHandle last = written.last.isInitialized() ? written.last : previous;
    visible += written.count;
    if (first.isInitialized()) {
        root.replaceKey("/First", first);
        root.replaceKey("/Last", last);
        root.replaceKey("/Count", QPDFObjectHandle::newInteger(visible));
    } else {
        root.removeKey("/First");
        root.removeKey("/Last");
        root.removeKey("/Count");
    }

    _removeInvalidTrailerReferences(pdf);

    QByteArray out;
    const qsizetype inputSize = document.size();
    out.reserve(inputSize + inputSize / 8 + 4096);
    ByteArrayPipeline pipeline(out);
    QPDFWriter qpdfWriter(pdf);
    // Encrypted files stay encrypted, with their passwords and permissions (qpdf keeps them
    // by default; said here because a protected PDF must never be written out in the clear).
    qpdfWriter.setPreserveEncryption(true);
    qpdfWriter.setOutputPipeline(&pipeline);
    qpdfWriter.write();
    if (warnings != nullptr) {
        *warnings = warningsOf(document, oldOutline);
    }
    return out;
}

void PdfOutlineService::_removeInvalidTrailerReferences(QPDF& pdf) {
    QPDFObjectHandle trailer = pdf.getTrailer();
    if (!trailer.isDictionary()) {
        return;
    }
    std::vector<std::string> dangling;
    for (auto& [key, value] : trailer.ditems()) {
        if (!value.isIndirect()) {
            continue;
        }
        bool resolves = false;
        try {
            // A reference to an object that does not exist resolves to null.
            resolves = !value.isNull();
        } catch (const std::exception&) {
        }
        if (!resolves) {
            dangling.push_back(key);
        }
    }
    for (const auto& key : dangling) {
        trailer.removeKey(key);
    }
    // The writer copies the first half of /ID into the new one and fails on anything but two
    // strings; without one, it makes a new pair.
    if (trailer.hasKey("/ID")) {
        QPDFObjectHandle id = trailer.getKey("/ID");
        if (!id.isArray() || id.getArrayNItems() != 2 || !id.getArrayItem(0).isString() ||
            !id.getArrayItem(1).isString()) {
            trailer.removeKey("/ID");
        }
    }
}

QByteArray PdfOutlineService::writeOutlinesInBackground(OutlineWriteMessage message) {
    if (!message.outline.is_array()) {
        throw TypeError("the outline to write must be a list of items");
    }
    const OutlineList items = OutlineItem::listFromJson(message.outline);
    return writeOutlinesSync(message.inputBytes, items, message.replaceExisting, message.password);
}

QCoro::Task<QByteArray> PdfOutlineService::writeOutlines(QByteArray bytes, const OutlineList& items,
                                                         bool replaceExisting,
                                                         std::string password) {
    // Encoded here: the items belong to the interface thread.
    return runInBackground([message = OutlineWriteMessage{std::move(bytes), replaceExisting,
                                                          OutlineItem::listToJson(items),
                                                          std::move(password)}]() mutable {
        return writeOutlinesInBackground(std::move(message));
    });
}

} // namespace quirewell
