#pragma once

#include "backends/frame/backend_frame.h"
#include "core/keychain/keychain_manager.h"
#include "core/services/backend_interfaces.h"

namespace vellomar {

// Publishes a Reel on the connected Instagram professional account.
class NativeInstagramBackend final : public InstagramBackend {
public:
    explicit NativeInstagramBackend(KeychainManager& keychain = KeychainManager::shared(),
                                    CancellableWait waits = CancellableWait());
    ~NativeInstagramBackend() override;

    void upload(const QUrl& videoURL, const QString& caption, bool shareToFeed,
                const std::optional<QUrl>& coverURL) override;
    BackendProgress pollProgress() override { return frame_.pollProgress(); }
    void cancelUpload() override { frame_.cancelUpload(); }
    void resetProgress() override { frame_.resetProgress(); }
    bool isConfigured() override;
    QUrl oauthURL() override;
    void setup() override;
    void cancelSignIn() override { frame_.cancelSignIn(); }

private:
    UploadOutcome runUpload(const UploadRun& run, const QUrl& videoURL, const QString& caption, bool shareToFeed,
                            const std::optional<QUrl>& coverURL);

    KeychainManager& keychain_;
    BackendFrame frame_;
};

}  // namespace vellomar
