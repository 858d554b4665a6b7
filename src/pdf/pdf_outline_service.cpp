/*
 * Loads a PDF's bookmarks, page labels and open-with-outline setting, and writes a changed outline
 * back into a new copy of the file. Loading opens the document with its pages only indexed and
 * reads it either in one go or in parts handed to callbacks; writing opens it with its pages
 * listed, edits the parsed objects in place and has qpdf write them into a byte array. Both take
 * the input bytes and leave them unchanged. Each opened document belongs to one call and goes to
 * releaseLater at the end, or is freed on the spot when something throws. The asynchronous write
 * turns the items into JSON, so that the background thread builds items of its own.
 */
#include "pdf/pdf_outline_service.h"

#include "model/readable_text.h"
#include "model/run_in_background.h"
#include "model/saved_values.h"
#include "model/type_error.h"
#include "pdf/outline_reader.h"
#include "pdf/outline_writer.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_error.h"
#include "pdf/pdf_page_labels.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>

namespace quirewell {

namespace {

// Writes straight into the result, so the new file is never held twice.
class ByteArrayPipeline final : public Pipeline {
public:
    // The null next pipeline makes this the last stage: nothing is passed further on.
    explicit ByteArrayPipeline(QByteArray& out) : Pipeline("output", nullptr), _out(out) {}
    // qpdf calls this many times with pieces of the file, in order, so each is appended.
    void write(unsigned char const* data, size_t length) override {
        _out.append(reinterpret_cast<const char*>(data), qsizetype(length));
    }
    // Nothing is buffered here, so there is nothing left to flush.
    void finish() override {}

private:
    // Not owned: the array must outlive the pipeline.
    QByteArray& _out;
};

} // namespace

// The OutlineReader lives inside read, so it is gone before the document is handed over to be
// freed on another thread.
LoadedPdf PdfOutlineService::load(const QByteArray& bytes, const std::string& password) {
    auto document = std::make_unique<PdfDocument>(bytes, password, PdfDocument::Pages::indexed);
    LoadedPdf loaded = read(*document);
    PdfDocument::releaseLater(std::move(document));
    return loaded;
}

// The outline is read before the page labels, and its warnings come first in the result.
LoadedPdf PdfOutlineService::read(PdfDocument& document) {
    OutlineReader reader(document);
    OutlineList outline = reader.read();
    // Before the page numbers are read: what qpdf repaired for them is not the outline's.
    std::vector<std::string> warnings = reader.warnings();
    LoadedPdf loaded = _withoutOutline(document);
    loaded.outline = std::move(outline);
    warnings.insert(warnings.end(), loaded.warnings.begin(), loaded.warnings.end());
    loaded.warnings = std::move(warnings);
    return loaded;
}

// Fills in all but the outline. Warnings hold at most the one about the page labels.
LoadedPdf PdfOutlineService::_withoutOutline(PdfDocument& document) {
    LoadedPdf loaded;
    loaded.pageCount = document.pageCount();
    PdfPageLabels::Result labels = PdfPageLabels::read(document);
    loaded.pageLabels = std::move(labels.labels);
    // True only for exactly /UseOutlines; an absent /PageMode reads as null and gives false.
    loaded.showOutlineOnOpen =
        document.qpdf().getRoot().getKey("/PageMode").isNameAndEquals("/UseOutlines");
    if (labels.warning) {
        loaded.warnings.push_back(std::move(*labels.warning));
    }
    return loaded;
}

// Gives the head first, then the top level, then the whole entries in runs, all on the calling
// thread. The callbacks head, topLevel and whole are called unchecked and must be set; stopped may
// be left empty. When the result has whole set, that is the complete document and its warnings are
// in there, not in the result's own list.
PdfOutlineService::PartsRead PdfOutlineService::loadInParts(const QByteArray& bytes,
                                                            const std::string& password,
                                                            const Parts& parts) {
    auto document = std::make_unique<PdfDocument>(bytes, password, PdfDocument::Pages::indexed);
    PartsRead read;
    if (document->qpdf().numWarnings() != 0) {
        // Repaired as it opened: read whole, in the order load reads, and given on at once.
        read.whole = PdfOutlineService::read(*document);
        // A copy, stripped of what read.whole already carries, so the head looks the same to the
        // callback on either path.
        LoadedPdf head = *read.whole;
        head.outline.clear();
        head.warnings.clear();
        parts.head(std::move(head));
        PdfDocument::releaseLater(std::move(document));
        return read;
    }
    // Here the labels are read before the outline, the reverse of read, so that the head can go
    // out early. The warnings are put back in read's order at the end.
    LoadedPdf head = _withoutOutline(*document);
    // Said once the outline is read, after what its reading found.
    std::vector<std::string> labelsSaid = std::move(head.warnings);
    head.warnings.clear();
    parts.head(std::move(head));
    OutlineReader reader(*document);
    parts.topLevel(reader.readTopLevel());
    // Parts small enough for the window to take each between two frames, and the first soon.
    constexpr int partItems = 4000;
    // The next free origin number, carried on across parts so that numbers run through the whole
    // outline.
    int next = 0;
    std::size_t from = 0;
    OutlineList part;
    for (std::size_t index = 0; index < reader.topLevelCount(); ++index) {
        // Asked once before each top-level entry, so a stop waits for the entry being read. The
        // result then has neither a whole document nor warnings.
        if (parts.stopped && parts.stopped()) {
            PdfDocument::releaseLater(std::move(document));
            return {};
        }
        part.push_back(reader.readWhole(index));
        next = OutlineItem::numberOrigins({part.back()}, next);
        // The difference is the number of items in the part, nested ones included. With top-level
        // entries of 1500 items each, next goes 1500, 3000, 4500: the third reaches 4000, so three
        // entries go out from index 0 and the next part starts at index 3 with origin 4500. An
        // entry is never split, so one part can be far larger. The last entry sends whatever is
        // left.
        if (next - *part.front()->origin >= partItems || index + 1 == reader.topLevelCount()) {
            parts.whole(from, std::move(part));
            // A moved-from list is valid but its content is unspecified; clearing makes it surely
            // empty for the next part.
            part.clear();
            from = index + 1;
        }
    }
    // The parts given on so far do not stand for the whole outline then, so the bytes are parsed
    // afresh and the complete result is returned beside them.
    if (!reader.readAsWhole()) {
        PdfDocument::releaseLater(std::move(document));
        read.whole = load(bytes, password);
        return read;
    }
    read.warnings = reader.warnings();
    read.warnings.insert(read.warnings.end(), labelsSaid.begin(), labelsSaid.end());
    PdfDocument::releaseLater(std::move(document));
    return read;
}

QByteArray PdfOutlineService::writeOutlinesSync(const QByteArray& bytes, const OutlineList& items,
                                                bool replaceExisting, const std::string& password,
                                                std::vector<std::string>* warnings,
                                                const std::optional<PageLabels>& pageLabels,
                                                std::optional<bool> showOutlineOnOpen) {
    // Listed, not indexed: the writer reads every page anyway, and qpdf's walk finds the pages
    // that cannot be read before anything is written.
    auto document = std::make_unique<PdfDocument>(bytes, password, PdfDocument::Pages::listed);
    // The writer, readers and object handles are locals of this call, so none is left when the
    // document is released below.
    QByteArray out = _writeWithOutline(*document, items, replaceExisting, warnings, pageLabels,
                                       showOutlineOnOpen);
    PdfDocument::releaseLater(std::move(document));
    return out;
}

// Edits the document's objects before writing, so the document no longer matches its file
// afterwards. Unset pageLabels or showOutlineOnOpen leave that part of the PDF as it is.
QByteArray PdfOutlineService::_writeWithOutline(PdfDocument& document, const OutlineList& items,
                                                bool replaceExisting,
                                                std::vector<std::string>* warnings,
                                                const std::optional<PageLabels>& pageLabels,
                                                std::optional<bool> showOutlineOnOpen) {
    QPDF& pdf = document.qpdf();
    // Counted only among listed pages: a document opened as indexed reports none and would pass
    // this check.
    if (document.unreadablePages() > 0) {
        throw PdfError("the PDF is damaged: saving it would lose pages");
    }
    if (!items.empty() && document.pageCount() == 0) {
        throw std::invalid_argument("the PDF has no pages for its bookmarks to point to");
    }
    OutlineWriter writer(document);

    QPDFObjectHandle catalog = pdf.getRoot();
    // Null also when /Outlines points at a page, the page tree or the catalog; a new root is then
    // made instead of writing outline keys into that object.
    QPDFObjectHandle root = document.outlineRoot();
    OutlineList appended;
    // The names need no pages here: the entries keep them as written.
    OutlineReader oldOutline(document, false);
    if (!replaceExisting) {
        // Links of a damaged outline cannot be kept as they are: they lead into what could not
        // be read. The entries that could be read are written anew, before the items.
        OutlineList old = oldOutline.read();
        if (document.outlineDamaged() || oldOutline.tooDeep()) {
            appended = std::move(old);
            appended.insert(appended.end(), items.begin(), items.end());
            replaceExisting = true;
        }
        // The document keeps one set of seen entries for all walks. Left filled, it would make
        // childEntries below stop at the first entry and lose the link to the old chain.
        document.restartOutlineWalk();
    }
    // Appended is filled only for an outline that could not be kept; if it is empty even then,
    // items is empty too.
    const OutlineList& toWrite = appended.empty() ? items : appended;
    if (replaceExisting && root.isDictionary()) {
        writer.reuseEntriesOf(root);
    }
    if (!root.isDictionary()) {
        root = QPDFObjectHandle::newDictionary();
        root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    }
    // Entries name their root through /Parent, which has to be a reference, so a root written
    // directly in the catalog becomes an object of its own.
    if (!root.isIndirect()) {
        root = pdf.makeIndirectObject(root);
    }
    catalog.replaceKey("/Outlines", root);

    // An uninitialized handle stands for no entry here, in both previous and first.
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
    // With a previous entry the new ones continue the old chain; without one they start it.
    const auto written = writer.writeEntries(root, toWrite, previous);
    if (!first.isInitialized()) {
        first = written.first;
    }
    // When nothing was written, the last old entry stays the last.
    QPDFObjectHandle last = written.last.isInitialized() ? written.last : previous;
    // An appended outline counts both: 5 visible old entries and 3 new ones give a /Count of 8.
    visible += written.count;
    if (first.isInitialized()) {
        root.replaceKey("/First", first);
        root.replaceKey("/Last", last);
        root.replaceKey("/Count", QPDFObjectHandle::newInteger(visible));
    } else {
        // A root kept from the file may still lead to its old entries, so an emptied outline must
        // lose these keys.
        root.removeKey("/First");
        root.removeKey("/Last");
        root.removeKey("/Count");
    }

    std::vector<std::string> labelsSaid;
    if (pageLabels) {
        labelsSaid = PdfPageLabels::write(pdf, *pageLabels, document.pageCount());
    }
    if (showOutlineOnOpen) {
        if (*showOutlineOnOpen) {
            // Replaces any other mode, while turning the setting off removes only /UseOutlines: a
            // file that opens with /UseThumbs keeps it.
            catalog.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
        } else if (catalog.getKey("/PageMode").isNameAndEquals("/UseOutlines")) {
            // Readers open with nothing beside the pages without one.
            catalog.removeKey("/PageMode");
        }
    }
    // Has to come before the writer runs, since the trailer's entries are carried into the new
    // file.
    _removeInvalidTrailerReferences(pdf);

    QByteArray out;
    const qsizetype inputSize = document.size();
    // Room for the input, an eighth more and 4096 bytes, so that appending seldom has to move the
    // array: 8,000,000 bytes reserve 9,004,096. A larger result still grows as needed.
    out.reserve(inputSize + inputSize / 8 + 4096);
    ByteArrayPipeline pipeline(out);
    QPDFWriter qpdfWriter(pdf);
    // Encrypted files stay encrypted, with their passwords and permissions (qpdf keeps them
    // by default; said here because a protected PDF must never be written out in the clear).
    qpdfWriter.setPreserveEncryption(true);
    qpdfWriter.setOutputPipeline(&pipeline);
    qpdfWriter.write();
    // The caller's list is replaced, not added to. The old outline's warnings come first, then
    // those on the written items, then those on the page labels.
    if (warnings != nullptr) {
        *warnings = oldOutline.warnings();
        if (const int foreign = writer.foreignItems(); foreign > 0) {
            warnings->push_back(ReadableText::counted(
                foreign,
                "1 bookmark was read from another PDF: what it named in that file was left out",
                "%1 bookmarks were read from another PDF: what they named in that file was left "
                "out"));
        }
        if (const int copied = writer.copiedItems(); copied > 0) {
            warnings->push_back(ReadableText::counted(
                copied,
                "1 bookmark was read from another PDF: what it referred to in that file was "
                "written as a copy",
                "%1 bookmarks were read from another PDF: what they referred to in that file was "
                "written as copies"));
        }
        if (const int offPage = writer.targetsOffPage(); offPage > 0) {
            warnings->push_back(ReadableText::counted(
                offPage, "1 bookmark's place lies outside its page: it opens the top of the page",
                "%1 bookmarks' places lie outside their pages: they open the top of the page"));
        }
        // Asked of the items passed in, not of toWrite, so entries carried over from a damaged
        // outline are not covered.
        for (const QString& said : SavedValues::of(items, document.pageCount()).sentences(true)) {
            warnings->push_back(said.toStdString());
        }
        warnings->insert(warnings->end(), labelsSaid.begin(), labelsSaid.end());
    }
    return out;
}

void PdfOutlineService::_removeInvalidTrailerReferences(QPDF& pdf) {
    QPDFObjectHandle trailer = pdf.getTrailer();
    if (!trailer.isDictionary()) {
        return;
    }
    std::vector<std::string> dangling;
    // Keys are gathered first and removed afterwards, so the dictionary does not change while it
    // is walked. Direct values are left alone.
    for (auto& [key, value] : trailer.ditems()) {
        if (!value.isIndirect()) {
            continue;
        }
        bool resolves = false;
        // An object that throws while it is resolved counts as missing, like one that reads as
        // null.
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

// Runs on the background thread and builds its own items from the JSON. It passes no warnings
// list, so what the write would report is not collected.
QByteArray PdfOutlineService::writeOutlinesInBackground(OutlineWriteMessage message) {
    if (!message.outline.is_array()) {
        throw TypeError("the outline to write must be a list of items");
    }
    const OutlineList items = OutlineItem::listFromJson(message.outline);
    return writeOutlinesSync(message.inputBytes, items, message.replaceExisting, message.password,
                             nullptr, message.pageLabels, message.showOutlineOnOpen);
}

// Not a coroutine itself: the items are encoded before it returns, so the reference need not
// outlive the call.
QCoro::Task<QByteArray> PdfOutlineService::writeOutlines(QByteArray bytes, const OutlineList& items,
                                                         bool replaceExisting, std::string password,
                                                         std::optional<PageLabels> pageLabels,
                                                         std::optional<bool> showOutlineOnOpen) {
    // Encoded here: the items belong to the interface thread.
    return runInBackground(
        [message = OutlineWriteMessage{std::move(bytes), replaceExisting,
                                       OutlineItem::listToJson(items), std::move(password),
                                       std::move(pageLabels), showOutlineOnOpen}]() mutable {
            // The lambda is mutable so that the message, with the file's bytes, can be moved out;
            // it can therefore run only once.
            return writeOutlinesInBackground(std::move(message));
        });
}

} // namespace quirewell
