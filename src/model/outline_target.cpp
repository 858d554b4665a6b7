/*
 * Converts a bookmark's view between three forms: JSON, PDF array syntax and the words the window
 * shows. One table ties each fit to its PDF name and to the numbers it takes, in PDF order, and
 * the JSON writer and both readers walk that list. The readers look the fit up by name first,
 * because the fit decides which numbers may follow, then store each one through the number
 * accessor. The JSON reader throws on input it can't take, while the PDF reader returns nothing
 * when the first element is no known fit name.
 */
#include "model/outline_target.h"

#include "model/pdf_array_text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <stdexcept>

namespace quirewell {

namespace {

using Json = nlohmann::ordered_json;
using Fit = OutlineTarget::Fit;
using Number = OutlineTarget::Number;

struct FitInfo {
    Fit fit;
    const char* name;
    std::vector<Number> numbers;
};

// Rows must stay in the order the Fit enum declares its values, because fitName and numbersOf use
// the enum value as the index. The order of the numbers within a row matters too: fromView assigns
// PDF elements by position, so FitR must stay left, bottom, right, top.
const std::array<FitInfo, 8>& fits() {
    static const std::array<FitInfo, 8> all{{
        {Fit::xyz, "XYZ", {Number::left, Number::top, Number::zoom}},
        {Fit::fit, "Fit", {}},
        {Fit::fitH, "FitH", {Number::top}},
        {Fit::fitV, "FitV", {Number::left}},
        {Fit::fitR, "FitR", {Number::left, Number::bottom, Number::right, Number::top}},
        {Fit::fitB, "FitB", {}},
        {Fit::fitBH, "FitBH", {Number::top}},
        {Fit::fitBV, "FitBV", {Number::left}},
    }};
    return all;
}

QString percent(double zoom) {
    return QString::number(std::round(zoom * 1000) / 10) + QLatin1Char('%');
}

} // namespace

OutlineTarget OutlineTarget::position(std::optional<double> left, std::optional<double> top,
                                      std::optional<double> zoom) {
    // The fit keeps its default, xyz, the only one in the table that takes left, top and zoom
    // together.
    OutlineTarget target;
    target.left = left;
    target.top = top;
    target.zoom = zoom;
    return target;
}

const char* OutlineTarget::fitName(Fit fit) {
    return fits()[std::size_t(fit)].name;
}

std::optional<OutlineTarget::Fit> OutlineTarget::fitNamed(std::string_view name) {
    for (const FitInfo& info : fits()) {
        if (name == info.name) {
            return info.fit;
        }
    }
    return std::nullopt;
}

const std::vector<OutlineTarget::Number>& OutlineTarget::numbersOf(Fit fit) {
    return fits()[std::size_t(fit)].numbers;
}

const char* OutlineTarget::numberName(Number number) {
    // Indexed by the enum value, so the names must follow the order of Number. They double as the
    // JSON keys.
    static const std::array<const char*, 5> names{"left", "top", "right", "bottom", "zoom"};
    return names[std::size_t(number)];
}

std::optional<double> OutlineTarget::number(Number which) const {
    // The cast only reuses the switch below, which picks a member and changes nothing; the caller
    // gets a copy.
    return const_cast<OutlineTarget*>(this)->number(which);
}

// Returns a reference so that the readers can assign through it. Zoom is returned after the
// switch, which gives every path a return value.
std::optional<double>& OutlineTarget::number(Number which) {
    switch (which) {
    case Number::left:
        return left;
    case Number::top:
        return top;
    case Number::right:
        return right;
    case Number::bottom:
        return bottom;
    case Number::zoom:
        break;
    }
    return zoom;
}

Json OutlineTarget::toJson() const {
    Json map = Json::object();
    map["fit"] = fitName(fit);
    for (const Number which : numbersOf(fit)) {
        const std::optional<double> value = number(which);
        // Whole numbers print as such: "72", not "72.0".
        if (!value) {
            // An unset number is written as null and not left out, because fromJson refuses a
            // target that lacks one of its fit's keys.
            map[numberName(which)] = nullptr;
        } else if (std::trunc(*value) == *value && std::abs(*value) < 1e15) {
            // The bound of 1e15 keeps the value well inside the integer's range and within what a
            // double holds exactly. 540.85, or anything larger, is written as a double.
            map[numberName(which)] = static_cast<std::int64_t>(*value);
        } else {
            map[numberName(which)] = *value;
        }
    }
    return map;
}

OutlineTarget OutlineTarget::fromJson(const Json& map) {
    if (!map.is_object()) {
        throw std::invalid_argument("a \"target\" must be an object with \"fit\", or null");
    }
    const auto fitValue = map.find("fit");
    if (fitValue == map.end() || !fitValue->is_string()) {
        throw std::invalid_argument("a \"target\" needs a \"fit\": XYZ, Fit, FitH, FitV, FitR, "
                                    "FitB, FitBH or FitBV");
    }
    const std::optional<Fit> fit = fitNamed(fitValue->get_ref<const std::string&>());
    if (!fit) {
        throw std::invalid_argument("unknown fit \"" + fitValue->get<std::string>() +
                                    "\" (XYZ, Fit, FitH, FitV, FitR, FitB, FitBH or FitBV)");
    }
    OutlineTarget target;
    target.fit = *fit;
    const std::vector<Number>& numbers = numbersOf(*fit);
    // Refuses keys the fit has no use for, such as "zoom" with FitH, which would otherwise be lost
    // without a word.
    for (const auto& [key, value] : map.items()) {
        if (key == "fit") {
            continue;
        }
        bool taken = false;
        for (const Number which : numbers) {
            taken = taken || key == numberName(which);
        }
        if (!taken) {
            throw std::invalid_argument("a " + std::string(fitName(*fit)) + " target takes no \"" +
                                        key + "\"");
        }
    }
    // Each number of the fit must be present, even if null; a null leaves the member unset.
    for (const Number which : numbers) {
        const auto value = map.find(numberName(which));
        if (value == map.end()) {
            throw std::invalid_argument("a " + std::string(fitName(*fit)) + " target needs \"" +
                                        numberName(which) + "\" (a number, or null)");
        }
        if (value->is_null()) {
            continue;
        }
        if (!value->is_number() || !std::isfinite(value->get<double>())) {
            throw std::invalid_argument("a target's \"" + std::string(numberName(which)) +
                                        "\" must be a number or null");
        }
        target.number(which) = value->get<double>();
    }
    // Only XYZ can have set a zoom here. Zero is accepted, and describe shows it as no zoom.
    if (target.zoom && *target.zoom < 0) {
        throw std::invalid_argument("a target's \"zoom\" must not be negative");
    }
    return target;
}

std::optional<OutlineTarget> OutlineTarget::fromView(std::string_view syntax) {
    const std::optional<std::vector<std::string_view>> elements = PdfArrayText::elements(syntax);
    // The first element must be a slash with at least one character after it, which also makes the
    // substr below valid.
    if (!elements || elements->empty() || elements->front().size() < 2 ||
        elements->front().front() != '/') {
        return std::nullopt;
    }
    const std::optional<Fit> fit = fitNamed(elements->front().substr(1));
    if (!fit) {
        return std::nullopt;
    }
    OutlineTarget target;
    target.fit = *fit;
    const std::vector<Number>& numbers = numbersOf(*fit);
    // Numbers missing or not numbers are what a reader makes of them: left to it.
    for (std::size_t i = 0; i < numbers.size() && i + 1 < elements->size(); ++i) {
        // Element 0 is the fit's name, so number i sits at i + 1: in "[/XYZ 72 540.85 null]" left
        // comes from element 1 and top from element 2. Elements beyond the fit's numbers are
        // ignored.
        target.number(numbers[i]) = PdfArrayText::number((*elements)[i + 1]);
    }
    return target;
}

QString OutlineTarget::describe(const std::optional<OutlineTarget>& target) {
    if (!target) {
        return QStringLiteral("top of page");
    }
    switch (target->fit) {
    case Fit::xyz:
        // A zoom of 0 is no zoom, as null is.
        return target->zoom && *target->zoom > 0
                   ? QStringLiteral("this position at ") + percent(*target->zoom)
                   : QStringLiteral("this position");
    case Fit::fit:
        return QStringLiteral("fit page");
    case Fit::fitH:
        return QStringLiteral("fit width");
    case Fit::fitV:
        return QStringLiteral("fit height");
    case Fit::fitR:
        return QStringLiteral("fit box");
    case Fit::fitB:
        return QStringLiteral("fit contents");
    case Fit::fitBH:
        return QStringLiteral("fit contents width");
    case Fit::fitBV:
        return QStringLiteral("fit contents height");
    }
    // Reached only by a value outside the enum, since each named fit returns above.
    return {};
}

} // namespace quirewell
