#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quirewell {

class ObjectReader;

// An object's number and generation as one key, for hashed sets and maps.
inline std::uint64_t objectKey(QPDFObjGen id) {
    return (std::uint64_t(std::uint32_t(id.getObj())) << 32) | std::uint32_t(id.getGen());
}

// The position of every page in the document, as qpdf listed them, or read from the page
// tree's /Kids and /Count. qpdf lists pages by resolving each one, which parses every object stream
// that holds a page or a node of the tree, with all the other objects packed there. This reads only
// the tree's nodes and pages, each parsed alone out of its object stream, so a big manual packed in
// object streams is indexed at a fraction of the cost. It changes nothing in the document.
class PageTreeIndex {
public:
    // None when the tree is not what the PDF standard makes it: a node without /Kids, a /Count
    // that differs from the pages below, a kid that is not a reference or cannot be read, a
    // page listed twice or without /Type /Page, a loop. The caller then has qpdf walk the pages,
    // which repairs what it can and reports what it cannot.
    // The tree's objects are read through the reader, which the caller may go on using.
    static std::optional<PageTreeIndex> read(QPDF& pdf, ObjectReader& reader);
    // The pages qpdf listed, in its order.
    static PageTreeIndex of(const std::vector<QPDFObjectHandle>& pages);
    // No pages.
    PageTreeIndex() = default;

    int pageCount() const { return int(_pages.size()); }
    QPDFObjGen pageAt(int index) const { return _pages[std::size_t(index)]; }
    // The 0-based position of the page object; none for an object that is not a page.
    std::optional<int> indexOf(QPDFObjGen page) const;

private:
    std::vector<QPDFObjGen> _pages;
    std::unordered_map<std::uint64_t, int> _index;

    friend class PageTreeWalk;
};

} // namespace quirewell
