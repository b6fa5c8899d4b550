#pragma once

#include "backends/oauth/pkce_pair.h"
#include "platform/deployment_settings.h"

#include <QString>
#include <QUrl>

#include <cstdint>

namespace vellomar {

// What one Google sign-in sends and must remember until its code exchange:
// the redirect address on the listener's port, a fresh state the listener
// checks, and the PKCE pair.
struct YouTubeConsentRequest {
    QString redirectUri;
    QString state;
    PkcePair pkce;

    static inline const QString scope =
        QStringLiteral("https://www.googleapis.com/auth/youtube.upload https://www.googleapis.com/auth/youtube");

    // New random state and verifier for a listener on `port`.
    static YouTubeConsentRequest fresh(std::uint16_t port);

    // The consent page address; invalid when the configured host gives none.
    QUrl address(const DeploymentSettings& settings) const;
};

}  // namespace vellomar
