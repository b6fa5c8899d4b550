#include "backends/native_instagram_backend.h"

#include "backends/unavailable_operation.h"

namespace vellomar {

NativeInstagramBackend::NativeInstagramBackend(KeychainManager& keychain, CancellableWait waits)
    : keychain_(keychain), frame_(BackendProfile::of(Platform::instagram), std::move(waits)) {}

NativeInstagramBackend::~NativeInstagramBackend() {
    frame_.shutdown();
}

void NativeInstagramBackend::upload(const QUrl& videoURL, const QString& caption, bool shareToFeed,
                                    const std::optional<QUrl>& coverURL) {
    frame_.startUpload([this, videoURL, caption, shareToFeed, coverURL](UploadRun& run) {
        return runUpload(run, videoURL, caption, shareToFeed, coverURL);
    });
}

bool NativeInstagramBackend::isConfigured() {
    return false;
}

QUrl NativeInstagramBackend::oauthURL() {
    throw unavailableOperation(Platform::instagram);
}

void NativeInstagramBackend::setup() {
    throw unavailableOperation(Platform::instagram);
}

UploadOutcome NativeInstagramBackend::runUpload(const UploadRun& run, const QUrl&, const QString&, bool,
                                                const std::optional<QUrl>&) {
    run.throwIfCancelled();
    throw unavailableOperation(Platform::instagram);
}

}  // namespace vellomar
