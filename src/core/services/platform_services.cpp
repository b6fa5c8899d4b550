/*
 * Looks up the platform services held in a PlatformServices bundle, treating TikTok and any
 * pointer left null as having no service.
 */
#include "core/services/platform_services.h"

#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"

#include <stdexcept>

namespace vellomar {

PlatformService* PlatformServices::forPlatform(Platform platform) const {
    switch (platform) {
    case Platform::facebook:
        return facebook;
    case Platform::instagram:
        return instagram;
    case Platform::linkedin:
        return linkedin;
    case Platform::youtube:
        return youtube;
    // TikTok has no service; leaving the switch returns null, the same as a service that was never
    // handed over.
    case Platform::tiktok:
        break;
    }
    return nullptr;
}

UploadProgress PlatformServices::progressOf(Platform platform) const {
    const PlatformService* service = forPlatform(platform);
    return service ? service->progress() : UploadProgress::idle();
}

QList<PlatformService*> PlatformServices::all() const {
    QList<PlatformService*> services;
    // The order follows servedPlatforms(), and null pointers are skipped, so the list can hold
    // fewer than four.
    for (const Platform platform : servedPlatforms()) {
        if (PlatformService* service = forPlatform(platform)) services.append(service);
    }
    return services;
}

const PlatformServices& PlatformServices::requireAll(const char* what) const {
    // Checks only the four pointers; it does not compare them with servedPlatforms().
    if (!facebook || !instagram || !linkedin || !youtube) {
        throw std::logic_error(what);
    }
    return *this;
}

}  // namespace vellomar
