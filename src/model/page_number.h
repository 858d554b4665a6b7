#pragma once

#include <QString>

#include <optional>

namespace quirewell {

// Page numbers as the user types them: an optional sign followed by decimal digits, or by
// hexadecimal digits after 0x, with blanks around ignored.
class PageNumber {
public:
    // The number, or none when the text is not an integer. Values beyond int saturate: they are
    // clamped to the document anyway.
    static std::optional<int> parse(const QString& text);
    // Whether the text holds nothing but blanks.
    static bool isBlank(const QString& text);
    // 1..max(1, pageCount).
    static int clamp(int page, int pageCount);
};

} // namespace quirewell
