#pragma once

#include "core/models/platform.h"

#include <QString>

namespace vellomar {

// Where the four backends' frames differ: one row per platform.
struct BackendProfile {
    Platform platform;
    QString firstMessage;        // written by the upload entry
    QString runCancelledStatus;  // written by a run that ends by cancellation
    QString cancelStatus;        // written by cancelUpload
    QString fallback;            // user text of an error ending without one of its own

    // Facebook, Instagram, LinkedIn or YouTube.
    static const BackendProfile& of(Platform platform);
};

}  // namespace vellomar
