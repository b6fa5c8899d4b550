#pragma once

#include "backends/frame/backend_frame.h"
#include "core/keychain/keychain_manager.h"
#include "core/services/backend_interfaces.h"

namespace vellomar {

// Publishes a video on the connected YouTube channel.
class NativeYouTubeBackend final : public YouTubeBackend {
public:
    explicit NativeYouTubeBackend(KeychainManager& keychain = KeychainManager::shared(),
                                  CancellableWait waits = CancellableWait());
    ~NativeYouTubeBackend() override;

    void upload(const QUrl& videoURL, const UploadMetadata& metadata) override;
    BackendProgress pollProgress() override { return frame_.pollProgress(); }
    // Stopping the run's token also cuts the transfer in flight.
    void cancelUpload() override { frame_.cancelUpload(); }
    void resetProgress() override { frame_.resetProgress(); }
    bool isConfigured() override;
    void startAuth() override;
    void cancelSignIn() override { frame_.cancelSignIn(); }

private:
    UploadOutcome runUpload(const UploadRun& run, const QUrl& videoURL, const UploadMetadata& metadata);

    KeychainManager& keychain_;
    BackendFrame frame_;
};

}  // namespace vellomar
