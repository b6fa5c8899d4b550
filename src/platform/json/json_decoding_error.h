#pragma once

#include <stdexcept>

namespace vellomar {

// An answer that is not the JSON record its reader expects. The text names the
// member and what was wrong with it, never the member's value.
class JsonDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vellomar
