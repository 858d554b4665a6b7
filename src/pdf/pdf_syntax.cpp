#include "pdf/pdf_syntax.h"

#include <exception>

namespace quirewell {

std::optional<std::string> PdfSyntax::direct(QPDFObjectHandle value) {
    try {
        if (value.isArray() || value.isDictionary()) {
            value = value.shallowCopy();
            value.makeDirect(); // throws for a stream inside or a loop
            return ascii(value.unparse());
        }
        if (value.isStream()) {
            return std::nullopt;
        }
        return ascii(value.unparseResolved());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string PdfSyntax::withReferences(QPDFObjectHandle value) {
    return ascii(value.unparse());
}

std::string PdfSyntax::of(QPDFObjectHandle value, bool& references) {
    if (std::optional<std::string> syntax = direct(value)) {
        return std::move(*syntax);
    }
    references = true;
    return withReferences(value);
}

std::string PdfSyntax::ascii(std::string syntax) {
    // qpdf writes names with #xx escapes and numbers in ASCII; only a literal string holds a
    // byte beyond it, and there an octal escape stands for any byte.
    std::size_t beyond = 0;
    for (const char c : syntax) {
        beyond += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
    }
    if (beyond == 0) {
        return syntax;
    }
    std::string out;
    out.reserve(syntax.size() + 3 * beyond);
    for (const char c : syntax) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += '\\';
            out += char('0' + (byte >> 6));
            out += char('0' + ((byte >> 3) & 7));
            out += char('0' + (byte & 7));
        }
    }
    return out;
}

bool PdfSyntax::hasReferences(QPDFObjectHandle value) {
    if (value.isIndirect()) {
        return true;
    }
    if (value.isArray()) {
        for (QPDFObjectHandle item : value.aitems()) {
            if (hasReferences(item)) {
                return true;
            }
        }
    } else if (value.isDictionary()) {
        for (auto& [key, item] : value.ditems()) {
            if (hasReferences(item)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace quirewell
