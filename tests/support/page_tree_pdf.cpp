/*
 * Builds PDFs with a page tree of a chosen shape and bookmarks that reach the pages in three ways.
 * The shape is read recursively into linked page nodes, and the pages are collected in reading
 * order; that order then drives the bookmarks, the destination names and the leaves of the name
 * tree. The nodes are linked by hand, so that the tree in the file has the nesting the shape asks
 * for. Random shapes come from a separate generator, whose text can be passed straight to the
 * builder.
 */
#include "page_tree_pdf.h"

#include "pdf_builder.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quirewell::testing {

namespace {

// Reads a shape by recursive descent. All levels share the position _at, so an inner call leaves
// it where the outer one has to go on. The shape is only viewed and must outlive the reader.
class ShapeReader {
public:
    ShapeReader(QPDF& pdf, std::string_view shape) : _pdf(pdf), _shape(shape) {}

    // Adds the kids written from the current place to the node; returns its page count.
    int kids(QPDFObjectHandle node) {
        QPDFObjectHandle list = QPDFObjectHandle::newArray();
        int count = 0;
        for (; _at < _shape.size() && _shape[_at] != ')'; ++_at) {
            const char c = _shape[_at];
            if (c == ' ') {
                continue;
            }
            if (c == 'p') {
                QPDFObjectHandle page = _pdf.makeIndirectObject(
                    QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
                page.replaceKey("/Parent", node);
                list.appendItem(page);
                pages.push_back(page);
                ++count;
            } else if (c == '(') {
                QPDFObjectHandle inner =
                    _pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages >>"));
                inner.replaceKey("/Parent", node);
                // Steps past the opening bracket. The inner call stops on its closing bracket
                // without consuming it, and the loop's own increment then steps over that.
                ++_at;
                count += kids(inner);
                // Being at the end here means the inner call ran out of text before it found its
                // closing bracket.
                if (_at >= _shape.size()) {
                    throw std::invalid_argument("a node of the page tree shape is not closed");
                }
                list.appendItem(inner);
            } else {
                throw std::invalid_argument("a page tree shape holds p, (, ) and spaces only");
            }
        }
        node.replaceKey("/Kids", list);
        // /Count is the number of pages in the whole subtree, not of kids: "(p p) p" gives the
        // root two kids and a count of 3. An empty node gets an empty /Kids and a count of 0.
        node.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
        return count;
    }

    // Depth-first reading puts the pages in document order, so the index here is the zero-based
    // page number.
    std::vector<QPDFObjectHandle> pages;

private:
    QPDF& _pdf;
    std::string_view _shape;
    std::size_t _at = 0;
};

// The zero padding makes the order of the names as strings match the page order, up to 99999
// pages: index 0 gives "page00001".
std::string nameOf(std::size_t page) {
    char name[16];
    std::snprintf(name, sizeof name, "page%05zu", page + 1);
    return name;
}

} // namespace

QByteArray PageTreePdf::build(std::string_view shape, bool objectStreams) {
    QPDF pdf;
    pdf.emptyPDF();
    // The empty document already has a page tree root; reading the shape replaces its /Kids and
    // /Count.
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    ShapeReader reader(pdf, shape);
    reader.kids(root);
    const std::vector<QPDFObjectHandle>& pages = reader.pages;

    QPDFObjectHandle dests = QPDFObjectHandle::newDictionary();
    std::vector<std::pair<std::string, QPDFObjectHandle>> named;
    QPDFObjectHandle outline =
        pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    QPDFObjectHandle previous;
    int entries = 0;
    // Appends one top-level entry for a page: kind 0 holds its destination, 1 names it through the
    // catalog's /Dests, 2 through the name tree. The kind is added to the name, so page 3 has
    // "page000032" in the tree.
    const auto bookmark = [&](std::size_t page, int kind) {
        const QPDFObjectHandle target =
            QPDFObjectHandle::newArray({pages[page], QPDFObjectHandle::newName("/Fit")});
        QPDFObjectHandle entry = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        entry.replaceKey("/Title", QPDFObjectHandle::newString("Page " + std::to_string(page + 1)));
        entry.replaceKey("/Parent", outline);
        const std::string name = nameOf(page) + std::to_string(kind);
        if (kind == 0) {
            entry.replaceKey("/Dest", target);
        } else if (kind == 1) {
            dests.replaceKey("/" + name, target);
            entry.replaceKey("/Dest", QPDFObjectHandle::newName("/" + name));
        } else {
            named.emplace_back(name, target);
            entry.replaceKey("/Dest", QPDFObjectHandle::newString(name));
        }
        // The first entry has no predecessor and becomes /First; later ones are linked both ways
        // to the one before.
        if (previous.isInitialized()) {
            previous.replaceKey("/Next", entry);
            entry.replaceKey("/Prev", previous);
        } else {
            outline.replaceKey("/First", entry);
        }
        outline.replaceKey("/Last", entry);
        previous = entry;
        ++entries;
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        bookmark(i, int(i % 3));
    }
    // These come on top of the last page's entry from the loop, so five pages make eight entries.
    // Without pages the outline is never attached to the catalog.
    if (!pages.empty()) {
        for (int kind = 0; kind < 3; ++kind) {
            bookmark(pages.size() - 1, kind);
        }
        outline.replaceKey("/Count", QPDFObjectHandle::newInteger(entries));
        pdf.getRoot().replaceKey("/Outlines", outline);
    }
    pdf.getRoot().replaceKey("/Dests", dests);
    // Names are written in increasing order, so the leaves follow each other.
    QPDFObjectHandle leaves = QPDFObjectHandle::newArray();
    // Each leaf takes the next four names, and the last one what is left: 18 pages give seven
    // names, so a leaf of four and one of three.
    for (std::size_t first = 0; first < named.size(); first += 4) {
        QPDFObjectHandle names = QPDFObjectHandle::newArray();
        const std::size_t end = std::min(named.size(), first + 4);
        for (std::size_t i = first; i < end; ++i) {
            names.appendItem(QPDFObjectHandle::newString(named[i].first));
            names.appendItem(named[i].second);
        }
        QPDFObjectHandle leaf = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        leaf.replaceKey("/Names", names);
        // /Limits holds the first and last name of the leaf, which lets a reader skip leaves that
        // cannot hold the name it wants.
        leaf.replaceKey("/Limits", QPDFObjectHandle::newArray(
                                       {QPDFObjectHandle::newString(named[first].first),
                                        QPDFObjectHandle::newString(named[end - 1].first)}));
        leaves.appendItem(leaf);
    }
    QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
    tree.replaceKey("/Kids", leaves);
    QPDFObjectHandle nameTrees = QPDFObjectHandle::newDictionary();
    nameTrees.replaceKey("/Dests", pdf.makeIndirectObject(tree));
    pdf.getRoot().replaceKey("/Names", nameTrees);

    QPDFWriter writer(pdf);
    // The file ID is derived from the content, so equal input gives equal bytes.
    writer.setDeterministicID(true);
    writer.setObjectStreamMode(objectStreams ? qpdf_o_generate : qpdf_o_disable);
    return writtenBytes(writer);
}

std::string PageTreePdf::randomShape(std::uint32_t seed, int pages) {
    std::mt19937 random(seed);
    // The remainder is taken directly because the standard fixes the output of mt19937 but not
    // that of its distributions. A shape thus depends on the seed alone, not on the library.
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    int left = pages;
    std::string shape;
    // Kids of one node until the pages run out or the node is full.
    const auto node = [&](auto& self, int depth) -> void {
        // One node in ten is wide, with room for 20 to 59 kids; the others have room for 1 to 6.
        const int width = chance(10) ? 20 + int(random() % 40) : 1 + int(random() % 6);
        for (int i = 0; i < width && left > 0; ++i) {
            if (!shape.empty() && shape.back() != '(') {
                shape += ' ';
            }
            if (chance(8)) {
                shape += "()";
            } else if (chance(12)) {
                shape += "(p)";
                // Every "p" written lowers the number left, and nothing is written once it is 0,
                // so the shape holds exactly the pages asked for.
                --left;
            } else if (depth < 12 && chance(chance(5) ? 90 : 30)) {
                // Nesting stops at depth 12. Now and then the chance to go deeper is 90 percent
                // instead of 30, which is how long chains arise.
                shape += '(';
                self(self, depth + 1);
                shape += ')';
            } else {
                shape += 'p';
                --left;
            }
        }
    };
    // At depth 0 no brackets are written, so each further round adds more kids to the root until
    // the pages are used up.
    while (left > 0) {
        node(node, 0);
    }
    return shape;
}

} // namespace quirewell::testing
