#pragma once

#include "core/models/platform.h"
#include "core/models/upload_progress.h"

#include <QList>

namespace vellomar {

class FacebookService;
class InstagramService;
class LinkedInService;
class PlatformService;
class YouTubeService;

// The four platform services, as the composition root hands them on. Not owning.
struct PlatformServices {
    FacebookService* facebook = nullptr;
    InstagramService* instagram = nullptr;
    LinkedInService* linkedin = nullptr;
    YouTubeService* youtube = nullptr;

    // The service of a platform; none for a platform without one (TikTok) or one not handed over.
    PlatformService* forPlatform(Platform platform) const;
    // The progress of a platform's upload; idle for a platform without a service.
    UploadProgress progressOf(Platform platform) const;
    // The services handed over, in platform order.
    QList<PlatformService*> all() const;
    // These, when all four were handed over; a missing one is a wiring fault
    // (std::logic_error with `what`), found at construction instead of at a click.
    const PlatformServices& requireAll(const char* what) const;
};

}  // namespace vellomar
