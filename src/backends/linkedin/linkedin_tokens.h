#pragma once

#include "backends/linkedin/linkedin_rest.h"
#include "core/keychain/keychain_manager.h"
#include "core/query_encoding.h"
#include "platform/deployment_settings.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>

namespace vellomar {

// The LinkedIn member's tokens in the keychain: the code exchange of a
// sign-in, the member lookup, and a valid access token on request, refreshed
// once its stored expiry (60 s before LinkedIn's) has passed. Failures are
// LinkedInError::notAuthenticated, KeychainError, JsonDecodingError or NetworkError.
class LinkedInTokens {
public:
    using Clock = std::function<QDateTime()>;
    // Runs a write of credentials, or refuses it (returns false) once the task
    // that asked for it is no longer current; absent: every write runs.
    using Commit = std::function<bool(const std::function<void()>&)>;

    static inline const QString oauthScopes = QStringLiteral("w_member_social, openid, profile");

    LinkedInTokens(const KeychainManager& keychain, const DeploymentSettings& settings, HttpSend send, Clock now,
                   Commit commit = Commit())
        : keychain_(keychain),
          settings_(settings),
          send_(std::move(send)),
          now_(std::move(now)),
          commit_(std::move(commit)) {}

    QString validAccessToken() const;
    QString refreshedAccessToken() const;
    void exchangeCodeForTokens(const QString& code, const QString& redirectURI) const;
    void fetchAndStorePersonId() const;

    // The consent page address, with the query items in LinkedIn's order.
    static QUrl consentAddress(const DeploymentSettings& settings, const QString& redirectURI, const QString& state);

private:
    HttpRequest tokenRequest(const QueryPairs& fields) const;
    // Throws TaskCancelled when the write is refused.
    void store(const std::function<void()>& write) const;

    const KeychainManager& keychain_;
    const DeploymentSettings& settings_;
    HttpSend send_;
    Clock now_;
    Commit commit_;
};

}  // namespace vellomar
