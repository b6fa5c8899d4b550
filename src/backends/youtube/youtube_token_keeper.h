#pragma once

#include "backends/frame/cancellable_wait.h"
#include "backends/frame/task_context.h"
#include "backends/youtube/youtube_consent_request.h"
#include "core/keychain/keychain_manager.h"
#include "core/query_encoding.h"
#include "platform/deployment_settings.h"
#include "platform/http/http_client.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace vellomar {

// Keeps the Google tokens in the keychain: the code exchange at sign-in, and a
// valid access token on request, renewed with the refresh token once the
// stored expiry (60 s before Google's) has passed. Renewal is single-flight:
// callers that find the token expired together share one refresh request.
class YouTubeTokenKeeper {
public:
    YouTubeTokenKeeper(KeychainManager keychain, DeploymentSettings settings, HttpClient http, CancellableWait waits,
                       std::chrono::milliseconds requestTimeout);

    // A refresh token is stored and a valid access token can be had. Never throws.
    bool isConfigured();

    // The stored access token while it is valid, else a renewed one. Throws
    // YouTubeError::notAuthenticated, NetworkError, JsonDecodingError,
    // KeychainError, or TaskCancelled once `stop` is requested.
    QString validAccessToken(const std::stop_token& stop = {});

    // The authorisation-code grant of a sign-in; the tokens are stored only
    // while `task` is still the current sign-in.
    void exchangeCode(const QString& code, const YouTubeConsentRequest& consent, const TaskContext& task);

    // Throws the sentence for an installation without the Google client id or secret.
    void requireClient() const;

private:
    struct Renewal;

    std::optional<QString> storedValidToken() const;
    QString renewOnce(const std::stop_token& stop);
    QString refreshedAccessToken(const std::stop_token& stop);
    HttpRequest tokenRequest(const QueryPairs& fields) const;

    const KeychainManager keychain_;
    const DeploymentSettings settings_;
    const HttpClient http_;
    const CancellableWait waits_;
    const std::chrono::milliseconds requestTimeout_;

    std::mutex mutex_;
    std::shared_ptr<Renewal> renewal_;  // the refresh in flight, if any
};

}  // namespace vellomar
