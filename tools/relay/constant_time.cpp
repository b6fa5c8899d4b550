#include "relay/constant_time.h"

#include <cstddef>

namespace vellomar {

bool constantTimeEquals(std::string_view given, std::string_view expected) {
    // Walks the expected text whatever the given one holds; a length mismatch
    // is folded into the result rather than returned early.
    unsigned difference = given.size() == expected.size() ? 0U : 1U;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const unsigned char a = i < given.size() ? static_cast<unsigned char>(given[i]) : 0U;
        difference |= a ^ static_cast<unsigned char>(expected[i]);
    }
    return difference == 0U;
}

}  // namespace vellomar
