#pragma once

#include <stdexcept>

namespace quirewell {

// A PDF that cannot be opened or read, with a message that reads well after
// "Could not load PDF: ".
class PdfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A PDF that needs a password: none was given, or the one given does not open it.
class PdfPasswordError : public PdfError {
public:
    explicit PdfPasswordError(bool passwordGiven);
    bool passwordGiven() const { return _passwordGiven; }

private:
    bool _passwordGiven;
};

inline PdfPasswordError::PdfPasswordError(bool passwordGiven)
    : PdfError(passwordGiven ? "the password does not open this PDF"
                             : "the PDF is protected by a password"),
      _passwordGiven(passwordGiven) {
}

} // namespace quirewell
