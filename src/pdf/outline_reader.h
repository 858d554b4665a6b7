#pragma once

#include "model/outline_item.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <string>
#include <vector>

namespace quirewell {

class PdfDocument;

// Reads the outline of one document into items, with what each entry said beyond title and
// page (KeptEntry), and counts what it had to make of damage on the way.
class OutlineReader {
public:
    // Named destinations are looked up unless `lookUpNames` is false: a document about to be
    // written needs no pages for them, and qpdf's search may repair its name tree.
    explicit OutlineReader(PdfDocument& document, bool lookUpNames = true);

    // The items of the whole outline; empty when there is none.
    OutlineList read();

    // The outline in parts, for a window that shows it as it comes: first the top level, each
    // item without what is below it, then each top-level item whole, in turn. Only while
    // `readAsWhole()` holds are the parts what read() gives; once it does not (qpdf repaired
    // something, a list linked back to an entry read before, an entry too deep), the order of
    // reading may have changed what was read, and the outline must be read anew, whole.
    OutlineList readTopLevel();
    std::size_t topLevelCount() const { return _topEntries.size(); }
    // Top-level item `index` whole, with everything below it; origins are the caller's.
    OutlineItemPtr readWhole(std::size_t index);
    bool readAsWhole() const;

    // Entries below the depth limit were left unread.
    bool tooDeep() const { return _tooDeep; }
    // What the user must know about the document and its outline as read: one sentence a
    // kind of damage, with how many times it was met.
    std::vector<std::string> warnings() const;

private:
    OutlineList _entries(QPDFObjectHandle node, int depth);
    // One entry, and what is below it unless `withChildren` is false.
    OutlineItemPtr _item(QPDFObjectHandle entry, std::optional<QPDFObjGen> id, int depth,
                         bool withChildren);
    // Sets `destination` to the destination array the entry leads to, names looked up.
    std::optional<int> _pageOf(QPDFObjectHandle entry, QPDFObjectHandle& destination);
    std::optional<int> _pageOfDestination(QPDFObjectHandle destination, QPDFObjectHandle& array);
    KeptEntry _kept(QPDFObjectHandle entry, std::optional<QPDFObjGen> id, QPDFObjectHandle title,
                    const QString& shown, std::optional<int> page, QPDFObjectHandle resolved,
                    bool hasChildren);

    PdfDocument& _document;
    bool _lookUpNames;
    struct TopEntry {
        QPDFObjectHandle entry;
        std::optional<QPDFObjGen> id;
    };
    std::vector<TopEntry> _topEntries; // read by readTopLevel
    bool _tooDeep = false;
    int _chainsCut = 0;      // lists that link back, met by read(), not by later walks
    int _leadingNowhere = 0; // destinations that resolve to no page
    int _damagedActions = 0; // an /A that is no action
};

} // namespace quirewell
