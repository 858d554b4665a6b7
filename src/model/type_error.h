#pragma once

#include <stdexcept>
#include <string>

namespace quirewell {

// A value read from outside (JSON, a draft, a write message) has the wrong type.
class TypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quirewell
