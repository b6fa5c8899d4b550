/*
 * Runs the Instagram account on top of BackendService. Uploads go through startUpload. The
 * configured flag is read straight from the keychain. tokenInfo holds the result of an
 * InstagramTokenCheck of the stored access token, made in a background task. Disconnect deletes
 * only the Instagram token and business id, then refreshes configured and after that the token
 * info, in that order.
 */
#include "core/services/instagram_service.h"

namespace vellomar {

InstagramService::InstagramService(std::shared_ptr<InstagramBackend> backend, DeploymentSettings hosts,
                                   KeychainManager keychain, PollSettings polling, HttpClient http, QObject* parent)
    : BackendService(Platform::instagram, std::move(backend), std::move(keychain), std::move(polling), parent),
      tokenCheck_(std::move(hosts), std::move(http)) {}

void InstagramService::upload(const QUrl& videoURL, const QString& caption, bool shareToFeed,
                              const std::optional<QUrl>& coverURL) {
    startUpload(videoURL, [&] { backend_->upload(videoURL, caption, shareToFeed, coverURL); });
}

void InstagramService::setTokenInfo(const TokenInfo& info) {
    tokenInfo_ = info;
    Q_EMIT tokenInfoChanged();
}

QFuture<void> InstagramService::refreshConfigured() {
    // Configured needs both the token and the business id; either one alone counts as not
    // connected.
    return refreshConfiguredBy([keychain = keychain_] {
        return keychain.load(KeychainKey::igAccessToken).has_value() &&
               keychain.load(KeychainKey::igBusinessId).has_value();
    });
}

QFuture<void> InstagramService::refreshTokenInfo() {
    const std::optional<QString> token = keychain_.load(KeychainKey::igAccessToken);
    if (!token) {
        // With no token the status is missing and no request is sent; the returned future is
        // already finished.
        setTokenInfo({Platform::instagram, TokenStatus::missing, std::nullopt, QString()});
        return finishedFuture();
    }
    // The check and the token are copied into the lambda, so the blocking requests read nothing of
    // this object while they run.
    auto checked = runInBackground([check = tokenCheck_, token = *token] { return check.validate(token); });
    // The check never throws, so done.result() always holds a TokenInfo to write.
    return continueOn(this, checked, [this](QFuture<TokenInfo> done) { setTokenInfo(done.result()); });
}

QFuture<void> InstagramService::disconnect() {
    // The Facebook Page id belongs to the Facebook connection: deleting it here
    // would leave Facebook reading as connected with no Page to upload to.
    return forgetAccount(
        [](InstagramBackend& backend) { backend.cancelSignIn(); },
        {KeychainKey::igAccessToken, KeychainKey::igBusinessId},
        [this] { return continueOn(this, refreshConfigured(), [this](QFuture<void>) { return refreshTokenInfo(); }); });
}

// Read on each call rather than kept in memory, so it follows the keychain.
std::optional<QString> InstagramService::storedBusinessAccountId() const {
    return keychain_.load(KeychainKey::igBusinessId);
}

QFuture<QUrl> InstagramService::oauthURL() {
    return callBackend([](InstagramBackend& backend) { return backend.oauthURL(); });
}

QFuture<void> InstagramService::setup() {
    return callBackend([](InstagramBackend& backend) { backend.setup(); });
}

}  // namespace vellomar
