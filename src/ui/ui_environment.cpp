/*
 * Looks up the service for a platform: each of the four named platforms returns its matching
 * pointer, which may itself be null, while TikTok or any unlisted value returns null.
 */
#include "ui/ui_environment.h"

#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"

namespace vellomar {

PlatformService* UiEnvironment::service(Platform platform) const {
    switch (platform) {
    case Platform::facebook:
        return facebook;
    case Platform::instagram:
        return instagram;
    case Platform::linkedin:
        return linkedin;
    case Platform::youtube:
        return youtube;
    case Platform::tiktok:
        break;
    }
    return nullptr;
}

}  // namespace vellomar
