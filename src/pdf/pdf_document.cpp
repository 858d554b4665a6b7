#include "pdf/pdf_document.h"

#include "model/memory_arenas.h"
#include "model/pdf_header.h"
#include "model/readable_text.h"
#include "pdf/name_tree_map.h"
#include "pdf/object_reader.h"
#include "pdf/pdf_error.h"

#include <QCryptographicHash>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quirewell {

namespace {

std::string detailOf(const QPDFExc& e) {
    std::string detail = e.getMessageDetail();
    return ReadableText::message(detail.empty() ? std::string(e.what()) : detail);
}

// Whether a value found where a dictionary belongs is damage: a reference to an object qpdf
// could not parse (it reads as null) or a value of another kind. A direct null, which is also
// what an absent key gives, is no value.
bool isDamage(QPDFObjectHandle notADictionary) {
    return notADictionary.isIndirect() || !notADictionary.isNull();
}

// One thread that frees the documents handed to it, in order.
class Releaser {
public:
    Releaser() : _thread([this] { run(); }) {}
    // Frees what is still queued, then ends the thread.
    ~Releaser() {
        {
            const std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_one();
        _thread.join();
    }
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;

    void add(std::unique_ptr<PdfDocument> document) {
        {
            const std::lock_guard lock(_mutex);
            _queue.push_back(std::move(document));
        }
        _wake.notify_one();
    }

    void waitUntilIdle() {
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [this] { return _queue.empty() && !_busy; });
    }

    void hold() {
        const std::lock_guard lock(_mutex);
        ++_holds;
    }

    void resume() {
        {
            const std::lock_guard lock(_mutex);
            --_holds;
        }
        _wake.notify_one();
    }

private:
    void run() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stopping || (!_queue.empty() && _holds == 0); });
            if (_queue.empty()) {
                return;
            }
            std::unique_ptr<PdfDocument> document = std::move(_queue.front());
            _queue.pop_front();
            _busy = true;
            lock.unlock();
            document.reset();
            // Once the last one queued is freed: a document freed while another waits would
            // be trimmed for nothing.
            bool last = false;
            {
                const std::lock_guard queued(_mutex);
                last = _queue.empty();
            }
            if (last) {
                MemoryArenas::giveBackFreed();
            }
            lock.lock();
            _busy = false;
            _idle.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::unique_ptr<PdfDocument>> _queue;
    int _holds = 0;
    bool _busy = false;
    bool _stopping = false;
    std::thread _thread; // last, so it starts once the rest is made
};

Releaser& releaser() {
    // qpdf makes some of what freeing a document uses the first time it frees one, and at exit
    // what was made later is destroyed earlier: a release still running then crashed. A small
    // document of every kind of object, freed here before the releaser is made, keeps all that
    // alive until the releaser has freed its last document.
    static const bool qpdfReady = [] {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFObjectHandle entry = QPDFObjectHandle::newDictionary();
        entry.replaceKey("/Title", QPDFObjectHandle::newUnicodeString("ready"));
        entry.replaceKey("/C", QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(0.5),
                                                           QPDFObjectHandle::newNull(),
                                                           QPDFObjectHandle::newBool(true)}));
        entry.replaceKey("/S", QPDFObjectHandle::newStream(&pdf, "ready"));
        pdf.getRoot().replaceKey("/Outlines", pdf.makeIndirectObject(entry));
        return true;
    }();
    Q_UNUSED(qpdfReady);
    static Releaser instance;
    return instance;
}

} // namespace

namespace {

// Documents kept for the process's end; never freed, so never null once set.
std::vector<std::unique_ptr<PdfDocument>>* leftToExit = nullptr;

} // namespace

void PdfDocument::leaveReleasesToExit() {
    if (leftToExit == nullptr) {
        leftToExit = new std::vector<std::unique_ptr<PdfDocument>>; // NOLINT: kept to the end
    }
}

void PdfDocument::releaseLater(std::unique_ptr<PdfDocument> document) {
    if (!document) {
        return;
    }
    if (leftToExit != nullptr) {
        leftToExit->push_back(std::move(document));
        return;
    }
    releaser().add(std::move(document));
}

void PdfDocument::waitForReleases() {
    releaser().waitUntilIdle();
}

PdfDocument::ReleaseHold::ReleaseHold() {
    releaser().hold();
}

PdfDocument::ReleaseHold::~ReleaseHold() {
    releaser().resume();
}

PdfDocument::PdfDocument(QByteArray bytes, const std::string& password, Pages pages)
    : _bytes(std::move(bytes)), _qpdf(std::make_unique<QPDF>()) {
    if (_bytes.isEmpty()) {
        throw PdfError("the file is empty");
    }
    // qpdf repairs almost anything, including bytes that never were a PDF; a file without a
    // header near its start is not worth repairing.
    if (!PdfHeader::foundIn(_bytes)) {
        throw PdfError("the file is not a PDF");
    }
    _qpdf->setSuppressWarnings(true);
    try {
        _qpdf->processMemoryFile("document", _bytes.constData(), std::size_t(_bytes.size()),
                                 password.empty() ? nullptr : password.c_str());
        // Only a document that opened without repairs is indexed from its tree: a repaired
        // one gets qpdf's walk, which repairs the page tree too and finds unreadable pages.
        std::optional<PageTreeIndex> tree;
        if (pages == Pages::indexed && _qpdf->numWarnings() == 0) {
            _reader = std::make_unique<ObjectReader>(
                *_qpdf, std::string_view(_bytes.constData(), std::size_t(_bytes.size())));
            tree = PageTreeIndex::read(*_qpdf, *_reader);
            // qpdf repairs as it meets damage, and a repair (a rebuilt cross-reference table)
            // can change what it reads afterwards: an index read while it repaired is not
            // trusted.
            if (_qpdf->numWarnings() != 0) {
                tree.reset();
            }
        }
        if (tree) {
            _pageIndex = std::move(*tree);
        } else {
            if (_reader) {
                _readerWarnings += _reader->warningsCaused();
            }
            _reader.reset();
            _pages = _qpdf->getAllPages();
            _pageIndex = PageTreeIndex::of(_pages);
        }
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password) {
            throw PdfPasswordError(!password.empty());
        }
        throw PdfError("the PDF is damaged and could not be repaired (" + detailOf(e) + ")");
    } catch (const std::exception& e) {
        const std::string what = e.what();
        throw PdfError(what.empty()
                           ? "the PDF could not be read"
                           : "the PDF could not be read (" + ReadableText::message(what) + ")");
    }
    // qpdf keeps a page it could not parse in the list, as a null.
    for (QPDFObjectHandle& page : _pages) {
        _unreadablePages += page.isDictionary() ? 0 : 1;
    }
}

QPDFObjectHandle PdfDocument::outlineRoot() {
    QPDFObjectHandle catalog = _qpdf->getRoot();
    // Not hasKey: it takes a reference to an object that could not be read for no key.
    QPDFObjectHandle root = catalog.getKey("/Outlines");
    if (!root.isDictionary()) {
        _outlineDamaged = _outlineDamaged || isDamage(root);
        return QPDFObjectHandle::newNull();
    }
    const auto same = [&](QPDFObjectHandle other) {
        return root.isIndirect() && other.isIndirect() && root.getObjGen() == other.getObjGen();
    };
    QPDFObjectHandle type = root.getKey("/Type");
    if (same(catalog) || same(catalog.getKey("/Pages")) || isPage(root) ||
        (root.hasKey("/Type") && !type.isNameAndEquals("/Outlines"))) {
        return QPDFObjectHandle::newNull();
    }
    return root;
}

PdfDocument::~PdfDocument() = default;

std::optional<int> PdfDocument::pageIndexOf(QPDFObjectHandle object) const {
    return object.isIndirect() ? _pageIndex.indexOf(object.getObjGen()) : std::nullopt;
}

std::optional<int> PdfDocument::pageOfArray(QPDFObjectHandle array) const {
    if (!array.isArray() || array.getArrayNItems() < 1) {
        return std::nullopt;
    }
    QPDFObjectHandle target = array.getArrayItem(0);
    // Asked of a reference first: any other question resolves it, parsing the page.
    if (target.isIndirect()) {
        const std::optional<int> index = pageIndexOf(target);
        return index ? std::optional<int>(*index + 1) : std::nullopt;
    }
    if (target.isInteger()) {
        // What viewers do with a page given by number, as a destination into another file
        // gives it: the 0-based page index.
        const long long index = target.getIntValue();
        return index >= 0 && index < pageCount() ? std::optional<int>(int(index) + 1)
                                                 : std::nullopt;
    }
    return std::nullopt;
}

QPDFObjectHandle PdfDocument::namedDestination(QPDFObjectHandle name) {
    // Names (PDF 1.1) live in the catalog's /Dests, strings in the /Names /Dests tree; writers
    // mix them up, so both kinds are looked up in both places.
    QPDFObjectHandle root = _qpdf->getRoot();
    QPDFObjectHandle dests = root.getKey("/Dests");
    if (dests.isDictionary()) {
        QPDFObjectHandle found = dests.getKey(
            name.isName() ? name.getName() : std::string("/").append(name.getStringValue()));
        if (!found.isNull()) {
            return found;
        }
    }
    if (!_namedDestsLooked) {
        _namedDestsLooked = true;
        QPDFObjectHandle names = root.getKey("/Names");
        if (names.isDictionary() && names.getKey("/Dests").isDictionary()) {
            if (_reader) {
                const std::size_t warnings = _qpdf->numWarnings();
                _destsByName = NameTreeMap::read(
                    names.getKey("/Dests"), [this](QPDFObjectHandle o) { return readAlone(o); });
                // Not trusted when qpdf repaired something on the way, as the page index.
                if (_qpdf->numWarnings() != warnings) {
                    _destsByName.reset();
                }
            }
            if (!_destsByName) {
                _namedDests =
                    std::make_unique<QPDFNameTreeObjectHelper>(names.getKey("/Dests"), *_qpdf);
            }
        }
    }
    const std::string text = name.isName() ? name.getName().substr(1) : name.getUTF8Value();
    if (_destsByName) {
        const auto found = _destsByName->find(NameTreeMap::searchKey(text));
        return found == _destsByName->end() ? QPDFObjectHandle::newNull() : found->second;
    }
    QPDFObjectHandle found;
    try {
        if (_namedDests && _namedDests->findObject(text, found)) {
            return found;
        }
    } catch (const std::exception&) {
        // qpdf gives up on some damaged trees even after repairing them.
        ++_unsearchedNames;
    }
    return QPDFObjectHandle::newNull();
}

QPDFObjectHandle PdfDocument::readAlone(QPDFObjectHandle object) {
    if (!_reader || !object.isIndirect()) {
        return object;
    }
    try {
        return _reader->get(object.getObjGen());
    } catch (const std::exception&) {
        return object; // qpdf reads it then, repairing what it can
    }
}

std::optional<int> PdfDocument::pageOfDestination(QPDFObjectHandle destination, bool lookUpNames,
                                                  QPDFObjectHandle* array) {
    if (destination.isName() || destination.isString()) {
        if (!lookUpNames) {
            return std::nullopt;
        }
        // Typeset manuals scatter these over hundreds of object streams, each of which qpdf
        // would parse whole to reach one dictionary.
        destination = readAlone(namedDestination(destination));
        if (destination.isDictionary()) {
            destination = destination.getKey("/D");
        }
    }
    if (array != nullptr) {
        *array = destination;
    }
    return pageOfArray(destination);
}

QPDFObjectHandle PdfDocument::destinationOfEntry(QPDFObjectHandle entry) {
    QPDFObjectHandle dest = entry.getKey("/Dest");
    if (!dest.isNull()) {
        return dest;
    }
    QPDFObjectHandle action = entry.getKey("/A");
    if (action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo")) {
        return action.getKey("/D");
    }
    return QPDFObjectHandle::newNull();
}

std::vector<QPDFObjectHandle> PdfDocument::childEntries(QPDFObjectHandle node) {
    std::vector<QPDFObjectHandle> entries;
    for (EntryRead& read : _chainOf(node, false)) {
        entries.push_back(std::move(read.entry));
    }
    return entries;
}

std::vector<PdfDocument::EntryRead> PdfDocument::childEntriesToRead(QPDFObjectHandle node) {
    return _chainOf(node, true);
}

std::vector<PdfDocument::EntryRead> PdfDocument::_chainOf(QPDFObjectHandle node, bool alone) {
    std::vector<EntryRead> entries;
    if (!node.isDictionary()) {
        return entries;
    }
    const auto take = [&](QPDFObjectHandle link) {
        if (!link.isIndirect()) {
            return EntryRead{link, std::nullopt};
        }
        return EntryRead{alone ? readAlone(link) : link, link.getObjGen()};
    };
    const auto firstSeen = [&](const EntryRead& read) {
        return !read.id || _seenEntries.insert(objectKey(*read.id)).second;
    };
    EntryRead read = take(node.getKey("/First"));
    for (; read.entry.isDictionary(); read = take(read.entry.getKey("/Next"))) {
        if (!firstSeen(read)) {
            ++_chainsCut;
            return entries;
        }
        entries.push_back(read);
    }
    // A link that is a reference was damaged when it led to no dictionary, read alone or not.
    if (read.id || isDamage(read.entry)) {
        _outlineDamaged = true;
        std::vector<EntryRead> after;
        for (read = take(node.getKey("/Last")); read.entry.isDictionary() && firstSeen(read);
             read = take(read.entry.getKey("/Prev"))) {
            after.push_back(read);
        }
        entries.insert(entries.end(), after.rbegin(), after.rend());
    }
    return entries;
}

int PdfDocument::repairedProblems() const {
    const int byReader = _readerWarnings + (_reader ? _reader->warningsCaused() : 0);
    return int(_qpdf->numWarnings()) - byReader;
}

const std::string& PdfDocument::fingerprint() {
    if (_fingerprint.empty()) {
        QPDFObjectHandle id = _qpdf->getTrailer().getKey("/ID");
        const std::string parts = std::to_string(_bytes.size()) + " " +
                                  (id.isArray() ? id.unparse() : std::string("none")) + " " +
                                  _qpdf->getRoot().getObjGen().unparse(' ');
        _fingerprint =
            QCryptographicHash::hash(QByteArray::fromStdString(parts), QCryptographicHash::Sha256)
                .toHex()
                .left(16)
                .toStdString();
    }
    return _fingerprint;
}

} // namespace quirewell
