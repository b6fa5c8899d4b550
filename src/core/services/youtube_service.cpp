/*
 * Adapts the YouTube backend to BackendService. Uploads go through startUpload with the metadata,
 * and the configured flag comes from the backend. Disconnect cancels any waiting sign-in and
 * deletes the three stored YouTube token items before refreshing.
 */
#include "core/services/youtube_service.h"

namespace vellomar {

YouTubeService::YouTubeService(std::shared_ptr<YouTubeBackend> backend, KeychainManager keychain, PollSettings polling,
                               QObject* parent)
    : BackendService(Platform::youtube, std::move(backend), std::move(keychain), std::move(polling), parent) {}

void YouTubeService::upload(const QUrl& videoURL, const UploadMetadata& metadata) {
    // The metadata is captured by reference, which holds because startUpload calls the lambda
    // before this returns.
    startUpload(videoURL, [&] { backend_->upload(videoURL, metadata); });
}

QFuture<void> YouTubeService::refreshConfigured() { return refreshConfiguredFromBackend(); }

QFuture<void> YouTubeService::disconnect() {
    // The token expiry is deleted along with both tokens, so nothing of the YouTube sign-in stays
    // in the keychain.
    return forgetAccount([](YouTubeBackend& backend) { backend.cancelSignIn(); },
                         {KeychainKey::ytAccessToken, KeychainKey::ytRefreshToken, KeychainKey::ytTokenExpiry},
                         [this] { return refreshConfigured(); });
}

QFuture<void> YouTubeService::startAuth() {
    return callBackend([](YouTubeBackend& backend) { backend.startAuth(); });
}

}  // namespace vellomar
