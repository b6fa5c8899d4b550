/*
 * Builds one Google consent request: a redirect address on the listener's port, a fresh random
 * state and PKCE pair, and the consent page address made from these and the deployment settings.
 */
#include "backends/youtube/youtube_consent_request.h"

#include "backends/oauth/form_encoding.h"
#include "backends/oauth/random_token.h"

namespace vellomar {

YouTubeConsentRequest YouTubeConsentRequest::fresh(std::uint16_t port) {
    return {QStringLiteral("http://localhost:%1").arg(port), randomUrlSafeToken(32), PkcePair::generate()};
}

QUrl YouTubeConsentRequest::address(const DeploymentSettings& settings) const {
    const FormFields query = {
        {QStringLiteral("client_id"), settings.googleClientId},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("scope"), scope},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("access_type"), QStringLiteral("offline")},
        {QStringLiteral("prompt"), QStringLiteral("consent")},
        {QStringLiteral("state"), state},
        {QStringLiteral("code_challenge"), pkce.challenge},
        {QStringLiteral("code_challenge_method"), PkcePair::method},
    };
    // formEncoded percent-encodes every value, so the space between the two scopes goes out as %20
    // and StrictMode can parse the result.
    const QUrl url = QUrl::fromEncoded(settings.googleSignInHost.toUtf8() + "/o/oauth2/auth?" + formEncoded(query),
                                       QUrl::StrictMode);
    // A configured host without a scheme or host yields an empty QUrl, which startAuth treats as a
    // reason to stop before opening anything.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        return QUrl();
    }
    return url;
}

}  // namespace vellomar
