#pragma once

#include <string>

namespace vellomar::libcurl_on_demand {

// The program calls libcurl through stubs that open it at the first request,
// not at start. Opens it if not yet; false when it cannot be opened.
bool load();
// After a load() that failed: why, as the dynamic loader says it.
const std::string& failure();

}  // namespace vellomar::libcurl_on_demand
