/*
 * Sets headings and filler paragraphs on pages at computed heights. Both public functions take
 * their positions from baselines(), so the place a test asks for is the place where the line was
 * put. That list has one entry for a heading and `lines` + 1 for a paragraph, and both callers
 * must step through it in that way.
 */
#include "support/headings_pdf.h"

namespace quirewell::testing {

namespace {

const char* const kWords[] = {"the",   "survey", "measured", "each",  "site",  "twice", "and",
                              "found", "that",   "samples",  "taken", "early", "were",  "drier"};

std::string bodyLine(int seed) {
    std::string line;
    for (int w = 0; w < 11; ++w) {
        if (w > 0) {
            line += ' ';
        }
        // With 14 words, seed * 7 moves the start by half the list, so lines alternate between two
        // texts: even seeds start at "the", odd ones at "found".
        line += kWords[(seed * 7 + w * 3) % std::size(kWords)];
    }
    return line + ".";
}

// The baselines of a page's lines, in points from its top.
std::vector<double> baselines(const SetPage& page) {
    std::vector<double> at;
    double y = 90;
    bool first = true;
    for (const SetLine& line : page) {
        if (line.text.empty()) {
            for (int i = 0; i < line.lines; ++i) {
                y += 12;
                at.push_back(y);
            }
            at.push_back(-1); // the paragraph's own entry, after its lines
        } else {
            // The page's first line gets no extra space. A 20 pt heading stands at 90 + 24 = 114,
            // a paragraph of two lines at 126 and 138, and a 10 pt heading after it at 138 + 16 +
            // 12 = 166.
            y += (first || line.tight ? 0 : line.above) + line.size * 1.2;
            at.push_back(y);
        }
        first = false;
    }
    return at;
}

} // namespace

QByteArray typesetPdf(const std::vector<SetPage>& pages,
                      const std::vector<PdfBuilder::Placed>& everyPage) {
    PdfBuilder pdf;
    int seed = 0;
    for (const SetPage& page : pages) {
        std::vector<PdfBuilder::Placed> placed = everyPage;
        const std::vector<double> at = baselines(page);
        std::size_t k = 0;
        for (const SetLine& line : page) {
            if (line.text.empty()) {
                for (int i = 0; i < line.lines; ++i) {
                    placed.push_back({72, at[k++], bodyLine(seed++), 10, false, false, true});
                }
                // Steps over the paragraph's closing -1.
                ++k;
            } else {
                placed.push_back({72, at[k++], line.text, line.size, line.bold, false, true});
            }
        }
        pdf.addPlacedTextPage(placed);
    }
    return pdf.build();
}

double typesetBaseline(const std::vector<SetPage>& pages, int page, int index) {
    const SetPage& lines = pages[std::size_t(page)];
    const std::vector<double> at = baselines(lines);
    std::size_t k = 0;
    for (int i = 0; i < index; ++i) {
        // For the third item of a page with a heading and a two-line paragraph before it, k is 1 +
        // 3 = 4.
        k += lines[std::size_t(i)].text.empty() ? std::size_t(lines[std::size_t(i)].lines) + 1 : 1;
    }
    return at[k];
}

} // namespace quirewell::testing
