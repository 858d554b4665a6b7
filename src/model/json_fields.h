#pragma once

#include "model/outline_item.h"

#include <QString>

#include <optional>
#include <string>

namespace quirewell {

// Reading fields of JSON from outside (files, messages): an absent or null field gives nothing,
// a field of another type throws TypeError, for example
// "a draft's "savedAt" must be a string or null, not an integer".
class JsonFields {
public:
    // `owner` names the object in messages: "a draft's", "an outline item's".
    explicit JsonFields(const Json& map, std::string owner) : _map(map), _owner(std::move(owner)) {}

    std::optional<QString> string(const char* key) const;
    std::optional<int> integer(const char* key) const; // a real number, even 3.0, is no integer
    std::optional<bool> boolean(const char* key) const;
    // The object under key; an empty object when it is absent or not an object.
    const Json& objectOrEmpty(const char* key) const;
    // The value under key when it is present and not null.
    const Json* value(const char* key) const;

    // "a string", "an integer", "a real number", ...
    static std::string typeName(const Json& value);

private:
    [[noreturn]] void wrongType(const char* key, const char* expected, const Json& value) const;

    const Json& _map;
    std::string _owner;
};

} // namespace quirewell
