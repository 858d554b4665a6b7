#pragma once

#include <stdexcept>

namespace quirewell {

// A PDF that cannot be opened or read, with a message that reads well after
// "Could not load PDF: ".
class PdfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quirewell
