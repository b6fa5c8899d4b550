#pragma once

#include "core/models/platform.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vellomar {

enum class TokenStatus { ok, warning, expired, missing, unknown };

// Deliberately without equality: observers hear of every write.
struct TokenInfo {
    Platform platform = Platform::instagram;
    TokenStatus status = TokenStatus::unknown;
    std::optional<QDateTime> expiresAt;
    QString message;
};

}  // namespace vellomar
