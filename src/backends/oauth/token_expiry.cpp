#include "backends/oauth/token_expiry.h"

#include "platform/json/json_decoding_error.h"

#include <QRegularExpression>

namespace vellomar::TokenExpiry {

// Converts expiry moments to and from their stored text form and derives a token's expiry from the
// server's expires_in, rejecting stored text without a zone and lifetimes too large for the
// arithmetic.
QString text(const QDateTime& moment) {
    // Qt::UTC, not a UTC time zone: only the former is written with the "Z" designator.
    return QDateTime::fromSecsSinceEpoch(moment.toSecsSinceEpoch(), Qt::UTC).toString(Qt::ISODate);
}

QString renewalText(const QDateTime& answeredAt, std::int64_t expiresIn) {
    // Answered at 12:00:00Z with expiresIn 3600, the stored expiry is 12:59:00Z.
    return text(answeredAt.addSecs(expiresIn - 60));
}

std::optional<QDateTime> read(const QString& stored) {
    // The zone is required and fractional seconds are rejected, so only text in the form text()
    // writes is read.
    static const QRegularExpression internetDateTime(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!internetDateTime.match(stored).hasMatch()) {
        return std::nullopt;
    }
    const QDateTime moment = QDateTime::fromString(stored, Qt::ISODate);
    // The pattern checks shape alone; an impossible value such as month 13 fails here.
    if (!moment.isValid()) {
        return std::nullopt;
    }
    return moment;
}

std::int64_t lifetimeSeconds(const JsonRecord& answer) {
    const std::int64_t seconds = answer.integer(QStringLiteral("expires_in"));
    // The bound leaves about 2.2e17 seconds below the int64 limit, so expiresIn - 60 in
    // renewalText cannot overflow.
    if (seconds > 9'000'000'000'000'000 || seconds < -9'000'000'000'000'000) {
        throw JsonDecodingError("\"expires_in\" is not a whole number");
    }
    return seconds;
}

}  // namespace vellomar::TokenExpiry
