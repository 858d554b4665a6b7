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
    // The value with every reference replaced by a copy of what it refers to, for another
    // document; none when that cannot be done: a stream, a page or a node of the page tree
    // inside (objects that mean something only in their own document), references that loop,
    // or a copy too deep or too big (limits in pdf_syntax.cpp). Never recurses without a bound.
    static std::optional<std::string> resolved(QPDFObjectHandle value);
    // The value as it is, references written as references ("12 0 R"): it means the same only
    // in the document it was read from.
    static std::string withReferences(QPDFObjectHandle value);
    // Resolved when it holds references and can be, else as it is (and `references` is set
    // when it holds any). `copied` is set when a reference was resolved: written back into the
    // document it came from, the value would no longer be the one read.
    static std::string of(QPDFObjectHandle value, bool& references, bool& copied);
    // qpdf's own syntax made ASCII.
    static std::string ascii(std::string syntax);
    // Whether the value holds a reference anywhere.
    static bool hasReferences(QPDFObjectHandle value);
};

} // namespace quirewell
