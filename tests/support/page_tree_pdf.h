#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

namespace quirewell::testing {

// PDFs whose page trees have a given shape, with a bookmark on every page, to check that pages
// are found where qpdf finds them. A shape is written as the root's kids, "p" a page and
// "(...)" a node holding what is inside: "p (p) p" is a page, a node of one page, a page.
// The n-th page (1-based) carries the bookmark "Page n", pointing at it by turns with an
// explicit destination, a name in the catalog's /Dests and a string in the /Names tree (in
// leaves of four names under /Limits); the last page carries one of each kind.
class PageTreePdf {
public:
    static QByteArray build(std::string_view shape, bool objectStreams);
    // A shape of about `pages` pages with nodes of one page, empty nodes, deep chains and wide
    // nodes, the same for the same seed.
    static std::string randomShape(std::uint32_t seed, int pages);
};

} // namespace quirewell::testing
