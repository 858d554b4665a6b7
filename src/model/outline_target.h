#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirewell {

// How a bookmark shows its page: one of the PDF's fit kinds with its numbers, in PDF user space
// of the page. A number left out (null) is left to the reader, as the PDF says. An item without
// a target opens the top of its page.
struct OutlineTarget {
    enum class Fit : std::uint8_t { xyz, fit, fitH, fitV, fitR, fitB, fitBH, fitBV };
    enum class Number : std::uint8_t { left, top, right, bottom, zoom };

    Fit fit = Fit::xyz;
    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> right;
    std::optional<double> bottom;
    std::optional<double> zoom; // 1 is 100%

    bool operator==(const OutlineTarget&) const = default;

    // "This position": the page at that place, the zoom left to the reader when none.
    static OutlineTarget position(std::optional<double> left, std::optional<double> top,
                                  std::optional<double> zoom);

    // The PDF's name of the fit, without its slash: "XYZ", "FitBH".
    static const char* fitName(Fit fit);
    static std::optional<Fit> fitNamed(std::string_view name);
    // The numbers the fit takes, in the order the PDF writes them.
    static const std::vector<Number>& numbersOf(Fit fit);
    static const char* numberName(Number number);
    std::optional<double> number(Number which) const;
    std::optional<double>& number(Number which);

    // {"fit": "XYZ", "left": 72, "top": 700, "zoom": null}: the fit's numbers, null where the
    // reader decides.
    nlohmann::ordered_json toJson() const;
    // Strict: an object with a known "fit" and every number it takes (each a number or null),
    // and no number it does not take. Throws std::invalid_argument naming what is wrong.
    static OutlineTarget fromJson(const nlohmann::ordered_json& map);
    // A destination's view after its page, in PDF syntax: "[/XYZ 72 540.85 null]". None for
    // anything else.
    static std::optional<OutlineTarget> fromView(std::string_view syntax);

    // As the window names it: "top of page", "this position at 150%", "fit width".
    static QString describe(const std::optional<OutlineTarget>& target);
};

} // namespace quirewell
