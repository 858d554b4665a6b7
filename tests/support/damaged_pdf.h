#pragma once

#include <QByteArray>

#include <string_view>

namespace quirewell::testing {

// PDFs with the damage found in real and hostile files, each made from a PdfBuilder document by
// changing a few bytes in place, so that the only damage is the one named (offsets stay right).
class DamagedPdf {
public:
    // Outline "A @1" on three pages; the second page's /MediaBox holds an integer too large for 64
    // bits, so qpdf cannot read the page object and turns it into null.
    static QByteArray unreadablePage();
    // Outline "A @1", "B @2" on three pages; the outline root's /Count is too large, so the
    // root cannot be read at all.
    static QByteArray unreadableOutlineRoot();
    // Outline "A @1", "B @2", "C @3" on three pages; B's /Dest starts with a number too large,
    // so B cannot be read and the /Next chain breaks there.
    static QByteArray unreadableEntry();
    // A document of three pages without an outline whose /Outlines points at something else.
    enum class Stranger { pageTree, catalog, page, otherType };
    static QByteArray outlinesAt(Stranger stranger);
    // Outline "A @1" on three pages, with the trailer's /ID replaced by the given PDF syntax.
    static QByteArray withTrailerId(std::string_view id);
    // A chain of `levels` nested entries, each on page 1 and titled by its level ("1", "2", ...).
    static QByteArray nested(int levels);
    // Two pages whose page tree lists itself among its own /Kids.
    static QByteArray pageTreeLoop();

    // The bytes with the first occurrence of `from` replaced; throws when there is none.
    static QByteArray patched(const QByteArray& pdf, std::string_view from, std::string_view to);
};

} // namespace quirewell::testing
