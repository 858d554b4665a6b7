/*
 * Turns a tree of outline items into linked PDF outline dictionaries inside one document.
 * writeEntries recurses through the tree: for each item _entry makes the dictionary, copying the
 * entry text it was read with through _writeAsRead or, failing that, rebuilding it from separate
 * kept fields through _writeKept. A destination that can't be kept is made anew by
 * _newDestination. Calling reuseEntriesOf before writing fills the set of object ids that
 * _newEntry may take over; without it each entry gets a fresh object. Parsed views and page tops
 * are cached across items, and the counters for foreign, copied and off-page items add up over the
 * writer's life.
 */
#include "pdf/outline_writer.h"

#include "model/page_number.h"
#include "pdf/object_reader.h"
#include "pdf/page_tree_index.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_syntax.h"
#include "pdf/pdf_text_string.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <string_view>

namespace quirewell {

namespace {

// Picks the larger y of a four-number box, since a PDF box may name its corners in either order:
// [0 792 612 0] gives 792. An unusable box yields an uninitialized handle, which _top takes as the
// sign to try the next box.
QPDFObjectHandle upperY(QPDFObjectHandle box) {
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

// The object of "12 0 R"; none for anything else.
std::optional<QPDFObjGen> objectOf(const std::string& reference) {
    int number = 0;
    int generation = 0;
    const char* at = reference.data();
    const char* end = at + reference.size();
    // For "12 0 R" this reads 12 and stops at the space; the second parse starts one past it,
    // reads 0, and must leave exactly " R". The end test comes before the dereference, so text
    // that stops after the number is turned down without reading past it.
    auto [afterNumber, numberError] = std::from_chars(at, end, number);
    if (numberError != std::errc() || afterNumber == end || *afterNumber != ' ') {
        return std::nullopt;
    }
    auto [afterGeneration, generationError] = std::from_chars(afterNumber + 1, end, generation);
    if (generationError != std::errc() || std::string_view(afterGeneration, end) != " R" ||
        number < 1 || generation < 0) {
        return std::nullopt;
    }
    return QPDFObjGen(number, generation);
}

} // namespace

bool OutlineWriter::isLink(const std::string& key) {
    return std::find(links.begin(), links.end(), key) != links.end();
}

// One slot per page, left uninitialized until _top first needs that page.
OutlineWriter::OutlineWriter(PdfDocument& document)
    : _document(document), _tops(std::size_t(document.pageCount())) {
}

// Works depth first: an entry must exist before its children, because they point to it through
// /Parent. The links of the parent itself aren't written here; the returned first, last and count
// let the caller do that, as this method does for its own children.
OutlineWriter::Written OutlineWriter::writeEntries(QPDFObjectHandle parent,
                                                   const OutlineList& items,
                                                   QPDFObjectHandle previous) {
    Written written;
    for (const auto& item : items) {
        bool closed = false;
        QPDFObjectHandle entry = _entry(parent, *item, closed);
        // On the first pass this joins the new chain to an entry that was there before, if one was
        // given; afterwards previous is the sibling just written. Both directions are set together
        // so the chain can be walked either way.
        if (previous.isInitialized()) {
            previous.replaceKey("/Next", entry);
            entry.replaceKey("/Prev", previous);
        }
        const Written children = writeEntries(entry, item->children, {});
        // A closed entry's /Count is minus what opening it would show, and its descendants
        // are hidden from its ancestors' counts.
        closed = closed && children.count > 0;
        // Without children the three keys are left out altogether, and an item marked closed
        // counts as a plain leaf.
        if (children.count > 0) {
            entry.replaceKey("/First", children.first);
            entry.replaceKey("/Last", children.last);
            entry.replaceKey(
                "/Count", QPDFObjectHandle::newInteger(closed ? -children.count : children.count));
        }
        if (!written.first.isInitialized()) {
            written.first = entry;
        }
        written.last = entry;
        // A closed entry with two leaf children gets /Count -2 and adds 1 here; an open one with
        // three leaf children gets 3 and adds 4. Side by side they give their parent a count of 5.
        written.count += 1 + (closed ? 0 : children.count);
        previous = entry;
    }
    return written;
}

// Collects the ids that _newEntry may overwrite. It must run before writeEntries, both because the
// set is read there and because writing replaces the dictionaries whose links are followed here.
void OutlineWriter::reuseEntriesOf(QPDFObjectHandle root) {
    // Only an entry whose /Parent is the node it was found under is taken for one: an object
    // that also serves as something else (a page linked in by a damaged /Next) keeps what it is.
    // A walk of its own, which counts nothing: the reader has said what the outline holds.
    if (!root.isIndirect()) {
        // A direct root has no object id, so no entry could name it as its /Parent.
        return;
    }
    QPDF& pdf = _document.qpdf();
    // The links are told from the bytes where they can be: had qpdf read the entries, it would
    // have parsed every object stream they are packed in, only for them to be written over.
    std::optional<ObjectReader> reader;
    if (pdf.numWarnings() == 0) {
        reader.emplace(pdf, _document.bytes());
    }
    using Link = ObjectReader::Link;
    // The links of a dictionary; none for any other object.
    const auto linksOf = [&](QPDFObjGen id) -> std::optional<ObjectReader::EntryLinks> {
        // Only while qpdf has repaired nothing, which could make it read the bytes otherwise.
        if (reader && pdf.numWarnings() == std::size_t(reader->warningsCaused())) {
            if (auto fast = reader->links(id)) {
                return fast;
            }
        }
        // The slower way, through qpdf, for objects the reader gives no answer on or once the
        // warning counts differ.
        QPDFObjectHandle object = pdf.getObject(id);
        if (!object.isDictionary()) {
            return std::nullopt;
        }
        const auto link = [&](const char* key) {
            QPDFObjectHandle value = object.getKey(key);
            if (value.isIndirect()) {
                return Link{Link::Kind::reference, value.getObjGen()};
            }
            // Only a reference lets the walk go on; a missing key and a direct value both end a
            // chain.
            return Link{value.isNull() ? Link::Kind::absent : Link::Kind::other, {}};
        };
        return ObjectReader::EntryLinks{link("/Parent"), link("/First"), link("/Next")};
    };
    struct Node {
        QPDFObjGen id;
        Link first;
        int depth;
    };
    std::unordered_set<std::uint64_t> seen;
    const std::optional<ObjectReader::EntryLinks> rootLinks = linksOf(root.getObjGen());
    if (!rootLinks) {
        return;
    }
    std::vector<Node> nodes{{root.getObjGen(), rootLinks->first, 1}};
    while (!nodes.empty()) {
        const Node node = nodes.back();
        nodes.pop_back();
        // The root starts at depth 1 and its list holds the top-level entries, so entries down to
        // level kMaxOutlineDepth are visited and nothing below them.
        if (node.depth > kMaxOutlineDepth) {
            continue;
        }
        for (Link at = node.first; at.kind == Link::Kind::reference;) {
            const std::optional<ObjectReader::EntryLinks> entry = linksOf(at.id);
            // An entry met twice means a loop or a chain shared by two parents. Its followers were
            // taken up on the first visit, so the chain ends here, which also guarantees that the
            // walk finishes.
            if (!entry || !seen.insert(objectKey(at.id)).second) {
                break;
            }
            if (entry->parent.kind == Link::Kind::reference && entry->parent.id == node.id &&
                !_document.isPage(at.id)) {
                _reusable.insert(objectKey(at.id));
            }
            // Children are walked even when the entry itself was not accepted, since each is
            // judged by its own /Parent.
            nodes.push_back({at.id, entry->first, node.depth + 1});
            at = entry->next;
        }
    }
}

// Erasing the id as it is taken means an object is handed out once: if two items carry the same
// kept object, the second gets a new one. The old dictionary is replaced by an empty one first, so
// none of its former keys survive into the new entry.
QPDFObjectHandle OutlineWriter::_newEntry(const KeptEntry* kept, bool sameDocument) {
    QPDF& pdf = _document.qpdf();
    if (kept != nullptr && kept->object && sameDocument && !_reusable.empty()) {
        if (const std::optional<QPDFObjGen> id = objectOf(*kept->object);
            id && _reusable.erase(objectKey(*id)) > 0) {
            pdf.replaceObject(*id, QPDFObjectHandle::newDictionary());
            return pdf.getObject(*id);
        }
    }
    return pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
}

// Chooses between the two ways of writing and then applies what overrides them. The order matters:
// style comes after the kept keys so that it replaces a kept /F and /C.
QPDFObjectHandle OutlineWriter::_entry(QPDFObjectHandle parent, const OutlineItem& item,
                                       bool& closed) {
    const KeptEntry* kept = item.kept ? &*item.kept : nullptr;
    // The destination holds while the item keeps the page and the target it was read with.
    const bool samePage = kept != nullptr && item.page == kept->page && kept->page >= 1 &&
                          kept->page <= _document.pageCount() && item.hasKeptTarget();
    // An item that was never read, or whose source isn't recorded, is treated as belonging to this
    // document.
    const bool sameDocument =
        kept == nullptr || !kept->document || *kept->document == _document.fingerprint();
    QPDFObjectHandle entry = _newEntry(kept, sameDocument);
    bool foreign = false;
    // When _writeAsRead fails it has put nothing into the entry, so _writeKept starts from the
    // same empty dictionary.
    if (kept == nullptr || !kept->asRead || !sameDocument ||
        !_writeAsRead(entry, item, *kept, samePage)) {
        _writeKept(entry, item, kept, samePage, sameDocument, foreign);
        _copiedItems += kept != nullptr && kept->asRead && !sameDocument ? 1 : 0;
    }
    if (!item.hasKeptStyle()) {
        _writeStyle(entry, item);
    }
    entry.replaceKey("/Parent", parent);
    // Passes on the item's own wish; writeEntries drops it if no child entries come out.
    closed = item.closed;
    // Counts the item once, however many of its values were left out.
    _foreignItems += foreign ? 1 : 0;
    return entry;
}

// The whole text is parsed and checked before the first key is set, which is what lets the caller
// fall back after false. Parsing against the document ties references in the text to its objects.
bool OutlineWriter::_writeAsRead(QPDFObjectHandle entry, const OutlineItem& item,
                                 const KeptEntry& kept, bool samePage) {
    QPDFObjectHandle keys;
    try {
        keys = QPDFObjectHandle::parse(&_document.qpdf(), *kept.asRead, "kept outline entry");
    } catch (const std::exception&) {
        return false;
    }
    if (!keys.isDictionary()) {
        return false;
    }
    const bool sameTitle = item.hasTitleAsRead();
    for (const auto& [key, value] : keys.getDictAsMap()) {
        // Links belong to writeEntries and _entry. An edited title, or a changed page or target,
        // makes the matching kept keys stale; they are skipped here and written new below.
        if (isLink(key) || (key == "/Title" && !sameTitle) ||
            (!samePage && (key == "/Dest" || key == "/A"))) {
            continue;
        }
        entry.replaceKey(key, value);
    }
    if (!sameTitle) {
        entry.replaceKey("/Title", QPDFObjectHandle::newString(PdfTextString::encode(item.title)));
    }
    if (!samePage) {
        entry.replaceKey("/Dest", _newDestination(item.page.value_or(1), item.target, !item.kept));
    }
    return true;
}

// Starts with the remaining kept keys and then lays title, target, colour and flags over them, so
// the separate fields win over a key of the same name.
void OutlineWriter::_writeKept(QPDFObjectHandle entry, const OutlineItem& item,
                               const KeptEntry* kept, bool samePage, bool sameDocument,
                               bool& foreign) {
    if (kept != nullptr && kept->keys) {
        QPDFObjectHandle keys = _value(*kept->keys, sameDocument, foreign);
        // Every value as parsed: a reference into another file may lead to nothing here, which
        // getKeys() would leave out without a word.
        const auto values =
            keys.isDictionary() ? keys.getDictAsMap() : std::map<std::string, QPDFObjectHandle>{};
        for (const auto& [key, value] : values) {
            // A changed page replaces the destination and the action beside it.
            if (isLink(key) || key == "/Title" || (!samePage && (key == "/Dest" || key == "/A"))) {
                continue;
            }
            // A reference is just an object number, which in this document would lead to an
            // unrelated object or to none. The key is dropped and the item reported as foreign.
            if (!sameDocument && PdfSyntax::hasReferences(value)) {
                foreign = true;
                continue;
            }
            entry.replaceKey(key, value);
        }
    }
    // An uninitialized handle means there is no kept title to use, so the item's text is encoded;
    // a null one means the entry had no /Title.
    QPDFObjectHandle title;
    if (item.hasTitleAsRead()) {
        title = _value(*kept->title, sameDocument, foreign);
    }
    if (!title.isInitialized()) {
        title = QPDFObjectHandle::newString(PdfTextString::encode(item.title));
    }
    if (!title.isNull()) { // a title kept as absent stays absent
        entry.replaceKey("/Title", title);
    }
    // samePage implies that kept isn't null, so the order of this test guards the dereference.
    if (!samePage || !_writeTarget(entry, *kept, sameDocument, foreign)) {
        // The kept keys may have brought an /A along, and an entry should not carry both an action
        // and a new /Dest.
        entry.removeKey("/A");
        entry.replaceKey("/Dest", _newDestination(item.page.value_or(1), item.target, !item.kept));
    }
    if (kept != nullptr) {
        if (kept->color) {
            if (QPDFObjectHandle color = _value(*kept->color, sameDocument, foreign);
                color.isInitialized() && !color.isNull()) {
                entry.replaceKey("/C", color);
            }
        }
        if (kept->flags) {
            entry.replaceKey("/F", QPDFObjectHandle::newInteger(*kept->flags));
        }
    }
}

// Both failures return an uninitialized handle, but only a reference into another document sets
// foreign; text that doesn't parse leaves it as it was.
QPDFObjectHandle OutlineWriter::_value(const std::string& syntax, bool sameDocument,
                                       bool& foreign) {
    try {
        QPDFObjectHandle value =
            QPDFObjectHandle::parse(&_document.qpdf(), syntax, "kept outline entry");
        // The keys of a dictionary are checked one by one by the caller.
        if (!sameDocument && !value.isDictionary() && PdfSyntax::hasReferences(value)) {
            foreign = true;
            return {};
        }
        return value;
    } catch (const std::exception&) {
        return {};
    }
}

// Expects kept.page to lie within the document, which samePage has established. The entry is
// changed only at the end, so after false the caller can still write a destination of its own.
bool OutlineWriter::_writeTarget(QPDFObjectHandle entry, const KeptEntry& kept, bool sameDocument,
                                 bool& foreign) {
    QPDFObjectHandle target;
    if (kept.view) {
        // Most entries of a book share a handful of views: each is parsed once.
        auto [cached, added] = _views.try_emplace(*kept.view);
        if (added) {
            try {
                cached->second = QPDFObjectHandle::parse(*kept.view, "kept view");
            } catch (const std::exception&) {
                // The failure is cached as null, so later items with the same view fail the array
                // test below without another parse.
                cached->second = QPDFObjectHandle::newNull();
            }
        }
        if (!cached->second.isArray()) {
            return false;
        }
        std::vector<QPDFObjectHandle> items = cached->second.getArrayAsVector();
        // The view is stored without its page, which lets pages share it: [/XYZ 0 700 0] becomes
        // [page /XYZ 0 700 0]. Inserting into a copy keeps the cached array as it was.
        items.insert(items.begin(), _document.page(kept.page - 1));
        target = QPDFObjectHandle::newArray(items);
    } else if (kept.named) {
        target = _value(*kept.named, sameDocument, foreign);
        if (!target.isInitialized() || (!target.isName() && !target.isString())) {
            return false;
        }
    } else if (kept.destination) {
        target = _value(*kept.destination, sameDocument, foreign);
        if (!target.isInitialized()) {
            return false;
        }
    }
    if (kept.action) {
        QPDFObjectHandle action = _value(*kept.action, sameDocument, foreign);
        if (!action.isInitialized() || !action.isDictionary() ||
            (!sameDocument && PdfSyntax::hasReferences(action))) {
            // A dictionary that arrives here was refused for its references, which _value leaves
            // to its caller to check.
            foreign = foreign || action.isDictionary();
            return false;
        }
        // The target goes into the action's /D instead of a /Dest beside it.
        if (target.isInitialized()) {
            action.replaceKey("/D", target);
        }
        entry.replaceKey("/A", action);
    } else if (target.isInitialized()) {
        entry.replaceKey("/Dest", target);
    }
    // Also reached with neither target nor action: an entry that led nowhere still leads nowhere.
    return true;
}

// The size of /Count isn't trusted as a number, only its sign: three entries, one of them open
// with two leaf children, give 5 by counting the children themselves. The depth limit ends the
// recursion on entries that contain themselves.
int OutlineWriter::countVisible(std::vector<QPDFObjectHandle> entries, int depth) {
    int count = int(entries.size());
    for (auto& entry : entries) {
        QPDFObjectHandle entryCount = entry.getKey("/Count");
        if (depth < kMaxOutlineDepth && entryCount.isInteger() && entryCount.getIntValue() > 0) {
            count += countVisible(_document.childEntries(entry), depth + 1);
        }
    }
    return count;
}

QPDFObjectHandle OutlineWriter::_newDestination(int requestedPage,
                                                const std::optional<OutlineTarget>& target,
                                                bool newItem) {
    // Clamping first makes the index valid for the page lookups below, whatever page was asked
    // for.
    const int index = PageNumber::clamp(requestedPage, _document.pageCount()) - 1;
    if (target && _onPage(index, *target)) {
        // A new item's fit width with no height opens the top of the page, not wherever the
        // reader happens to be.
        const bool fromTop =
            newItem &&
            (target->fit == OutlineTarget::Fit::fitH || target->fit == OutlineTarget::Fit::fitBH) &&
            !target->top;
        std::vector<QPDFObjectHandle> items{
            _document.page(index),
            QPDFObjectHandle::newName(std::string("/") + OutlineTarget::fitName(target->fit))};
        for (const OutlineTarget::Number which : OutlineTarget::numbersOf(target->fit)) {
            const std::optional<double> value = target->number(which);
            if (fromTop && which == OutlineTarget::Number::top) {
                items.push_back(_top(index));
            } else if (!value) {
                // A null keeps its place in the array, since the numbers are told apart by
                // position.
                items.push_back(QPDFObjectHandle::newNull());
            } else if (std::trunc(*value) == *value && std::abs(*value) < 1e9) {
                // Whole numbers are written without a fraction, and the bound of 1e9 keeps the
                // cast within range. Others get at most four decimals.
                items.push_back(QPDFObjectHandle::newInteger(static_cast<long long>(*value)));
            } else {
                items.push_back(QPDFObjectHandle::newReal(*value, 4, true));
            }
        }
        return QPDFObjectHandle::newArray(items);
    }
    // Reached without a target or with one that failed _onPage; only the latter is counted.
    _targetsOffPage += target ? 1 : 0;
    return QPDFObjectHandle::newArray({_document.page(index), QPDFObjectHandle::newName("/XYZ"),
                                       QPDFObjectHandle::newInteger(0), _top(index),
                                       QPDFObjectHandle::newInteger(0)});
}

// Replaces just the italic and bold bits, so other bits of a kept /F come through. Keys with
// nothing to say are removed, because the kept keys may already have set them.
void OutlineWriter::_writeStyle(QPDFObjectHandle entry, const OutlineItem& item) {
    const int keptFlags = item.kept && item.kept->flags ? *item.kept->flags : 0;
    const int flags =
        (keptFlags & ~(OutlineStyle::kItalicFlag | OutlineStyle::kBoldFlag)) | item.style.flags();
    if (flags != 0) {
        entry.replaceKey("/F", QPDFObjectHandle::newInteger(flags));
    } else {
        entry.removeKey("/F");
    }
    if (item.style.color) {
        const std::uint32_t color = *item.style.color;
        std::vector<QPDFObjectHandle> channels;
        for (const int shift : {16, 8, 0}) {
            // Each channel is scaled from 0..255 to 0..1: 0xFF8000 becomes [1 0.502 0].
            const double value = double((color >> shift) & 0xFF) / 255.0;
            channels.push_back(value == 0 || value == 1
                                   ? QPDFObjectHandle::newInteger(static_cast<long long>(value))
                                   : QPDFObjectHandle::newReal(value, 4, true));
        }
        entry.replaceKey("/C", QPDFObjectHandle::newArray(channels));
    } else {
        entry.removeKey("/C");
    }
}

bool OutlineWriter::_onPage(int index, const OutlineTarget& target) {
    QPDFPageObjectHelper page(_document.page(index));
    QPDFObjectHandle box = page.getCropBox();
    if (!box.isRectangle()) {
        box = page.getMediaBox();
    }
    if (!box.isRectangle()) {
        return true; // nothing to measure by: as given
    }
    const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    // A point of slack for numbers rounded on the way.
    constexpr double slack = 1;
    // A number that isn't given can't be off the page. With a top edge at 792, a target top of
    // 792.8 passes and 800 does not.
    const auto within = [&](const std::optional<double>& value, double low, double high) {
        return !value ||
               (*value >= std::min(low, high) - slack && *value <= std::max(low, high) + slack);
    };
    return within(target.left, r.llx, r.urx) && within(target.right, r.llx, r.urx) &&
           within(target.top, r.lly, r.ury) && within(target.bottom, r.lly, r.ury);
}

// Works out each page's top once and then answers from _tops. The index is 0-based and must be in
// range.
QPDFObjectHandle OutlineWriter::_top(int index) {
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

} // namespace quirewell
