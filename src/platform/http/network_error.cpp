/*
 * Defines the exception for a transfer that gave no HTTP answer and maps each of its kinds to a
 * short lowercase label. The exception keeps its kind and the original QString beside the
 * std::string copy that runtime_error stores.
 */
#include "platform/http/network_error.h"

namespace vellomar {

// what() gives the description converted with toStdString, and description() returns the QString
// unchanged.
NetworkError::NetworkError(Kind kind, const QString& description)
    : std::runtime_error(description.toStdString()), kind_(kind), description_(description) {}

QString networkErrorKindName(NetworkError::Kind kind) {
    switch (kind) {
    case NetworkError::Kind::notConnected:
        return QStringLiteral("not connected");
    case NetworkError::Kind::timedOut:
        return QStringLiteral("timed out");
    case NetworkError::Kind::cannotFindHost:
        return QStringLiteral("cannot find host");
    case NetworkError::Kind::cannotConnect:
        return QStringLiteral("cannot connect to host");
    case NetworkError::Kind::connectionLost:
        return QStringLiteral("connection lost");
    case NetworkError::Kind::cancelled:
        return QStringLiteral("cancelled");
    case NetworkError::Kind::tls:
        return QStringLiteral("secure connection failed");
    case NetworkError::Kind::other:
        return QStringLiteral("network error");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer, which
    // gets the same label as other.
    return QStringLiteral("network error");
}

}  // namespace vellomar
