#pragma once

#include "backends/loopback/loopback_config.h"

#include <chrono>

namespace vellomar {

// The YouTube backend's time limits and listener; tests shorten them.
struct YouTubeBackendOptions {
    // Longest stretch with no byte moving in any one request.
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(60)};
    LoopbackConfig loopback = LoopbackConfig::youTube();
};

}  // namespace vellomar
