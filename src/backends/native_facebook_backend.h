/*
 * Declares the Facebook backend. Progress, cancellation, reset and the sign-in outcome are
 * answered by the frame, while upload, oauthURL, setup and isConfigured work from the stored
 * keychain, endpoints, settings and HTTP client.
 */
#pragma once

#include "backends/frame/backend_frame.h"
#include "backends/meta/meta_endpoints.h"
#include "core/keychain/keychain_manager.h"
#include "core/services/backend_interfaces.h"
#include "platform/deployment_settings.h"
#include "platform/http/http_client.h"

#include <functional>

namespace vellomar {

class RequestSender;

// Publishes a Reel on the connected Facebook Page.
class NativeFacebookBackend final : public FacebookBackend {
public:
    // Only the keychain has no default.
    explicit NativeFacebookBackend(KeychainManager keychain, CancellableWait waits = CancellableWait(),
                                   const DeploymentSettings& settings = DeploymentSettings(),
                                   HttpClient http = HttpClient());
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
    SignInOutcome signInOutcome() const noexcept override { return frame_.signInOutcome(); }

private:
    using Store = std::function<void(const QString& value, KeychainKey key)>;

    void pollForFBCode(const TaskContext& task, const QString& state);
    QString exchangeCodeForToken(const RequestSender& sender, const QString& code) const;
    // Writes the Page entries through store, which decides whether each write checks the task's
    // currency.
    void discoverPages(const RequestSender& sender, const QString& token, const Store& store) const;
    UploadOutcome runUpload(const UploadRun& run, const QUrl& videoURL, const QString& caption, const QString& title,
                            bool postToFeed, const std::optional<QUrl>& coverURL);

    // Every member but the frame is const; settings_ is kept for building the Reel link after an
    // upload.
    const KeychainManager keychain_;
    const MetaEndpoints endpoints_;
    const DeploymentSettings settings_;
    const HttpClient http_;
    // Declared last, so it is constructed after the members above and destroyed before them; the
    // destructor shuts it down earlier still.
    BackendFrame frame_;
};

}  // namespace vellomar
