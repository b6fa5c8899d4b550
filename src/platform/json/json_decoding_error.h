#pragma once

#include <stdexcept>
#include <string>

namespace vellomar {

// An answer that is not the JSON record its reader expects. The detail names the
// member and what was wrong with it, never the member's value: answers carry tokens.
class JsonDecodingError : public std::runtime_error {
public:
    explicit JsonDecodingError(const std::string& detail)
        : std::runtime_error("The answer could not be read: " + detail) {}
};

}  // namespace vellomar
