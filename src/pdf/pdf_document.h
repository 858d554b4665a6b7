#pragma once

#include "pdf/page_tree_index.h"

#include <QByteArray>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QPDFNameTreeObjectHelper;

namespace quirewell {

class ObjectReader;

// One parsed PDF, used by one thread. Opening turns qpdf's failures into messages a user can
// read; the document is released with the object, on every path.
class PdfDocument {
public:
    // Throws PdfError when the bytes are not a PDF or cannot be repaired, and PdfPasswordError
    // when they need a password that was not given. An empty password is none.
    // What a caller needs of the pages: every page object, for a writer, or only where each
    // page stands, for a reader of the outline, which is much cheaper on big documents.
    enum class Pages { listed, indexed };
    explicit PdfDocument(QByteArray bytes, const std::string& password = {},
                         Pages pages = Pages::listed);
    ~PdfDocument();
    // Frees the document on a thread of its own: taking apart the objects of a big PDF takes
    // about a third as long as writing it, and nobody needs to wait for that. The caller must
    // hold no object of the document any more. What is still queued is freed before the
    // program ends.
    static void releaseLater(std::unique_ptr<PdfDocument> document);
    // Returns once every document handed to releaseLater is freed. Not while a ReleaseHold
    // is kept.
    static void waitForReleases();
    // For a process that ends once its one job is done: documents handed to releaseLater are
    // kept, still reachable, for the process's end to take back at once. Freed object by
    // object, a big document costs a tenth of the time of rewriting it.
    static void leaveReleasesToExit();
    // While one is kept, documents handed to releaseLater wait: freeing one takes the memory
    // allocator from whatever else runs then, and a save's read-back ran at half speed beside
    // it.
    class ReleaseHold {
    public:
        ReleaseHold();
        ~ReleaseHold();
        ReleaseHold(const ReleaseHold&) = delete;
        ReleaseHold& operator=(const ReleaseHold&) = delete;
    };
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    QPDF& qpdf() { return *_qpdf; }
    // Bytes in the file as read.
    qsizetype size() const { return _bytes.size(); }
    std::string_view bytes() const { return {_bytes.constData(), std::size_t(_bytes.size())}; }
    // Every page, in order; empty when the pages were only indexed.
    const std::vector<QPDFObjectHandle>& pages() const { return _pages; }
    // The page at the 0-based index, listed or indexed.
    QPDFObjectHandle page(int index) const { return _qpdf->getObject(_pageIndex.pageAt(index)); }
    int pageCount() const { return _pageIndex.pageCount(); }
    bool isPage(QPDFObjectHandle object) const { return pageIndexOf(object).has_value(); }
    bool isPage(QPDFObjGen id) const { return _pageIndex.indexOf(id).has_value(); }
    // Pages in the page tree that could not be read: written out, they would be empty objects
    // that viewers skip. Indexed pages are not read, so none are counted.
    int unreadablePages() const { return _unreadablePages; }
    // The problems qpdf found and repaired (or dropped) while reading so far. Those met by the
    // single-object reader are left out: qpdf meets them again when it reads the object.
    int repairedProblems() const;

    // The catalog's /Outlines when it is an outline root; null when there is none, and also when
    // it points at something else (the page tree, the catalog, a page), which must never be
    // taken for one. Marks the outline damaged when /Outlines is there but cannot be read.
    QPDFObjectHandle outlineRoot();
    // Some part of the outline could not be read: an entry or the root.
    bool outlineDamaged() const { return _outlineDamaged; }

    // 1-based page that a destination points at: an explicit array, whose page is a page
    // object or, as viewers read it, a 0-based page number; or a name or string looked up in
    // the catalog's /Dests and the /Names /Dests tree, unless `lookUpNames` is false. Null
    // when it resolves to no page. `array`, when given, is set to the destination array a name
    // resolves to (the destination itself when it is one).
    std::optional<int> pageOfDestination(QPDFObjectHandle destination, bool lookUpNames = true,
                                         QPDFObjectHandle* array = nullptr);
    // Names that could not be looked up because qpdf gave up on the /Names /Dests tree.
    int unsearchedNames() const { return _unsearchedNames; }
    // The destination of an outline entry: its /Dest, else the /D of its GoTo action.
    static QPDFObjectHandle destinationOfEntry(QPDFObjectHandle entry);

    // The entries of an outline node's /First../Next chain. An entry already seen (a loop or an
    // entry linked twice) ends the chain, and is counted. When the chain breaks at an entry that
    // cannot be read, the entries after it are found from the node's /Last back along /Prev,
    // and the outline is marked damaged.
    std::vector<QPDFObjectHandle> childEntries(QPDFObjectHandle node);
    // An entry as it is read: its dictionary, and the object it is when it is one.
    struct EntryRead {
        QPDFObjectHandle entry;
        std::optional<QPDFObjGen> id;
    };
    // As childEntries, for reading the entries: each is read alone (readAlone), a copy where it
    // is packed in an object stream, so that qpdf does not take in every object of the streams
    // that hold a big outline.
    std::vector<EntryRead> childEntriesToRead(QPDFObjectHandle node);
    // Chains ended at an entry already seen.
    int chainsCut() const { return _chainsCut; }
    // Forgets the entries seen, for a second walk over the outline.
    void restartOutlineWalk() { _seenEntries.clear(); }

    // Tells this document from others: a value that names one of its objects ("12 0 R") is
    // only written back into the same document. Made of the file's size, /ID and catalog.
    const std::string& fingerprint();

private:
    std::optional<int> pageOfArray(QPDFObjectHandle array) const;
    // 0-based; none for anything but a page object.
    std::optional<int> pageIndexOf(QPDFObjectHandle object) const;
    QPDFObjectHandle namedDestination(QPDFObjectHandle name);
    // The object parsed alone when the document allows it, else as it is.
    QPDFObjectHandle readAlone(QPDFObjectHandle object);

    QByteArray _bytes; // qpdf reads from this buffer for the document's whole life
    std::unique_ptr<QPDF> _qpdf;
    // Reads objects alone; only in a document indexed from an intact page tree.
    std::unique_ptr<ObjectReader> _reader;
    std::vector<QPDFObjectHandle> _pages;
    PageTreeIndex _pageIndex;
    std::unordered_set<std::uint64_t> _seenEntries;
    // The walk of childEntries; `alone` reads each entry with readAlone.
    std::vector<EntryRead> _chainOf(QPDFObjectHandle node, bool alone);
    std::optional<std::unordered_map<std::string, QPDFObjectHandle>> _destsByName; // read alone
    std::unique_ptr<QPDFNameTreeObjectHelper> _namedDests;
    bool _namedDestsLooked = false;
    int _unreadablePages = 0;
    bool _outlineDamaged = false;
    int _chainsCut = 0;
    int _unsearchedNames = 0;
    int _readerWarnings = 0; // caused by a reader since let go
    std::string _fingerprint;
};

} // namespace quirewell
