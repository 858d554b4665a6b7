/*
 * Splits the text of a flat PDF array into elements and reads single elements as numbers; what
 * each position means is left to the caller. The elements are views into the text passed in, which
 * must outlive them.
 */
#include "model/pdf_array_text.h"

#include <charconv>
#include <cmath>

namespace quirewell {

std::optional<std::vector<std::string_view>> PdfArrayText::elements(std::string_view syntax) {
    if (syntax.size() < 2 || syntax.front() != '[' || syntax.back() != ']') {
        return std::nullopt;
    }
    syntax = syntax.substr(1, syntax.size() - 2);
    constexpr std::string_view space = " \t\r\n\f";
    std::vector<std::string_view> elements;
    std::size_t at = 0;
    while (at < syntax.size()) {
        const std::size_t begin = syntax.find_first_not_of(space, at);
        if (begin == std::string_view::npos) {
            break;
        }
        // Searching from begin + 1 keeps an element's own slash from ending it: "/XYZ/Fit" gives
        // "/XYZ" and "/Fit".
        std::size_t end = syntax.find_first_of(" \t\r\n\f/", begin + 1);
        end = end == std::string_view::npos ? syntax.size() : end;
        elements.push_back(syntax.substr(begin, end - begin));
        at = end;
    }
    return elements;
}

std::optional<double> PdfArrayText::number(std::string_view element) {
    // from_chars accepts a leading minus but no plus.
    if (!element.empty() && element.front() == '+') {
        element.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(element.data(), element.data() + element.size(), value);
    // The whole element must be used up, so "72pt" is refused; from_chars also reads "inf" and
    // "nan", which the finite check turns away.
    if (error != std::errc() || end != element.data() + element.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace quirewell
