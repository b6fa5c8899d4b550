#pragma once

#include "core/described_error.h"
#include "core/models/platform.h"

namespace vellomar {

// Thrown by the account and upload operations of a platform whose protocol
// this build does not carry yet.
inline DescribedError unavailableOperation(Platform platform) {
    return DescribedError(displayName(platform) + QStringLiteral(" is not available in this version yet."));
}

}  // namespace vellomar
