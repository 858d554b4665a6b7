/*
 * Builds a PDF in memory with a three-level outline: the bookmark tree is made first, then handed
 * with the blank pages to PdfBuilder. When object streams are wanted, qpdf reads the finished
 * bytes again and writes them a second time.
 */
#include "support/book_pdf.h"

#include "support/pdf_builder.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <string>
#include <vector>

namespace quirewell::testing {

BookShape bigOutline(int chapters) {
    BookShape shape;
    shape.pages = 2'000;
    shape.chapters = chapters;
    shape.sections = 9;
    shape.subsections = 10;
    shape.objectStreams = true;
    return shape;
}

QByteArray bookPdf(const BookShape& shape) {
    std::vector<Bookmark> chapters;
    int n = 0;
    auto next = [&](const char* kind) {
        // One counter serves all three levels, and a parent takes its number before its children,
        // so numbers follow reading order. With 2,000 pages, bookmark 1 goes to page index 1 and
        // bookmark 2,000 to index 0; `pages` must be above zero.
        ++n;
        return Bookmark{
            std::string(kind) + " " + std::to_string(n), Target::dest(n % shape.pages), {}};
    };
    for (int c = 0; c < shape.chapters; ++c) {
        Bookmark chapter = next("Chapter");
        for (int s = 0; s < shape.sections; ++s) {
            Bookmark section = next("Section");
            for (int u = 0; u < shape.subsections; ++u) {
                section.children.push_back(next("Subsection"));
            }
            chapter.children.push_back(std::move(section));
        }
        chapters.push_back(std::move(chapter));
    }
    PdfBuilder builder;
    builder.addPages(shape.pages).addOutline(chapters);
    QByteArray bytes = builder.build();
    if (!shape.objectStreams) {
        return bytes;
    }
    QPDF pdf;
    // qpdf reads from this memory without copying it, so `bytes` has to outlive `pdf`.
    pdf.processMemoryFile("book", bytes.constData(), std::size_t(bytes.size()));
    QPDFWriter writer(pdf);
    writer.setObjectStreamMode(qpdf_o_generate);
    return writtenBytes(writer);
}

} // namespace quirewell::testing
