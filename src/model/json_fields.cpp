/*
 * Reads fields of a JSON object as optional C++ values. The typed readers all go through value(),
 * which turns both an absent key and an explicit null into a null pointer, and they check the
 * stored type before converting. A mismatch ends in a TypeError naming the owner and the key.
 * objectOrEmpty is the lenient one: it answers a wrong type with an empty object.
 */
#include "model/json_fields.h"

#include "model/type_error.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace quirewell {

// The pointer leads into the map given to the constructor, so it is good only while that map lives
// unchanged.
const Json* JsonFields::value(const char* key) const {
    const auto it = _map.find(key);
    return it == _map.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> JsonFields::string(const char* key) const {
    const Json* found = value(key);
    if (found == nullptr) {
        return std::nullopt;
    }
    if (!found->is_string()) {
        wrongType(key, "a string", *found);
    }
    return QString::fromStdString(found->get_ref<const std::string&>());
}

std::optional<int> JsonFields::integer(const char* key) const {
    const Json* found = value(key);
    if (found == nullptr) {
        return std::nullopt;
    }
    if (!found->is_number_integer()) {
        wrongType(key, "an integer", *found);
    }
    // Signed and unsigned integers both land here; anything beyond int is out of range.
    const bool fits =
        found->is_number_unsigned()
            ? found->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
            : found->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                  found->get<std::int64_t>() <= std::numeric_limits<int>::max();
    // 2147483647 passes and 2147483648 throws. Unsigned values are compared as unsigned, since a
    // huge one read as int64 could wrap to a negative that seems to fit.
    if (!fits) {
        throw TypeError(_owner + " \"" + key + "\" " + found->dump() + " is out of range");
    }
    return int(found->get<std::int64_t>());
}

std::optional<bool> JsonFields::boolean(const char* key) const {
    const Json* found = value(key);
    if (found == nullptr) {
        return std::nullopt;
    }
    if (!found->is_boolean()) {
        wrongType(key, "a boolean", *found);
    }
    return found->get<bool>();
}

const Json& JsonFields::objectOrEmpty(const char* key) const {
    // Static, so the reference returned outlives the call.
    static const Json empty = Json::object();
    const Json* found = value(key);
    return found != nullptr && found->is_object() ? *found : empty;
}

// The real number test must come first: is_number() holds for 3.0 too.
std::string JsonFields::typeName(const Json& value) {
    if (value.is_number_float()) {
        return "a real number";
    }
    if (value.is_number()) {
        return "an integer";
    }
    if (value.is_string()) {
        return "a string";
    }
    if (value.is_boolean()) {
        return "a boolean";
    }
    if (value.is_array()) {
        return "an array";
    }
    if (value.is_object()) {
        return "an object";
    }
    return std::string(value.type_name());
}

void JsonFields::wrongType(const char* key, const char* expected, const Json& found) const {
    throw TypeError(_owner + " \"" + key + "\" must be " + expected + " or null, not " +
                    typeName(found));
}

} // namespace quirewell
