/*
 * Builds the Meta endpoints from the deployment settings and decides which addresses may receive
 * credentials and what a sign-in still lacks. Hosts are stored without trailing slashes, so
 * graphBase and the sign-in paths can append "/…" directly.
 */
#include "backends/meta/meta_endpoints.h"

#include "core/relay/relay_uploader.h"

#include <QUrl>

namespace vellomar {
namespace {

QString withoutTrailingSlashes(QString host) {
    while (host.endsWith(QLatin1Char('/'))) {
        host.chop(1);
    }
    return host;
}

bool isHttpsAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QString notSet(const char* what, const char* fileKey, const char* variable) {
    return QStringLiteral("The %1 is not set in the deployment settings (%2 in deployment.conf or %3).")
        .arg(QLatin1String(what), QLatin1String(fileKey), QLatin1String(variable));
}

}  // namespace

MetaEndpoints MetaEndpoints::from(const DeploymentSettings& settings) {
    return {withoutTrailingSlashes(settings.facebookWebHost),
            withoutTrailingSlashes(settings.graphApiHost),
            withoutTrailingSlashes(settings.instagramWebHost),
            withoutTrailingSlashes(settings.relayUrl),
            settings.relayToken,
            settings.metaAppId,
            settings.metaAppSecret};
}

QString MetaEndpoints::graphBase() const { return graphApiHost + QLatin1Char('/') + QLatin1String(graphApiVersion); }

bool MetaEndpoints::graphTakesCredentials() const {
    return isHttpsAddress(graphApiHost) || DeploymentSettings::isLocalTestHost(graphApiHost);
}

bool MetaEndpoints::mayReceiveCredentials(const QString& address) const {
    if (isHttpsAddress(address)) {
        return true;
    }
    // A non-https address passes only when both the Graph host and the address are local test
    // hosts. This keeps a local setup from sending credentials to some other plain-http host.
    return DeploymentSettings::isLocalTestHost(graphApiHost) && DeploymentSettings::isLocalTestHost(address);
}

std::optional<QString> MetaEndpoints::missingForSignIn() const {
    if (appId.isEmpty()) {
        return notSet("Meta app id", "meta/appId", "VELLOMAR_META_APP_ID");
    }
    if (appSecret.isEmpty()) {
        return notSet("Meta app secret", "meta/appSecret", "VELLOMAR_META_APP_SECRET");
    }
    // The relay check comes after the app values, so the first gap is named in this order: app id,
    // app secret, relay address, relay token.
    if (auto missing = missingForRelay()) {
        return missing;
    }
    // Reached only once both relay values are set; then the address itself must be usable.
    if (!RelayUploader{relayUrl, relayToken}.hasUsableBaseURL()) {
        return QStringLiteral("The relay address in the deployment settings must be an https origin without a path.");
    }
    return std::nullopt;
}

std::optional<QString> MetaEndpoints::missingForRelay() const {
    if (relayUrl.isEmpty()) {
        return notSet("relay address", "relay/url", "VELLOMAR_RELAY_URL");
    }
    if (relayToken.isEmpty()) {
        return notSet("relay token", "relay/token", "VELLOMAR_RELAY_TOKEN");
    }
    return std::nullopt;
}

}  // namespace vellomar
