#pragma once

#include "support/pdf_builder.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace quirewell::testing {

// A document set as a typesetter would: paragraphs of body text in 10 pt Times, and headings
// with space above them, in the size and weight given.
struct SetLine {
    std::string text; // a heading's text; empty for a paragraph
    double size = 10;
    bool bold = false;
    int lines = 0;      // of a paragraph
    double above = 16;  // extra space above a heading
    bool tight = false; // a heading's line that goes on from the one above, as a wrap does
};
using SetPage = std::vector<SetLine>;

inline SetLine heading(std::string text, double size, bool bold = false) {
    return {std::move(text), size, bold, 0};
}
inline SetLine paragraph(int lines) {
    return {{}, 10, false, lines};
}

// Each page's lines; `top` lines (a running head, say) are added to every page as given.
QByteArray typesetPdf(const std::vector<SetPage>& pages,
                      const std::vector<PdfBuilder::Placed>& everyPage = {});

// Where a heading's line stands on its page when typeset: its baseline, in points from
// the page's top, as `typesetPdf` places it.
double typesetBaseline(const std::vector<SetPage>& pages, int page, int index);

} // namespace quirewell::testing
