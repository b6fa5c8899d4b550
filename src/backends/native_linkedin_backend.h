#pragma once

#include "backends/frame/backend_frame.h"
#include "core/keychain/keychain_manager.h"
#include "core/services/backend_interfaces.h"

namespace vellomar {

// Publishes a video post for the connected LinkedIn member.
class NativeLinkedInBackend final : public LinkedInBackend {
public:
    explicit NativeLinkedInBackend(KeychainManager& keychain = KeychainManager::shared(),
                                   CancellableWait waits = CancellableWait());
    ~NativeLinkedInBackend() override;

    void upload(const QUrl& videoURL, const QString& title, const QString& commentary, const QString& visibility,
                bool disableResharing, const std::optional<QUrl>& coverURL) override;
    BackendProgress pollProgress() override { return frame_.pollProgress(); }
    void cancelUpload() override { frame_.cancelUpload(); }
    void resetProgress() override { frame_.resetProgress(); }
    bool isConfigured() override;
    void startAuth() override;
    void disconnect() override;
    std::optional<QString> lastAuthError() noexcept override;

private:
    UploadOutcome runUpload(const UploadRun& run, const QUrl& videoURL, const QString& title,
                            const QString& commentary, const QString& visibility, bool disableResharing,
                            const std::optional<QUrl>& coverURL);

    KeychainManager& keychain_;
    std::optional<QString> lastAuthError_;  // guarded by the frame's mutex
    BackendFrame frame_;
};

}  // namespace vellomar
