#pragma once

#include "core/models/platform.h"
#include "core/models/upload_progress.h"

#include <QString>

namespace vellomar {

// A platform's entry in the tray menu's upload status: "Facebook — Idle",
// "Instagram — 42%", "YouTube — Done", …
QString trayStatusText(Platform platform, const UploadProgress& progress);

}  // namespace vellomar
