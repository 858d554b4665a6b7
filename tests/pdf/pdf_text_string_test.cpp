#include "pdf/pdf_outline_service.h"
#include "pdf/pdf_text_string.h"

#include "support/raw_outline_pdf.h"

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QUtil.hh>

#include <gtest/gtest.h>

#include <string>

namespace quirewell {
namespace {

// Titles as a file may write them, bytes in hex, and what a reader of the PDF sees.
const struct {
    const char* hex;
    const char16_t* text;
} kTitles[] = {
    {"4166", u"Af"},
    {"", u""},
    // PDFDocEncoding: accents below 0x20, typography from 0x80, Latin-1 from 0xA1.
    {"1819801F849293A0E9", u"\u02D8\u02C7\u2022\u02DC\u2014\u2122\uFB01\u20AC\u00E9"},
    // Its undefined bytes read as Latin-1, as pdf.js reads them.
    {"417F9FAD42", u"A\u007F\u009F\u00ADB"},
    {"FEFF00410308D834DD1E", u"A\u0308\U0001D11E"},
    {"FFFE6C0069006E006B00", u"link"},
    {"EFBBBF52C3A973756DC3A9", u"R\u00E9sum\u00E9"},
    // What does not decode reads as U+FFFD.
    {"EFBBBF41FF42", u"A\uFFFDB"},
    {"FEFF0041D800", u"A\uFFFD"},
    {"FEFFDC000041", u"\uFFFDA"},
    {"FEFF004100", u"A\uFFFD"},
    // A language mark is no part of the text; anything else between escapes is.
    {"FEFF001B0065006E001B00480069", u"Hi"},
    {"FEFF001B0064006500430048001B0069", u"i"},
    {"FEFF001B00310032001B0069", u"\u001B12\u001Bi"},
};

std::string fromHex(const std::string& hex) {
    return QUtil::hex_decode(hex);
}

TEST(PdfTextString, ReadsTitlesAsViewersShowThem) {
    std::vector<testing::RawEntry> entries;
    for (const auto& c : kTitles) {
        EXPECT_EQ(PdfTextString::decode(fromHex(c.hex)), QString::fromUtf16(c.text)) << c.hex;
        entries.push_back({std::string("/Title <") + c.hex + ">", {}});
    }
    const LoadedPdf loaded = PdfOutlineService::load(testing::RawOutlinePdf::build(entries));
    ASSERT_EQ(loaded.outline.size(), std::size(kTitles));
    for (std::size_t i = 0; i < loaded.outline.size(); ++i) {
        EXPECT_EQ(loaded.outline[i]->title, QString::fromUtf16(kTitles[i].text)) << kTitles[i].hex;
    }
}

TEST(PdfTextString, EveryDefinedPdfDocByteReadsAsQpdfReadsIt) {
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == 0x7F || byte == 0x9F || byte == 0xAD ||
            (byte < 0x18 && byte != 0x09 && byte != 0x0A && byte != 0x0D)) {
            continue; // undefined
        }
        const std::string bytes(1, char(byte));
        EXPECT_EQ(PdfTextString::decode(bytes).toStdString(),
                  QPDFObjectHandle::newString(bytes).getUTF8Value())
            << "byte " << byte;
    }
}

TEST(PdfTextString, NewTitlesAreWrittenAsQpdfWritesThem) {
    for (const QString& text : {QStringLiteral("Plain"), QStringLiteral("\u2022 Caf\u00E9"),
                                QStringLiteral("\u65E5\u672C"), QString()}) {
        EXPECT_EQ(PdfTextString::encode(text),
                  QPDFObjectHandle::newUnicodeString(text.toStdString()).getStringValue());
    }
}

} // namespace
} // namespace quirewell
