// quirewell-outline: the outline of a PDF as JSON, and a new PDF from a JSON outline.
#include "model/outline_item.h"
#include "pdf/pdf_outline_service.h"
#include "store/json_file.h"
#include "store/whole_file.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quirewell;

namespace {

constexpr const char* kUsage = R"(Usage:
  quirewell-outline show FILE.pdf
  quirewell-outline apply FILE.pdf OUTLINE.json -o OUT.pdf [--append]
  quirewell-outline --help

show   prints the page count and outline of FILE.pdf as JSON:
       {"pageCount": N, "outline": [{"title": ..., "page": ..., "children": [...]}, ...]}
apply  writes OUT.pdf, a complete rewrite of FILE.pdf whose outline is OUTLINE.json: an array
       of items, or an object with "outline" such as show prints. Titles are trimmed and items
       with blank titles are dropped with their children; pages are clamped to the document.
       The outline replaces the existing one, or follows it with --append. An empty outline
       with replace removes every bookmark.

Exit status: 0 on success, 1 when a file cannot be read or written, 2 for bad usage.
)";

// Bad usage: exit 2. Anything else that fails exits 1.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString pathOf(const std::string& argument) {
    return QString::fromLocal8Bit(argument.c_str());
}

QByteArray readFile(const std::string& path) {
    return WholeFile::read(pathOf(path));
}

int show(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        throw UsageError("show takes one PDF file");
    }
    const QByteArray bytes = readFile(args[0]);
    LoadedPdf loaded;
    try {
        loaded = PdfOutlineService::load(bytes);
    } catch (const std::exception& e) {
        throw std::runtime_error(args[0] + ": " + e.what());
    }
    Json out = Json::object();
    out["pageCount"] = loaded.pageCount;
    out["outline"] = OutlineItem::listToJson(loaded.outline);
    std::cout << out.dump(2) << '\n';
    return 0;
}

OutlineList readOutline(const std::string& path) {
    Json json = JsonFile::read(pathOf(path));
    const Json* outline = &json;
    if (json.is_object() && json.contains("outline")) {
        outline = &json["outline"];
    }
    if (!outline->is_array()) {
        throw std::runtime_error(path + " must hold an array of outline items, or an object with "
                                        "\"outline\"");
    }
    try {
        return OutlineItem::listFromJson(*outline);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

int apply(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::string out;
    bool append = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "--output") {
            if (i + 1 == args.size()) {
                throw UsageError(args[i] + " needs a file name");
            }
            out = args[++i];
        } else if (args[i] == "--append") {
            append = true;
        } else if (args[i].starts_with("-") && args[i] != "-") {
            throw UsageError("unknown option " + args[i]);
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2 || out.empty()) {
        throw UsageError("apply takes a PDF file, an outline file and -o OUT.pdf");
    }
    const QByteArray bytes = readFile(files[0]);
    const OutlineList items = OutlineItem::trimmedList(readOutline(files[1]));
    QByteArray written;
    try {
        written = PdfOutlineService::writeOutlinesSync(bytes, items, !append);
    } catch (const std::exception& e) {
        throw std::runtime_error(files[0] + ": " + e.what());
    }
    WholeFile::writeAtomically(pathOf(out), written);
    return 0;
}

void fail(const char* message) {
    std::string line = message;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::cerr << "quirewell-outline: " << line << '\n';
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.empty()) {
            throw UsageError("no command given (try --help)");
        }
        if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
            std::cout << kUsage;
            return 0;
        }
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (args[0] == "show") {
            return show(rest);
        }
        if (args[0] == "apply") {
            return apply(rest);
        }
        throw UsageError("unknown command " + args[0] + " (try --help)");
    } catch (const UsageError& e) {
        fail(e.what());
        return 2;
    } catch (const std::exception& e) {
        fail(e.what());
        return 1;
    }
}
