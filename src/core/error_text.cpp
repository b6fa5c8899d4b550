/*
 * Builds the text shown for a failed upload. An error's own sentence comes first. A fixed sentence
 * covers common network failures, and the caller's fallback covers the rest. Whichever text is
 * chosen passes through redactSecrets before it is returned.
 */
#include "core/error_text.h"

#include "core/described_error.h"
#include "platform/http/network_error.h"

namespace vellomar {

namespace {

QString chosenText(const std::exception& error, const QString& fallback) {
    if (const auto* described = dynamic_cast<const DescribedError*>(&error)) {
        // A present text wins even when empty; only absence falls through.
        if (described->errorDescription()) {
            return *described->errorDescription();
        }
    }
    if (const auto* network = dynamic_cast<const NetworkError*>(&error)) {
        // The kinds are paired: both disconnection kinds share one sentence, and both reachability
        // kinds share another.
        switch (network->kind()) {
        case NetworkError::Kind::notConnected:
        case NetworkError::Kind::connectionLost:
            return QStringLiteral("No internet connection \u2014 check your network and try again.");
        case NetworkError::Kind::timedOut:
            return QStringLiteral("Request timed out \u2014 check your connection and try again.");
        case NetworkError::Kind::cannotFindHost:
        case NetworkError::Kind::cannotConnect:
            return QStringLiteral("Could not reach the server \u2014 check your internet connection.");
        // Cancellation, TLS and other failures have no sentence of their own and get the fallback.
        case NetworkError::Kind::cancelled:
        case NetworkError::Kind::tls:
        case NetworkError::Kind::other:
            return fallback;
        }
    }
    return fallback;
}

}  // namespace

QString sanitisedUploadError(const std::exception& error, const QString& fallback) {
    return redactSecrets(chosenText(error, fallback));
}

// Skips the sentence choice entirely and redacts what() as it stands.
QString rawErrorText(const std::exception& error) { return redactSecrets(QString::fromUtf8(error.what())); }

QString sanitisedUploadError(const std::exception_ptr& error, const QString& fallback) {
    // A null pointer, like an exception not derived from std::exception, gives the fallback.
    if (!error) {
        return fallback;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return sanitisedUploadError(caught, fallback);
    } catch (...) {
        return fallback;
    }
}

}  // namespace vellomar
