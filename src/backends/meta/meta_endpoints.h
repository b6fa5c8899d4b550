#pragma once

#include "platform/deployment_settings.h"

#include <QString>

#include <optional>

namespace vellomar {

// What the Facebook and Instagram backends take from the deployment settings:
// the Meta hosts, the Graph API version, the relay and the Meta app's credentials.
struct MetaEndpoints {
    static constexpr char graphApiVersion[] = "v25.0";

    QString facebookWebHost;
    QString graphApiHost;
    QString instagramWebHost;
    QString relayUrl;
    QString relayToken;
    QString appId;
    QString appSecret;

    static MetaEndpoints from(const DeploymentSettings& settings);

    // "<Graph API host>/v25.0", no trailing slash.
    QString graphBase() const;
    // Whether a token or secret may be sent to the Graph API host: https, or
    // plain http on 127.0.0.1 (a local test host).
    bool graphTakesCredentials() const;
    // Whether a credential may go to this server-supplied address: https, or a
    // local test address while the Graph host is itself a local test host.
    bool mayReceiveCredentials(const QString& address) const;

    // The sentence naming the first deployment value a sign-in lacks or cannot
    // use (app id, app secret, relay address and token); absent when all is well.
    std::optional<QString> missingForSignIn() const;
    // The sentence naming a relay address or token that is not set.
    std::optional<QString> missingForRelay() const;
};

}  // namespace vellomar
