/*
 * Keeps the fixed upload profile of each platform that has a service in a function-local static
 * table, built on first use, and hands out references to its entries.
 */
#include "core/services/service_profile.h"

#include "core/error_text.h"
#include "core/upload_timeouts.h"

#include <stdexcept>

namespace vellomar {

const ServiceProfile& ServiceProfile::of(Platform platform) {
    static const ServiceProfile profiles[] = {
        {Platform::facebook, QStringLiteral("Starting upload\u2026"), &UploadTimeouts::uploadTimeoutSeconds,
         UploadFallback::facebook},
        {Platform::instagram, QStringLiteral("Starting upload\u2026"), &UploadTimeouts::uploadTimeoutSeconds,
         UploadFallback::instagram},
        {Platform::linkedin, QStringLiteral("Connecting to LinkedIn\u2026"),
         &UploadTimeouts::linkedInUploadTimeoutSeconds, UploadFallback::linkedIn},
        {Platform::youtube, QStringLiteral("Connecting to YouTube\u2026"), &UploadTimeouts::uploadTimeoutSeconds,
         UploadFallback::youTube},
    };
    // A linear search over the four entries; the returned reference stays valid for the whole
    // program.
    for (const ServiceProfile& profile : profiles) {
        if (profile.platform == platform) {
            return profile;
        }
    }
    // TikTok has no entry and ends here, so constructing a PlatformService for it throws.
    throw std::invalid_argument("no service for this platform");
}

}  // namespace vellomar
