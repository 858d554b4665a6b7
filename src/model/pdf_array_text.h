#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace quirewell {

// The simple PDF arrays an outline entry keeps as text, a destination's view "[/XYZ 72 540.85
// null]" or a colour "[1 0 0.5]": names, numbers and keywords, read without qpdf.
class PdfArrayText {
public:
    // The elements between the brackets; a name starts a new element even without a space
    // before it. None when the text is not in brackets.
    static std::optional<std::vector<std::string_view>> elements(std::string_view syntax);
    // A finite number, as PDF writes it ("72", "-.5", "+3"); none for anything else.
    static std::optional<double> number(std::string_view element);
};

} // namespace quirewell
