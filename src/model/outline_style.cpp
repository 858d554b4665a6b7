/*
 * Converts a bookmark's style between PDF values, JSON and readable text. Reading from a PDF is
 * lenient: a colour that can't be used leaves the style without one, and the flags still count.
 * Reading from JSON throws at the first bad key or value. toJson and describe both write colours
 * through colorName, and fromJson reads them through colorNamed, so fromJson accepts what toJson
 * writes.
 */
#include "model/outline_style.h"

#include "model/pdf_array_text.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace quirewell {

namespace {

using Json = nlohmann::ordered_json;

std::uint32_t channel(double value) {
    // Clamping first keeps an out-of-range component from spilling into its neighbours' bits once
    // packed; 0.5 gives 127.5, which rounds to 128.
    return std::uint32_t(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

} // namespace

OutlineStyle OutlineStyle::fromPdf(std::optional<int> flags,
                                   const std::optional<std::string>& color) {
    OutlineStyle style;
    if (flags) {
        style.italic = (*flags & kItalicFlag) != 0;
        style.bold = (*flags & kBoldFlag) != 0;
    }
    const auto elements = color ? PdfArrayText::elements(*color) : std::nullopt;
    if (elements && elements->size() == 3) {
        std::uint32_t rgb = 0;
        bool numbers = true;
        for (const std::string_view element : *elements) {
            const std::optional<double> value = PdfArrayText::number(element);
            numbers = numbers && value.has_value();
            // The first element ends up in the high byte: "[1 0 0.5]" packs to 0xFF0080. The 0 for
            // an unreadable element is only a filler, since the whole colour is then dropped.
            rgb = rgb << 8 | (value ? channel(*value) : 0);
        }
        if (numbers) {
            style.color = rgb;
        }
    }
    return style;
}

std::string OutlineStyle::colorName(std::uint32_t color) {
    // Exactly "#", six digits and the terminating null; the mask below keeps a larger value from
    // needing more digits.
    char name[8];
    std::snprintf(name, sizeof name, "#%06x", unsigned(color & 0xFFFFFF));
    return name;
}

std::optional<std::uint32_t> OutlineStyle::colorNamed(std::string_view name) {
    if (name.size() != 7 || name.front() != '#') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(name.data() + 1, name.data() + 7, value, 16);
    // from_chars stops at the first character that is no hex digit without reporting an error, so
    // "#12g456" would pass as 0x12 but for the check on end.
    if (error != std::errc() || end != name.data() + 7) {
        return std::nullopt;
    }
    return value;
}

Json OutlineStyle::toJson() const {
    Json map = Json::object();
    map["bold"] = bold;
    map["italic"] = italic;
    map["color"] = color ? Json(colorName(*color)) : Json(nullptr);
    return map;
}

OutlineStyle OutlineStyle::fromJson(const Json& map) {
    if (!map.is_object()) {
        throw std::invalid_argument(
            "a \"style\" must be an object with \"bold\", \"italic\" and \"color\"");
    }
    OutlineStyle style;
    for (const auto& [key, value] : map.items()) {
        if (key == "bold" || key == "italic") {
            if (!value.is_boolean()) {
                throw std::invalid_argument("a style's \"" + key + "\" must be true or false");
            }
            (key == "bold" ? style.bold : style.italic) = value.get<bool>();
        } else if (key == "color") {
            if (value.is_null()) {
                // Null leaves the colour unset, as a missing key does.
                continue;
            }
            style.color =
                value.is_string() ? colorNamed(value.get_ref<const std::string&>()) : std::nullopt;
            // Catches both a value that is no string and a string colorNamed refuses.
            if (!style.color) {
                throw std::invalid_argument(
                    "a style's \"color\" must be \"#rrggbb\" or null, not " + value.dump());
            }
        } else {
            throw std::invalid_argument("a style takes \"bold\", \"italic\" and \"color\", not \"" +
                                        key + "\"");
        }
    }
    return style;
}

QString OutlineStyle::describe() const {
    QStringList parts;
    if (bold) {
        parts << QStringLiteral("bold");
    }
    if (italic) {
        parts << QStringLiteral("italic");
    }
    if (color) {
        parts << QString::fromStdString(colorName(*color));
    }
    return parts.isEmpty() ? QStringLiteral("plain") : parts.join(QStringLiteral(", "));
}

} // namespace quirewell
