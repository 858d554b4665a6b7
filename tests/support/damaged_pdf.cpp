/*
 * Makes PDFs that are broken in one chosen way. Numbers too large to read are planted in two
 * steps: a placeholder goes into the object, and once the document is built its bytes are swapped
 * for the overflowing digits. Other kinds rewire objects before the build or edit the trailer's
 * text after it.
 */
#include "support/damaged_pdf.h"

#include "support/pdf_builder.h"

#include <QRegularExpression>

#include <stdexcept>
#include <string>

namespace quirewell::testing {

namespace {

// A real number the writer copies as written, and the integer of the same length that overflows
// 64 bits: swapping one for the other moves no byte offset.
constexpr std::string_view kPlaceholder = "7777777777777777777.0";
constexpr std::string_view kOverflow = "999999999999999999999";

QPDFObjectHandle placeholder() {
    return QPDFObjectHandle::newReal(std::string(kPlaceholder));
}

// The swap has to follow build(): qpdf's integers are 64 bits wide, so an object in memory cannot
// hold the larger number. The placeholder must be in the built bytes uncompressed, or patched()
// throws.
QByteArray overflowing(PdfBuilder& pdf) {
    return DamagedPdf::patched(pdf.build(), kPlaceholder, kOverflow);
}

} // namespace

// Works on a copy and leaves `pdf` alone. `from` and `to` may differ in length, but then
// everything after the match moves, and cross-reference offsets beyond it no longer fit.
QByteArray DamagedPdf::patched(const QByteArray& pdf, std::string_view from, std::string_view to) {
    const QByteArrayView needle(from.data(), qsizetype(from.size()));
    const qsizetype at = pdf.indexOf(needle);
    if (at < 0) {
        throw std::invalid_argument("nothing to patch: " + std::string(from));
    }
    QByteArray out = pdf;
    out.replace(at, needle.size(), QByteArray(to.data(), qsizetype(to.size())));
    return out;
}

QByteArray DamagedPdf::unreadablePage() {
    PdfBuilder pdf;
    pdf.addPages(3).addOutline("A @1");
    pdf.page(1).replaceKey("/MediaBox",
                           QPDFObjectHandle::newArray(
                               {QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                                QPDFObjectHandle::newInteger(612), placeholder()}));
    return overflowing(pdf);
}

QByteArray DamagedPdf::unreadableOutlineRoot() {
    PdfBuilder pdf;
    pdf.addPages(3).addOutline("A @1\nB @2");
    // The handle shares the document's own object, so the change shows up in what build() writes.
    pdf.qpdf().getRoot().getKey("/Outlines").replaceKey("/Count", placeholder());
    return overflowing(pdf);
}

QByteArray DamagedPdf::unreadableEntry() {
    PdfBuilder pdf;
    pdf.addPages(3).addOutline("A @1\nB @2\nC @3");
    pdf.topEntries()[1].replaceKey(
        "/Dest", QPDFObjectHandle::newArray({placeholder(), QPDFObjectHandle::newName("/Fit")}));
    return overflowing(pdf);
}

QByteArray DamagedPdf::outlinesAt(Stranger stranger) {
    PdfBuilder pdf;
    pdf.addPages(3);
    QPDFObjectHandle catalog = pdf.qpdf().getRoot();
    QPDFObjectHandle target;
    switch (stranger) {
    case Stranger::pageTree:
        target = catalog.getKey("/Pages");
        break;
    case Stranger::catalog:
        // The catalog's /Outlines then refers to the catalog itself.
        target = catalog;
        break;
    case Stranger::page:
        target = pdf.page(1);
        break;
    case Stranger::otherType:
        target = pdf.qpdf().makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Annot >>"));
        break;
    }
    catalog.replaceKey("/Outlines", target);
    return pdf.build();
}

QByteArray DamagedPdf::withTrailerId(std::string_view id) {
    PdfBuilder pdf;
    pdf.addPages(3).addOutline("A @1");
    // Latin-1 maps each byte to one character and back, so binary parts of the file come through
    // the text form unchanged.
    QString text = QString::fromLatin1(pdf.build());
    const qsizetype trailer = text.lastIndexOf(QStringLiteral("trailer"));
    const QRegularExpression existing(QStringLiteral(R"(/ID \[[^\]]*\])"));
    const QRegularExpressionMatch match = existing.match(text, trailer);
    if (trailer < 0 || !match.hasMatch()) {
        throw std::invalid_argument("no /ID in the trailer");
    }
    // The new /ID may be longer or shorter than the old one: the trailer comes after the objects
    // and the cross-reference table, so no offset recorded in the file points past this place.
    text.replace(match.capturedStart(), match.capturedLength(),
                 QStringLiteral("/ID ") + QString::fromLatin1(id.data(), qsizetype(id.size())));
    return text.toLatin1();
}

QByteArray DamagedPdf::nested(int levels) {
    Bookmark root{"1", Target::dest(0), {}};
    // Each `children` vector gets a single element, so no later push_back moves the bookmark this
    // points to. The root is made in any case: `levels` of 1 or less gives one entry.
    Bookmark* deepest = &root;
    for (int level = 2; level <= levels; ++level) {
        deepest->children.push_back({std::to_string(level), Target::dest(0), {}});
        deepest = &deepest->children.back();
    }
    PdfBuilder pdf;
    pdf.addPages(1).addOutline({root});
    return pdf.build();
}

QByteArray DamagedPdf::pageTreeLoop() {
    PdfBuilder pdf;
    pdf.addPages(2);
    QPDFObjectHandle tree = pdf.qpdf().getRoot().getKey("/Pages");
    tree.getKey("/Kids").appendItem(tree);
    return pdf.build();
}

} // namespace quirewell::testing
