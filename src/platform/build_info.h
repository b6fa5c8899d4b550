#pragma once

#include <QString>

namespace vellomar::build_info {

// The release version, from the project version of the build ("1.0.0").
QString version();
// The commit that was built (a short hash), or "—" when unknown.
QString buildId();

}  // namespace vellomar::build_info
