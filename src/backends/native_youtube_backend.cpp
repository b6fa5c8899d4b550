#include "backends/native_youtube_backend.h"

#include "backends/unavailable_operation.h"

namespace vellomar {

NativeYouTubeBackend::NativeYouTubeBackend(KeychainManager& keychain, CancellableWait waits)
    : keychain_(keychain), frame_(BackendProfile::of(Platform::youtube), std::move(waits)) {}

NativeYouTubeBackend::~NativeYouTubeBackend() {
    frame_.shutdown();
}

void NativeYouTubeBackend::upload(const QUrl& videoURL, const UploadMetadata& metadata) {
    frame_.startUpload([this, videoURL, metadata](UploadRun& run) { return runUpload(run, videoURL, metadata); });
}

bool NativeYouTubeBackend::isConfigured() {
    return false;
}

void NativeYouTubeBackend::startAuth() {
    throw unavailableOperation(Platform::youtube);
}

UploadOutcome NativeYouTubeBackend::runUpload(const UploadRun& run, const QUrl&, const UploadMetadata&) {
    run.throwIfCancelled();
    throw unavailableOperation(Platform::youtube);
}

}  // namespace vellomar
