/*
 * Adapts the LinkedIn backend to BackendService. Uploads go through startUpload with LinkedIn's
 * fields. The configured flag comes from the backend. Disconnect passes no keychain items of its
 * own and leaves the deletion to the backend's disconnect.
 */
#include "core/services/linkedin_service.h"

namespace vellomar {

LinkedInService::LinkedInService(std::shared_ptr<LinkedInBackend> backend, KeychainManager keychain,
                                 PollSettings polling, QObject* parent)
    : BackendService(Platform::linkedin, std::move(backend), std::move(keychain), std::move(polling), parent) {}

void LinkedInService::upload(const QUrl& videoURL, const QString& title, const QString& commentary,
                             const QString& visibility, bool disableResharing, const std::optional<QUrl>& coverURL) {
    // The reference captures stay valid because startUpload calls the lambda before returning.
    startUpload(videoURL,
                [&] { backend_->upload(videoURL, title, commentary, visibility, disableResharing, coverURL); });
}

QFuture<void> LinkedInService::refreshConfigured() { return refreshConfiguredFromBackend(); }

QFuture<void> LinkedInService::disconnect() {
    // The key list is empty because the backend's disconnect removes the LinkedIn items itself;
    // configured is then refreshed.
    return forgetAccount([](LinkedInBackend& backend) { backend.disconnect(); }, {},
                         [this] { return refreshConfigured(); });
}

QFuture<void> LinkedInService::startAuth() {
    // Runs through callBackend, so a backend exception reaches the caller through the future.
    return callBackend([](LinkedInBackend& backend) { backend.startAuth(); });
}

std::optional<QString> LinkedInService::lastAuthError() const {
    // An in-memory read that never fails, so it needs no trip off the main thread.
    return backend_->lastAuthError();
}

}  // namespace vellomar
