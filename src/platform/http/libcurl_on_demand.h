#pragma once

namespace vellomar::libcurl_on_demand {

// The program calls libcurl through stubs that open it at the first request,
// not at start. Opens it if not yet; false when it cannot be opened.
bool load();

}  // namespace vellomar::libcurl_on_demand
