#include "backends/native_linkedin_backend.h"

#include "backends/unavailable_operation.h"

namespace vellomar {

NativeLinkedInBackend::NativeLinkedInBackend(KeychainManager& keychain, CancellableWait waits)
    : keychain_(keychain), frame_(BackendProfile::of(Platform::linkedin), std::move(waits)) {}

NativeLinkedInBackend::~NativeLinkedInBackend() {
    frame_.shutdown();
}

void NativeLinkedInBackend::upload(const QUrl& videoURL, const QString& title, const QString& commentary,
                                   const QString& visibility, bool disableResharing,
                                   const std::optional<QUrl>& coverURL) {
    frame_.startUpload(
        [this, videoURL, title, commentary, visibility, disableResharing, coverURL](UploadRun& run) {
            return runUpload(run, videoURL, title, commentary, visibility, disableResharing, coverURL);
        });
}

bool NativeLinkedInBackend::isConfigured() {
    return false;
}

void NativeLinkedInBackend::startAuth() {
    throw unavailableOperation(Platform::linkedin);
}

void NativeLinkedInBackend::disconnect() {
    // A sign-in still waiting for the browser must not store tokens afterwards.
    frame_.cancelSignIn();
    keychain_.removeAll({KeychainKey::liAccessToken, KeychainKey::liRefreshToken, KeychainKey::liTokenExpiry,
                         KeychainKey::liPersonId});
}

std::optional<QString> NativeLinkedInBackend::lastAuthError() noexcept {
    return frame_.withLock([this] { return lastAuthError_; });
}

UploadOutcome NativeLinkedInBackend::runUpload(const UploadRun& run, const QUrl&, const QString&, const QString&,
                                               const QString&, bool, const std::optional<QUrl>&) {
    run.throwIfCancelled();
    throw unavailableOperation(Platform::linkedin);
}

}  // namespace vellomar
