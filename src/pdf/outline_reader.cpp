#include "pdf/outline_reader.h"

#include "model/readable_text.h"
#include "pdf/outline_writer.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_syntax.h"
#include "pdf/pdf_text_string.h"

#include <cmath>
#include <limits>
#include <map>

namespace quirewell {

namespace {

// Whether the title's bytes are what writing the text it reads as would give, and the save's
// trimming would leave it as it is: the title then needs no keeping.
bool isPlainTitle(QPDFObjectHandle title, const QString& shown) {
    if (!title.isString()) {
        return false;
    }
    const std::string bytes = title.getStringValue();
    if (bytes.empty() || bytes.front() == ' ' || bytes.back() == ' ') {
        return false;
    }
    // Most titles are printable ASCII, which reads and writes as itself.
    bool ascii = true;
    for (const char c : bytes) {
        ascii = ascii && c >= 0x20 && c <= 0x7E;
    }
    if (ascii) {
        return true;
    }
    return OutlineItem::trimTitle(shown) == shown && !shown.isEmpty() &&
           PdfTextString::encode(shown) == bytes;
}

// The part of an explicit destination after its page, written out element by element: the
// view is nearly always direct numbers and names, and this runs for every bookmark of a
// document while it opens. Without spaces inside the brackets, the usual view fits in a string
// that needs no memory of its own. None when an element that is a reference cannot be resolved;
// `copied` is set when one was.
std::optional<std::string> viewOf(QPDFObjectHandle array, bool& copied) {
    std::string view = "[";
    const int size = array.getArrayNItems();
    for (int i = 1; i < size; ++i) {
        QPDFObjectHandle item = array.getArrayItem(i);
        if (item.isIndirect() || item.isArray() || item.isDictionary()) {
            std::vector<QPDFObjectHandle> rest = array.getArrayAsVector();
            rest.erase(rest.begin());
            bool references = false;
            std::string syntax =
                PdfSyntax::of(QPDFObjectHandle::newArray(rest), references, copied);
            return references ? std::nullopt : std::optional<std::string>(std::move(syntax));
        }
        if (i > 1) {
            view += ' ';
        }
        view += item.unparse();
    }
    view += ']';
    return PdfSyntax::ascii(std::move(view));
}

// What the destination array shows of its page: its fit and numbers. Numbers that are not
// numbers are left to the reader, as readers do.
std::optional<OutlineTarget> targetOf(QPDFObjectHandle array) {
    if (!array.isArray() || array.getArrayNItems() < 2) {
        return std::nullopt;
    }
    QPDFObjectHandle fit = array.getArrayItem(1);
    const std::optional<OutlineTarget::Fit> kind =
        fit.isName() ? OutlineTarget::fitNamed(std::string_view(fit.getName()).substr(1))
                     : std::nullopt;
    if (!kind) {
        return std::nullopt;
    }
    OutlineTarget target;
    target.fit = *kind;
    const std::vector<OutlineTarget::Number>& numbers = OutlineTarget::numbersOf(*kind);
    for (std::size_t i = 0; i < numbers.size() && int(i) + 2 < array.getArrayNItems(); ++i) {
        QPDFObjectHandle value = array.getArrayItem(int(i) + 2);
        if (value.isNumber() && std::isfinite(value.getNumericValue())) {
            target.number(numbers[i]) = value.getNumericValue();
        }
    }
    return target;
}

} // namespace

OutlineReader::OutlineReader(PdfDocument& document, bool lookUpNames)
    : _document(document), _lookUpNames(lookUpNames) {
}

OutlineList OutlineReader::read() {
    const int cutBefore = _document.chainsCut();
    OutlineList items = _entries(_document.outlineRoot(), 1);
    _chainsCut = _document.chainsCut() - cutBefore;
    OutlineItem::numberOrigins(items);
    return items;
}

OutlineList OutlineReader::readTopLevel() {
    _topEntries.clear();
    OutlineList items;
    const int cutBefore = _document.chainsCut();
    // Each entry is read again whole, and counted then.
    const int leadingNowhere = _leadingNowhere;
    const int damagedActions = _damagedActions;
    for (auto& [entry, id] : _document.childEntriesToRead(_document.outlineRoot())) {
        items.push_back(_item(entry, id, 1, false));
        _topEntries.push_back({std::move(entry), id});
    }
    _leadingNowhere = leadingNowhere;
    _damagedActions = damagedActions;
    _chainsCut += _document.chainsCut() - cutBefore;
    return items;
}

OutlineItemPtr OutlineReader::readWhole(std::size_t index) {
    const int cutBefore = _document.chainsCut();
    const TopEntry& top = _topEntries.at(index);
    OutlineItemPtr item = _item(top.entry, top.id, 1, true);
    _chainsCut += _document.chainsCut() - cutBefore;
    return item;
}

bool OutlineReader::readAsWhole() const {
    return _document.qpdf().numWarnings() == 0 && _chainsCut == 0 && !_tooDeep &&
           !_document.outlineDamaged() && _document.unsearchedNames() == 0;
}

OutlineList OutlineReader::_entries(QPDFObjectHandle node, int depth) {
    OutlineList items;
    if (depth > kMaxOutlineDepth) {
        _tooDeep = _tooDeep || node.getKey("/First").isDictionary();
        return items;
    }
    for (auto& [entry, id] : _document.childEntriesToRead(node)) {
        items.push_back(_item(entry, id, depth, true));
    }
    return items;
}

OutlineItemPtr OutlineReader::_item(QPDFObjectHandle entry, std::optional<QPDFObjGen> id, int depth,
                                    bool withChildren) {
    QPDFObjectHandle title = entry.getKey("/Title");
    QString shown = title.isString() ? PdfTextString::decode(title.getStringValue()) : QString();
    QPDFObjectHandle destination;
    const std::optional<int> page = _pageOf(entry, destination);
    OutlineItemPtr item = OutlineItem::create(
        shown, page.value_or(1), withChildren ? _entries(entry, depth + 1) : OutlineList());
    item->kept = _kept(entry, id, title, shown, page, destination, !item->children.empty());
    item->takeKeptLook();
    return item;
}

std::optional<int> OutlineReader::_pageOf(QPDFObjectHandle entry, QPDFObjectHandle& destination) {
    // A key whose value is a reference to nothing reads as null, as an absent one does; the
    // reference tells them apart.
    QPDFObjectHandle dest = entry.getKey("/Dest");
    if (!dest.isNull() || dest.isIndirect()) {
        return _pageOfDestination(dest, destination);
    }
    QPDFObjectHandle action = entry.getKey("/A");
    if (action.isNull() && !action.isIndirect()) {
        return std::nullopt; // no target: a heading
    }
    if (!action.isDictionary() || !action.getKey("/S").isName()) {
        ++_damagedActions;
        return std::nullopt;
    }
    if (!action.getKey("/S").isNameAndEquals("/GoTo")) {
        return std::nullopt; // a link, a script: no page of this document
    }
    return _pageOfDestination(action.getKey("/D"), destination);
}

std::optional<int> OutlineReader::_pageOfDestination(QPDFObjectHandle destination,
                                                     QPDFObjectHandle& array) {
    const bool named = destination.isName() || destination.isString();
    const int unsearched = _document.unsearchedNames();
    const std::optional<int> page = _document.pageOfDestination(destination, _lookUpNames, &array);
    // A name that could not be looked up is counted by the document.
    if (!page && (_lookUpNames || !named) && _document.unsearchedNames() == unsearched) {
        ++_leadingNowhere;
    }
    return page;
}

KeptEntry OutlineReader::_kept(QPDFObjectHandle entry, std::optional<QPDFObjGen> id,
                               QPDFObjectHandle title, const QString& shown,
                               std::optional<int> page, QPDFObjectHandle resolved,
                               bool hasChildren) {
    KeptEntry kept;
    kept.page = page.value_or(1);
    if (page) {
        kept.target = targetOf(resolved);
    }
    if (id) {
        kept.object = id->unparse(' ') + " R";
    }
    // The fields hold values that another document can take: references are resolved where
    // they can be. Where one was, the entry is also kept as it was read, for the document it
    // came from, where its references still lead to the same objects.
    bool references = false;
    bool copied = false;
    const auto syntax = [&](QPDFObjectHandle value) {
        return PdfSyntax::of(value, references, copied);
    };
    // An indirect title is a reference: kept, so that it can be written back as one.
    if (title.isIndirect() || !isPlainTitle(title, shown)) {
        kept.title = title.isNull() && !title.isIndirect() ? std::string("null") : syntax(title);
        kept.titleAsRead = shown;
    }
    // A destination array is kept as its view when its page is a page of the document, put
    // back on writing; anything else as it is.
    const auto target = [&](QPDFObjectHandle destination) {
        if (destination.isName() || destination.isString()) {
            kept.named = syntax(destination);
            return;
        }
        if (destination.isArray() && page && destination.getArrayNItems() > 0 &&
            destination.getArrayItem(0).isIndirect()) {
            kept.view = viewOf(destination, copied);
            copied = copied || (kept.view && destination.isIndirect());
        }
        if (!kept.view) {
            kept.destination = syntax(destination);
        }
    };
    const bool hasDest = !entry.getKey("/Dest").isNull();
    QPDFObjectHandle count = entry.getKey("/Count");
    kept.closed = hasChildren && count.isInteger() && count.getIntValue() < 0;
    // The links go before the keys are listed: listing looks at every value, and a link to an
    // entry packed in an object stream would have qpdf read the whole stream.
    QPDFObjectHandle unlinked = entry.shallowCopy();
    for (const char* link : OutlineWriter::links) {
        unlinked.removeKey(link);
    }
    std::map<std::string, std::string> others;
    for (const std::string& key : unlinked.getKeys()) {
        if (key == "/Title") {
            continue;
        }
        QPDFObjectHandle value = unlinked.getKey(key);
        if (key == "/Dest") {
            target(value);
        } else if (key == "/A" && !hasDest && value.isDictionary()) {
            // A GoTo's /D is held as a destination, so a changed page can replace it.
            QPDFObjectHandle action = value.shallowCopy();
            copied = copied || value.isIndirect();
            if (action.getKey("/S").isNameAndEquals("/GoTo") && action.hasKey("/D")) {
                target(action.getKey("/D"));
                action.removeKey("/D");
            }
            kept.action = syntax(action);
        } else if (key == "/C") {
            kept.color = syntax(value);
        } else if (key == "/F" && value.isInteger() &&
                   value.getIntValue() >= std::numeric_limits<int>::min() &&
                   value.getIntValue() <= std::numeric_limits<int>::max()) {
            kept.flags = int(value.getIntValue());
            copied = copied || value.isIndirect();
        } else if (key == "/SE" && value.isIndirect()) {
            // A structure element is an object of the document; a copy would be no element.
            references = true;
            others[key] = PdfSyntax::withReferences(value);
        } else {
            others[key] = syntax(value);
        }
    }
    if (!others.empty()) {
        std::string keys = "<<";
        for (const auto& [key, value] : others) {
            keys += " " + PdfSyntax::ascii(QPDFObjectHandle::newName(key).unparse()) + " " + value;
        }
        kept.keys = keys + " >>";
    }
    if (copied) {
        kept.asRead = PdfSyntax::withReferences(unlinked);
    }
    if (references || copied) {
        kept.document = _document.fingerprint();
    }
    return kept;
}

std::vector<std::string> OutlineReader::warnings() const {
    std::vector<std::string> warnings;
    if (_document.outlineDamaged()) {
        warnings.emplace_back("Some bookmarks of this PDF are damaged and could not be read");
    }
    if (_tooDeep) {
        warnings.push_back("Some bookmarks of this PDF are nested deeper than " +
                           std::to_string(kMaxOutlineDepth) + " levels and could not be read");
    }
    if (const int cut = _chainsCut; cut > 0) {
        warnings.push_back(ReadableText::counted(
            cut, "1 list of bookmarks links back to a bookmark already read, and ends there",
            "%1 lists of bookmarks link back to bookmarks already read, and end there"));
    }
    if (_leadingNowhere > 0) {
        warnings.push_back(ReadableText::counted(
            _leadingNowhere,
            "1 bookmark leads to no page and shows page 1; saved, it stays as it was until "
            "given a page",
            "%1 bookmarks lead to no page and show page 1; saved, they stay as they were until "
            "given a page"));
    }
    if (_damagedActions > 0) {
        warnings.push_back(ReadableText::counted(
            _damagedActions,
            "1 bookmark has a damaged action and shows page 1; saved, it stays as it was until "
            "given a page",
            "%1 bookmarks have a damaged action and show page 1; saved, they stay as they were "
            "until given a page"));
    }
    if (const int names = _document.unsearchedNames(); names > 0) {
        warnings.push_back(ReadableText::counted(
            names,
            "The named destinations of this PDF are damaged: 1 bookmark could not be looked up "
            "and shows page 1",
            "The named destinations of this PDF are damaged: %1 bookmarks could not be looked "
            "up and show page 1"));
    }
    if (_document.unreadablePages() > 0) {
        warnings.emplace_back("Some pages of this PDF are damaged and could not be read, so it "
                              "cannot be saved");
    }
    if (const int problems = _document.repairedProblems(); problems > 0) {
        warnings.push_back(
            ReadableText::counted(problems, "The PDF was damaged and has been repaired (1 problem)",
                                  "The PDF was damaged and has been repaired (%1 problems)"));
    }
    return warnings;
}

} // namespace quirewell
