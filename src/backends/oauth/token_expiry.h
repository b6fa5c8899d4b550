#pragma once

#include "platform/json/json_record.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace vellomar::TokenExpiry {

// The stored form of an expiry: ISO 8601 in UTC with the "Z" designator, whole seconds.
QString text(const QDateTime& moment);
// The expiry stored for a token answered at `answeredAt`: a minute before the platform's own limit.
QString renewalText(const QDateTime& answeredAt, std::int64_t expiresIn);
// Reads a stored expiry as strictly as it is written: a time without its zone is no expiry.
std::optional<QDateTime> read(const QString& stored);
// The answer's "expires_in", bounded so the expiry arithmetic cannot overflow.
std::int64_t lifetimeSeconds(const JsonRecord& answer);

}  // namespace vellomar::TokenExpiry
