#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace quirewell {

// How a PDF reader shows a bookmark's title: bold, italic, in a colour. Plain is black roman,
// as readers show a bookmark that says nothing.
struct OutlineStyle {
    bool bold = false;
    bool italic = false;
    std::optional<std::uint32_t> color; // 0xRRGGBB

    bool operator==(const OutlineStyle&) const = default;
    bool isPlain() const { return !bold && !italic && !color; }

    // The bits of the PDF's /F that hold the style: 1 italic, 2 bold.
    static constexpr int kItalicFlag = 1;
    static constexpr int kBoldFlag = 2;
    int flags() const { return (italic ? kItalicFlag : 0) | (bold ? kBoldFlag : 0); }
    // From what an entry says: its /F and its /C in PDF syntax ("[1 0 0.5]"). A colour that is
    // not three numbers is none.
    static OutlineStyle fromPdf(std::optional<int> flags, const std::optional<std::string>& color);

    // "#rrggbb".
    static std::string colorName(std::uint32_t color);
    // "#rrggbb" or "#RRGGBB"; none for anything else.
    static std::optional<std::uint32_t> colorNamed(std::string_view name);

    // {"bold": true, "italic": false, "color": "#rrggbb"}, the colour null when none.
    nlohmann::ordered_json toJson() const;
    // Strict: an object whose "bold" and "italic" are booleans and whose "color" is "#rrggbb"
    // or null; a key left out is off. Throws std::invalid_argument naming what is wrong.
    static OutlineStyle fromJson(const nlohmann::ordered_json& map);

    // "bold, italic, #c00000"; "plain".
    QString describe() const;
};

} // namespace quirewell
