#include "store/json_file.h"

#include "model/readable_text.h"
#include "store/whole_file.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace quirewell {

namespace {

// "line 3, column 7" of the byte at offset, counting columns in bytes as the parser does.
std::string positionOf(const QByteArray& bytes, qsizetype offset) {
    const QByteArrayView before(bytes.constData(), std::min(offset, bytes.size()));
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return "line " + std::to_string(before.count('\n') + 1) + ", column " +
           std::to_string(offset - lineStart + 1);
}

struct TooDeep {};

// The parser, with the place of every error: its own messages give it for syntax errors but
// not for a number out of range.
class PlacedDomParser : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using json_sax_dom_parser::json_sax_dom_parser;

    // Called with the offset after the token that failed: the place shown is where it starts.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
        errorOffset = token.size() <= position ? position - token.size() : position;
        throw ex;
    }

    bool start_object(std::size_t elements) {
        deeper();
        return json_sax_dom_parser::start_object(elements);
    }
    bool end_object() {
        --depth;
        return json_sax_dom_parser::end_object();
    }
    bool start_array(std::size_t elements) {
        deeper();
        return json_sax_dom_parser::start_array(elements);
    }
    bool end_array() {
        --depth;
        return json_sax_dom_parser::end_array();
    }

    std::size_t errorOffset = 0;

private:
    void deeper() {
        if (++depth > JsonFile::maxDepth) {
            throw TooDeep();
        }
    }

    int depth = 0;
};

// What JSON text cannot hold, named for what it is rather than as a syntax error.
std::optional<std::string> encodingProblem(const QByteArray& bytes) {
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    const std::size_t valid = ReadableText::validUtf8Prefix(text);
    const std::size_t nul = text.substr(0, valid).find('\0');
    if (nul != std::string_view::npos) {
        return positionOf(bytes, qsizetype(nul)) + ": a NUL byte, which JSON text cannot hold";
    }
    if (valid < text.size()) {
        return positionOf(bytes, qsizetype(valid)) + ": " +
               ReadableText::escaped(text.substr(valid, 1)) +
               " is not UTF-8, the encoding of JSON text";
    }
    return std::nullopt;
}

} // namespace

Json JsonFile::read(const QString& path) {
    return parse(WholeFile::read(path), path);
}

Json JsonFile::parse(const QByteArray& bytes, const QString& name) {
    const auto invalid = [&](const std::string& detail) {
        return std::runtime_error(ReadableText::escaped(name.toStdString()) +
                                  " is not valid JSON (" + detail + ")");
    };
    if (const auto problem = encodingProblem(bytes)) {
        throw invalid("parse error at " + *problem);
    }
    Json json;
    PlacedDomParser parser(json);
    try {
        Json::sax_parse(bytes.begin(), bytes.end(), &parser);
    } catch (const TooDeep&) {
        // Taken apart before the stack of its destructor could overflow too.
        throw invalid("nested deeper than " + std::to_string(maxDepth) + " levels");
    } catch (const Json::exception& e) {
        // Syntax errors say "parse error at line 1, column 2: ..." themselves.
        std::string detail = ReadableText::message(e.what());
        if (!detail.starts_with("parse error")) {
            detail = "parse error at " + positionOf(bytes, qsizetype(parser.errorOffset)) + ": " +
                     detail;
        }
        throw invalid(detail);
    }
    return json;
}

void JsonFile::write(const QString& path, const std::string& text) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error("cannot create the folder " + folder.toStdString());
    }
    WholeFile::writeAtomically(path, QByteArrayView(text.data(), qsizetype(text.size())));
}

} // namespace quirewell
