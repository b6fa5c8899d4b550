#pragma once

#include <string_view>

namespace vellomar {

// Compares two texts in a time that depends on their lengths only, never on
// where they first differ, so a caller cannot guess a token byte by byte.
bool constantTimeEquals(std::string_view given, std::string_view expected);

}  // namespace vellomar
