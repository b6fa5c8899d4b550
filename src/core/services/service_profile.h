#pragma once

#include "core/models/platform.h"

#include <QString>

#include <cstdint>

namespace vellomar {

// What differs between the four services' upload side.
struct ServiceProfile {
    Platform platform;
    QString firstMessage;
    double (*budgetSeconds)(std::int64_t fileSizeBytes);
    // The sentence of a start whose backend call failed, when the error has none of its own.
    QString startFailureFallback;

    static const ServiceProfile& of(Platform platform);
};

}  // namespace vellomar
