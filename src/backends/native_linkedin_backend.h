#pragma once

#include "backends/frame/backend_frame.h"
#include "backends/linkedin/linkedin_upload_budget.h"
#include "backends/loopback/loopback_config.h"
#include "core/keychain/keychain_manager.h"
#include "core/services/backend_interfaces.h"
#include "platform/deployment_settings.h"
#include "platform/http/http_client.h"
#include "platform/url_opener.h"

#include <future>

namespace vellomar {

// Publishes a video post for the connected LinkedIn member.
class NativeLinkedInBackend final : public LinkedInBackend {
public:
    // `openURL` is called from the thread that calls startAuth; the
    // application's opener hands the address to the main thread itself.
    explicit NativeLinkedInBackend(KeychainManager keychain, CancellableWait waits = CancellableWait(),
                                   DeploymentSettings settings = DeploymentSettings::load(),
                                   UrlOpener openURL = UrlOpener(),
                                   LoopbackConfig loopback = LoopbackConfig::linkedIn(),
                                   HttpClient http = HttpClient());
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
    SignInOutcome signInOutcome() const noexcept override { return frame_.signInOutcome(); }

private:
    void waitForPreviousListener();

    const KeychainManager keychain_;
    const DeploymentSettings settings_;
    const UrlOpener openURL_;
    const LoopbackConfig loopback_;
    const HttpClient client_;
    // Guarded by the frame's mutex.
    std::optional<QString> lastAuthError_;
    LinkedInUploadBudget budget_;
    // Ready once the latest sign-in's listener has closed, which frees the port.
    std::shared_future<void> listenerClosed_;
    BackendFrame frame_;
};

}  // namespace vellomar
