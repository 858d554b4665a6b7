#pragma once

#include "model/outline_item.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quirewell {

class PdfDocument;

// Writes items as outline entries of one document. An item read from a PDF is written with
// what its entry said (KeptEntry): every key but the links, the title's own bytes while the
// title is as read, its destination or action while it keeps its page and target, its /F and
// /C while it keeps its style. Anything else is written anew: the title, the target on the
// item's page ([page /XYZ 0 top 0] for the top of the page), the style, open or closed.
class OutlineWriter {
public:
    explicit OutlineWriter(PdfDocument& document);

    struct Written {
        QPDFObjectHandle first;
        QPDFObjectHandle last;
        int count = 0; // entries visible while the parent is open
    };

    // Appends one entry per item under parent, after `previous` when there is one.
    Written writeEntries(QPDFObjectHandle parent, const OutlineList& items,
                         QPDFObjectHandle previous);

    // Lets items read from the outline under root be written into their own objects again.
    // For an outline being replaced: the entries that are not written again are left behind.
    void reuseEntriesOf(QPDFObjectHandle root);

    // Visible entries of an existing outline: an entry with a positive /Count is open.
    int countVisible(std::vector<QPDFObjectHandle> entries, int depth);

    // Items whose kept values name objects of another document: those values were left out.
    int foreignItems() const { return _foreignItems; }
    // Items read from another document whose values referred to objects of that document:
    // copies of those objects were written.
    int copiedItems() const { return _copiedItems; }
    // Items whose target lies outside their page (a page changed to a smaller one): written to
    // open the top of the page.
    int targetsOffPage() const { return _targetsOffPage; }

    // The keys the writer makes for every entry it writes, which no kept value gives:
    // /Parent, /Prev, /Next, /First, /Last, /Count.
    static bool isLink(const std::string& key);
    // Those keys: /Parent, /Prev, /Next, /First, /Last and /Count.
    static constexpr std::array<const char*, 6> links{"/Parent", "/Prev", "/Next",
                                                      "/First",  "/Last", "/Count"};

private:
    QPDFObjectHandle _entry(QPDFObjectHandle parent, const OutlineItem& item, bool& closed);
    // The entry's own object when it may be written again, else a new one.
    QPDFObjectHandle _newEntry(const KeptEntry* kept, bool sameDocument);
    // The entry as it was read, into the document it was read from; false when the kept text
    // does not parse, and nothing is written then.
    bool _writeAsRead(QPDFObjectHandle entry, const OutlineItem& item, const KeptEntry& kept,
                      bool samePage);
    // The entry from the kept fields, which any document can take.
    void _writeKept(QPDFObjectHandle entry, const OutlineItem& item, const KeptEntry* kept,
                    bool samePage, bool sameDocument, bool& foreign);
    // Parses a kept value; null when it does not parse, or names objects of another document.
    QPDFObjectHandle _value(const std::string& syntax, bool sameDocument, bool& foreign);
    // The kept destination or action; false when there is none that can be written.
    bool _writeTarget(QPDFObjectHandle entry, const KeptEntry& kept, bool sameDocument,
                      bool& foreign);
    // The target on the page, clamped to the document; the top of the page without a target,
    // or when the target's place is not on the page.
    QPDFObjectHandle _newDestination(int requestedPage, const std::optional<OutlineTarget>& target,
                                     bool newItem);
    // /F and /C as the item's style has them; other bits of a kept /F stay.
    void _writeStyle(QPDFObjectHandle entry, const OutlineItem& item);
    // The upper y of the page's crop box (media box without one), both possibly inherited.
    QPDFObjectHandle _top(int index);
    // Whether the target's numbers lie on the page's crop box (media box without one).
    bool _onPage(int index, const OutlineTarget& target);

    PdfDocument& _document;
    std::vector<QPDFObjectHandle> _tops;
    std::unordered_map<std::string, QPDFObjectHandle> _views;
    std::unordered_set<std::uint64_t> _reusable; // entries of the outline being replaced
    int _foreignItems = 0;
    int _copiedItems = 0;
    int _targetsOffPage = 0;
};

} // namespace quirewell
