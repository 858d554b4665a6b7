#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace quirewell {

// PDF text strings, such as bookmark titles, read as viewers read them.
class PdfTextString {
public:
    // UTF-16BE or UTF-16LE after its byte order mark, UTF-8 after its mark (PDF 2.0), anything
    // else PDFDocEncoding. The three bytes PDFDocEncoding leaves undefined (0x7F, 0x9F, 0xAD)
    // read as the Latin-1 characters of the same codes, as pdf.js reads them. A language mark
    // (ESC, a language code, ESC) is left out. What does not decode (a lone surrogate, a byte
    // that is not UTF-8, an odd last byte) reads as U+FFFD, so the text is always valid Unicode
    // and survives UTF-8 and JSON unchanged.
    static QString decode(std::string_view bytes);

    // The bytes a new title is written with: PDFDocEncoding when every character has a code
    // there, else UTF-16BE with its mark.
    static std::string encode(const QString& text);
};

} // namespace quirewell
