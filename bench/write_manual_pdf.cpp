// write_manual_pdf [--headings] OUT.pdf: the 2,500-page manual of pdf_bench, for tools outside
// the program; with --headings, its titles set on its pages as headings_bench has them.
// write_manual_pdf --outline N OUT.pdf: the big outlines of pdf_bench instead, N bookmarks (in
// chapters of 100) over 2,000 pages, packed.
#include "support/book_pdf.h"
#include "support/manual_pdf.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    const bool outline = argc == 4 && first == "--outline";
    const bool headings = argc == 3 && first == "--headings";
    if (argc != 2 && !outline && !headings) {
        std::fputs("usage: write_manual_pdf [--headings | --outline N] OUT.pdf\n", stderr);
        return 2;
    }
    QByteArray pdf;
    if (outline) {
        const int bookmarks = std::atoi(argv[2]);
        if (bookmarks < 100) {
            std::fputs("write_manual_pdf: --outline needs 100 bookmarks or more\n", stderr);
            return 2;
        }
        pdf = quirewell::testing::bookPdf(quirewell::testing::bigOutline(bookmarks / 100));
    } else {
        quirewell::testing::ManualShape shape;
        shape.headings = headings;
        pdf = quirewell::testing::manualPdf(shape);
    }
    const char* path = argv[argc - 1];
    std::ofstream out(path, std::ios::binary);
    out.write(pdf.constData(), pdf.size());
    out.close();
    if (!out) {
        std::perror(path);
        return 1;
    }
    return 0;
}
