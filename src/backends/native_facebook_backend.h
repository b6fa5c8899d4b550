#pragma once

#include "backends/frame/backend_frame.h"
#include "core/keychain/keychain_manager.h"
#include "core/services/backend_interfaces.h"

namespace vellomar {

// Publishes a Reel on the connected Facebook Page.
class NativeFacebookBackend final : public FacebookBackend {
public:
    explicit NativeFacebookBackend(KeychainManager& keychain = KeychainManager::shared(),
                                   CancellableWait waits = CancellableWait());
    ~NativeFacebookBackend() override;

    void upload(const QUrl& videoURL, const QString& caption, const QString& title, bool postToFeed,
                const std::optional<QUrl>& coverURL) override;
    BackendProgress pollProgress() override { return frame_.pollProgress(); }
    void cancelUpload() override { frame_.cancelUpload(); }
    void resetProgress() override { frame_.resetProgress(); }
    bool isConfigured() override;
    std::optional<QUrl> oauthURL() override;
    void setup() override;
    void cancelSignIn() override { frame_.cancelSignIn(); }

private:
    UploadOutcome runUpload(const UploadRun& run, const QUrl& videoURL, const QString& caption, const QString& title,
                            bool postToFeed, const std::optional<QUrl>& coverURL);

    KeychainManager& keychain_;
    BackendFrame frame_;
};

}  // namespace vellomar
