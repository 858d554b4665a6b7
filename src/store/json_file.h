#pragma once

#include "model/outline_item.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace quirewell {

// Whole JSON files, read and written synchronously: callers run these off the interface thread.
class JsonFile {
public:
    // Arrays and objects nested deeper than this are refused while parsing: a deeper file would
    // overflow the stack of whatever copies it. An outline of the deepest depth read, inside a
    // draft, stays well within it.
    static constexpr int maxDepth = 2 * kMaxOutlineDepth + 64;

    // Throws std::runtime_error naming the file when it cannot be read or is not valid JSON
    // (ill-formed UTF-8 included), or is nested deeper than maxDepth.
    static Json read(const QString& path);
    // The same for bytes already read; `name` stands for them in messages. A NUL byte, bytes
    // that are not UTF-8 and numbers out of range are named as such, with their place.
    static Json parse(const QByteArray& bytes, const QString& name);

    // Writes the text to a temporary file beside the target and renames it over the target, so
    // an interrupted write leaves the previous file whole. Creates missing folders.
    static void write(const QString& path, const std::string& text);

    // Two spaces a level, as every stored file is written.
    static std::string pretty(const Json& json) { return json.dump(2); }
};

} // namespace quirewell
