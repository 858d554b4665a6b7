// write_manual_pdf [--headings] OUT.pdf: the 2,500-page manual of pdf_bench, for tools outside
// the program; with --headings, its titles set on its pages as headings_bench has them.
#include "support/manual_pdf.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    quirewell::testing::ManualShape shape;
    shape.headings = argc == 3 && std::string(argv[1]) == "--headings";
    if (argc != 2 && !shape.headings) {
        std::fputs("usage: write_manual_pdf [--headings] OUT.pdf\n", stderr);
        return 2;
    }
    const QByteArray pdf = quirewell::testing::manualPdf(shape);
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
