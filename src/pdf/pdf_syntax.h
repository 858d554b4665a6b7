#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <string>

namespace quirewell {

// Values of a PDF held as text, the way outline entries keep what the file said about them.
// The text is PDF syntax in ASCII: bytes beyond it, which only strings hold, are written as
// octal escapes, so the text is valid UTF-8 in JSON and parses back to the same bytes.
class PdfSyntax {
public:
    // The value with every reference replaced by a copy of what it refers to; none when that
    // cannot be done (a stream inside, or references that loop).
    static std::optional<std::string> direct(QPDFObjectHandle value);
    // The value as it is, references written as references ("12 0 R"): it means the same only
    // in the document it was read from.
    static std::string withReferences(QPDFObjectHandle value);
    // Direct when it can be, else with references; `references` is set in that case.
    static std::string of(QPDFObjectHandle value, bool& references);
    // qpdf's own syntax made ASCII.
    static std::string ascii(std::string syntax);
    // Whether the value holds a reference anywhere.
    static bool hasReferences(QPDFObjectHandle value);
};

} // namespace quirewell
