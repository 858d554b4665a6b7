#include "store/json_file.h"

#include "store/whole_file.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quirewell {

Json JsonFile::read(const QString& path) {
    const QByteArray bytes = WholeFile::read(path);
    try {
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::parse_error& e) {
        // Keep "parse error at line 1, column 2: ...", drop the library's tag.
        std::string detail = e.what();
        const auto tagEnd = detail.find("] ");
        if (tagEnd != std::string::npos) {
            detail.erase(0, tagEnd + 2);
        }
        throw std::runtime_error(path.toStdString() + " is not valid JSON (" + detail + ")");
    }
}

void JsonFile::write(const QString& path, const std::string& text) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error("cannot create the folder " + folder.toStdString());
    }
    WholeFile::writeAtomically(path, QByteArrayView(text.data(), qsizetype(text.size())));
}

} // namespace quirewell
