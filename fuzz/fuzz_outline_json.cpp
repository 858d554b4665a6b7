// An outline from any bytes as JSON, read leniently (the editor's messages) and strictly
// (quirewell-outline): an error or items, and items written out read back the same.
#include "model/outline_item.h"
#include "store/json_file.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

using namespace quirewell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Json json;
    try {
        json = JsonFile::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                               QStringLiteral("fuzz.json"));
    } catch (const std::exception&) {
        return 0;
    }
    for (const bool strict : {false, true}) {
        try {
            const OutlineList items = strict ? OutlineItem::listFromJsonStrict(json, "outline")
                                             : OutlineItem::listFromJson(json);
            const Json written = OutlineItem::listToJson(items);
            if (OutlineItem::listToJson(OutlineItem::listFromJsonStrict(written, "outline")) !=
                written) {
                std::fprintf(stderr, "fuzz_outline_json: items written out read back otherwise\n");
                std::abort();
            }
        } catch (const std::exception&) {
        }
    }
    return 0;
}
