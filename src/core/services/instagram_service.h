#pragma once

#include "core/models/token_info.h"
#include "core/services/backend_interfaces.h"
#include "core/services/backend_service.h"
#include "core/services/instagram_token_check.h"

namespace vellomar {

class InstagramService : public BackendService<InstagramBackend> {
    Q_OBJECT

public:
    InstagramService(std::shared_ptr<InstagramBackend> backend, DeploymentSettings hosts, KeychainManager keychain,
                     PollSettings polling = {}, HttpClient http = HttpClient(), QObject* parent = nullptr);

    void upload(const QUrl& videoURL, const QString& caption, bool shareToFeed, const std::optional<QUrl>& coverURL);

    // Every write is announced, even of an equal value.
    const TokenInfo& tokenInfo() const { return tokenInfo_; }

    // Decided from the keychain here; the backend is not asked.
    QFuture<void> refreshConfigured() override;
    QFuture<void> disconnect() override;
    // Checks the stored token with the Graph hosts; with none stored, no request is made.
    QFuture<void> refreshTokenInfo();

    // The stored business account id, absent when none is stored.
    std::optional<QString> storedBusinessAccountId() const;

    // Passed to the backend unchanged.
    QFuture<QUrl> oauthURL();
    QFuture<void> setup();

Q_SIGNALS:
    void tokenInfoChanged();

private:
    void setTokenInfo(const TokenInfo& info);

    TokenInfo tokenInfo_;
    InstagramTokenCheck tokenCheck_;
};

}  // namespace vellomar
