#include "pdf/pdf_syntax.h"

#include "pdf/page_tree_index.h"

#include <exception>
#include <unordered_set>

namespace quirewell {

namespace {

// A copy for another document goes no deeper than this, references and nesting counted
// alike: real values (actions and their /Next chains, views, colours) stay far below it, and
// a chain of references as long as a file can hold must not overflow the stack.
constexpr int kMaxResolvedDepth = 100;
// Nor takes more values than this: references that share objects can make a copy grow
// exponentially with the depth.
constexpr int kMaxResolvedValues = 10'000;

class Resolver {
public:
    bool write(QPDFObjectHandle value, int depth) {
        if (depth > kMaxResolvedDepth || ++_values > kMaxResolvedValues) {
            return false;
        }
        if (!value.isIndirect()) {
            return writeContent(value, depth);
        }
        const std::uint64_t key = objectKey(value.getObjGen());
        if (!_path.insert(key).second) {
            return false; // a loop
        }
        const bool written =
            !value.isStream() && !isPageTreeObject(value) && writeContent(value, depth);
        _path.erase(key);
        return written;
    }

    std::string out;

private:
    static bool isPageTreeObject(QPDFObjectHandle value) {
        if (!value.isDictionary()) {
            return false;
        }
        QPDFObjectHandle type = value.getKey("/Type");
        return type.isNameAndEquals("/Page") || type.isNameAndEquals("/Pages");
    }

    bool writeContent(QPDFObjectHandle value, int depth) {
        if (value.isArray()) {
            out += "[ ";
            for (QPDFObjectHandle item : value.aitems()) {
                if (!write(item, depth + 1)) {
                    return false;
                }
                out += ' ';
            }
            out += ']';
            return true;
        }
        if (value.isDictionary()) {
            out += "<< ";
            for (auto& [key, item] : value.ditems()) {
                // As qpdf writes a dictionary: a key whose value is null is no key.
                if (item.isNull()) {
                    continue;
                }
                out += QPDFObjectHandle::newName(key).unparse();
                out += ' ';
                if (!write(item, depth + 1)) {
                    return false;
                }
                out += ' ';
            }
            out += ">>";
            return true;
        }
        out += value.unparseResolved();
        return true;
    }

    std::unordered_set<std::uint64_t> _path; // the references being followed
    int _values = 0;
};

} // namespace

std::optional<std::string> PdfSyntax::resolved(QPDFObjectHandle value) {
    try {
        Resolver resolver;
        if (!resolver.write(value, 0)) {
            return std::nullopt;
        }
        return ascii(std::move(resolver.out));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string PdfSyntax::withReferences(QPDFObjectHandle value) {
    return ascii(value.unparse());
}

std::string PdfSyntax::of(QPDFObjectHandle value, bool& references, bool& copied) {
    if (!hasReferences(value)) {
        return withReferences(value);
    }
    if (std::optional<std::string> syntax = resolved(value)) {
        copied = true;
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
    // Direct values are nested no deeper than qpdf's parser reads them.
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
