/*
 * Builds the two platform presets of the sign-in listener's settings and turns a listener failure
 * into the matching platform error. Each preset stores a pointer to raiseAs, instantiated for its
 * platform's error type, and fail goes through that pointer.
 */
#include "backends/loopback/loopback_config.h"

#include "core/errors/linkedin_error.h"
#include "core/errors/youtube_error.h"

#include <stdexcept>

namespace vellomar {
namespace {

template <typename Error>
[[noreturn]] void raiseAs(LoopbackFailure failure) {
    switch (failure) {
    case LoopbackFailure::serverFailed:
        throw Error::oauthServerFailed();
    case LoopbackFailure::timedOut:
        throw Error::oauthTimeout();
    case LoopbackFailure::callbackMissing:
        throw Error::oauthCallbackMissing();
    }
    // Reached only for a value outside the three enumerators, so the function still never returns.
    throw Error::oauthTimeout();
}

}  // namespace

LoopbackConfig LoopbackConfig::linkedIn() {
    LoopbackConfig config;
    config.platform = Platform::linkedin;
    config.port = 8745;
    config.callbackPath = QStringLiteral("/callback");
    config.heading = QStringLiteral("LinkedIn connected!");
    config.raise = &raiseAs<LinkedInError>;
    return config;
}

LoopbackConfig LoopbackConfig::youTube() {
    LoopbackConfig config;
    config.platform = Platform::youtube;
    // Port 0 lets the listener's constructor take whatever port the system assigns.
    config.port = 0;
    // A redirect address without a path arrives as "/".
    config.callbackPath = QStringLiteral("/");
    config.heading = QStringLiteral("YouTube connected!");
    config.raise = &raiseAs<YouTubeError>;
    return config;
}

QByteArray LoopbackConfig::successPage() const {
    return "<html><body style='font-family:system-ui;padding:40px'><h1>&#x2705; " + heading.toUtf8() +
           "</h1><p>Return to Vellomar \u2014 you can close this tab.</p></body></html>";
}

void LoopbackConfig::fail(LoopbackFailure failure) const {
    if (raise) {
        raise(failure);
    }
    // Reached only when raise is null, as in a default-built config; fail must still not return.
    throw std::logic_error("loopback listener without an error type");
}

}  // namespace vellomar
