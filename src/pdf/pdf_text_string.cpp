#include "pdf/pdf_text_string.h"

#include <qpdf/QUtil.hh>

#include <array>
#include <cstring>

namespace quirewell {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// PDFDocEncoding where it differs from Latin-1: 0x18..0x1F are accents, 0x80..0xA0 typography.
// 0x9F is undefined and keeps its Latin-1 code.
constexpr std::array<char16_t, 8> kAccents = {0x02D8, 0x02C7, 0x02C6, 0x02D9,
                                              0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr std::array<char16_t, 33> kHigh = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x009F, 0x20AC};

QString fromPdfDoc(std::string_view bytes) {
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x18 && byte <= 0x1F) {
            text += QChar(kAccents[byte - 0x18]);
        } else if (byte >= 0x80 && byte <= 0xA0) {
            text += QChar(kHigh[byte - 0x80]);
        } else {
            text += QChar(char16_t(byte));
        }
    }
    return text;
}

// Code units in pairs of bytes; a surrogate without its other half becomes U+FFFD.
QString fromUtf16(std::string_view bytes, bool bigEndian) {
    QString text;
    text.reserve(qsizetype(bytes.size() / 2 + 1));
    const auto unit = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return char16_t(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t u = unit(2 * i);
        if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unit(2 * i + 2))) {
            text += QChar(u);
            text += QChar(unit(2 * i + 2));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            text += QChar(kReplacement);
        } else {
            text += QChar(u);
        }
    }
    if (bytes.size() % 2 != 0) {
        text += QChar(kReplacement);
    }
    return text;
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// ESC, a two-letter language code, maybe a two-letter country code, ESC: it says what language
// follows, and is no part of the text.
QString withoutLanguageMarks(QString text) {
    constexpr char16_t escape = 0x1B;
    for (qsizetype at = text.indexOf(QChar(escape)); at >= 0;
         at = text.indexOf(QChar(escape), at)) {
        const qsizetype end = text.indexOf(QChar(escape), at + 1);
        const qsizetype length = end - at - 1;
        bool mark = end > at && (length == 2 || length == 4);
        for (qsizetype i = at + 1; mark && i < end; ++i) {
            mark = isAsciiLetter(text.at(i));
        }
        if (mark) {
            text.remove(at, end - at + 1);
        } else {
            ++at;
        }
    }
    return text;
}

} // namespace

QString PdfTextString::decode(std::string_view bytes) {
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
        return withoutLanguageMarks(fromUtf16(bytes.substr(2), true));
    }
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        return withoutLanguageMarks(fromUtf16(bytes.substr(2), false));
    }
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) {
        // Qt reads bytes that are not UTF-8, and encoded surrogates, as U+FFFD.
        return withoutLanguageMarks(
            QString::fromUtf8(bytes.data() + 3, qsizetype(bytes.size() - 3)));
    }
    return fromPdfDoc(bytes);
}

std::string PdfTextString::encode(const QString& text) {
    // As qpdf writes a new text string.
    const std::string utf8 = text.toStdString();
    std::string pdfDoc;
    if (QUtil::utf8_to_pdf_doc(utf8, pdfDoc, '?')) {
        return pdfDoc;
    }
    return QUtil::utf8_to_utf16(utf8);
}

} // namespace quirewell
