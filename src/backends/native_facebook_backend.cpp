#include "backends/native_facebook_backend.h"

#include "backends/unavailable_operation.h"

namespace vellomar {

NativeFacebookBackend::NativeFacebookBackend(KeychainManager& keychain, CancellableWait waits)
    : keychain_(keychain), frame_(BackendProfile::of(Platform::facebook), std::move(waits)) {}

NativeFacebookBackend::~NativeFacebookBackend() {
    frame_.shutdown();
}

void NativeFacebookBackend::upload(const QUrl& videoURL, const QString& caption, const QString& title,
                                   bool postToFeed, const std::optional<QUrl>& coverURL) {
    frame_.startUpload([this, videoURL, caption, title, postToFeed, coverURL](UploadRun& run) {
        return runUpload(run, videoURL, caption, title, postToFeed, coverURL);
    });
}

bool NativeFacebookBackend::isConfigured() {
    return false;
}

std::optional<QUrl> NativeFacebookBackend::oauthURL() {
    throw unavailableOperation(Platform::facebook);
}

void NativeFacebookBackend::setup() {
    throw unavailableOperation(Platform::facebook);
}

UploadOutcome NativeFacebookBackend::runUpload(const UploadRun& run, const QUrl&, const QString&, const QString&,
                                               bool, const std::optional<QUrl>&) {
    run.throwIfCancelled();
    throw unavailableOperation(Platform::facebook);
}

}  // namespace vellomar
