#pragma once

#include <string>
#include <string_view>

namespace vellomar {

// Request text as it may stand in a log line: printable ASCII as it is, every
// other byte (control characters, and all of UTF-8, where direction overrides
// and invisible characters hide) as \xNN, and the backslash doubled, so that
// a line shows exactly what was sent and can neither be split nor disguised.
std::string escapedForLog(std::string_view text);

}  // namespace vellomar
