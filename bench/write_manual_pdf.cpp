// write_manual_pdf OUT.pdf: the 2,500-page manual of pdf_bench, for tools outside the program.
#include "support/manual_pdf.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write_manual_pdf OUT.pdf\n", stderr);
        return 2;
    }
    const QByteArray pdf = quirewell::testing::manualPdf();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(pdf.constData(), pdf.size());
    out.close();
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
