#pragma once

#include "backends/frame/backend_frame.h"
#include "backends/meta/meta_endpoints.h"
#include "backends/meta/meta_sign_in.h"
#include "core/keychain/keychain_manager.h"
#include "core/services/backend_interfaces.h"
#include "platform/deployment_settings.h"
#include "platform/http/http_client.h"
#include "platform/preferences.h"

#include <memory>

namespace vellomar {

class RequestSender;

// Publishes a Reel on the connected Instagram professional account.
class NativeInstagramBackend final : public InstagramBackend {
public:
    // The scopes the Instagram sign-in asks for; the Instagram tab shows them too.
    static inline const QString oauthScopes = QString::fromLatin1(instagramOAuthScopes);

    // The preferences keep when the token was last renewed; the backend holds a share
    // of them, as its account set-up may still run on the thread pool at quit.
    NativeInstagramBackend(KeychainManager keychain, CancellableWait waits, const DeploymentSettings& settings,
                           std::shared_ptr<Preferences> preferences, HttpClient http = HttpClient());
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
    SignInOutcome signInOutcome() const noexcept override { return frame_.signInOutcome(); }

private:
    void refreshTokenIfNeeded(const RequestSender& sender);
    void pollForIGCode(const TaskContext& task, const QString& state);
    void exchangeCodeForToken(const TaskContext& task, const RequestSender& sender, const QString& code);
    UploadOutcome runUpload(const UploadRun& run, const QUrl& videoURL, const QString& caption, bool shareToFeed,
                            const std::optional<QUrl>& coverURL);

    const KeychainManager keychain_;
    const MetaEndpoints endpoints_;
    const std::shared_ptr<Preferences> preferences_;
    const HttpClient http_;
    BackendFrame frame_;
};

}  // namespace vellomar
