/*
 * Returns a platform's row from a table of four profiles, built on the first call.
 */
#include "backends/frame/backend_profile.h"

#include "core/error_text.h"

#include <stdexcept>

namespace vellomar {

const BackendProfile& BackendProfile::of(Platform platform) {
    const QString cancelled = QStringLiteral("cancelled");
    const QString idle = QStringLiteral("idle");
    // Built once; Instagram writes "idle" on cancelUpload, and YouTube writes "idle" when a run
    // ends by cancellation.
    static const BackendProfile profiles[] = {
        {Platform::facebook, QStringLiteral("Starting upload\u2026"), cancelled, cancelled, UploadFallback::facebook},
        {Platform::instagram, QStringLiteral("Starting upload\u2026"), idle, cancelled, UploadFallback::instagram},
        {Platform::linkedin, QStringLiteral("Connecting to LinkedIn\u2026"), cancelled, cancelled,
         UploadFallback::linkedIn},
        {Platform::youtube, QStringLiteral("Connecting to YouTube\u2026"), cancelled, idle, UploadFallback::youTube},
    };
    for (const auto& profile : profiles) {
        if (profile.platform == platform) {
            return profile;
        }
    }
    // Any other platform value ends up here.
    throw std::invalid_argument("no backend for this platform");
}

}  // namespace vellomar
