// A recovery draft from any bytes as JSON: an error or a draft, and a draft written out reads
// back the same.
#include "store/json_file.h"
#include "store/outline_draft_store.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

using namespace quirewell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const Json json =
            JsonFile::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                            QStringLiteral("draft.json"));
        const Json written = OutlineDraft::fromJson(json).toJson();
        if (OutlineDraft::fromJson(written).toJson() != written) {
            std::fprintf(stderr, "fuzz_draft_json: a draft written out reads back otherwise\n");
            std::abort();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
