#pragma once

#include "backends/frame/backend_frame.h"
#include "backends/youtube/youtube_backend_options.h"
#include "backends/youtube/youtube_token_keeper.h"
#include "core/keychain/keychain_manager.h"
#include "core/services/backend_interfaces.h"
#include "platform/deployment_settings.h"
#include "platform/http/http_client.h"
#include "platform/url_opener.h"

namespace vellomar {

// Publishes a video on the connected YouTube channel: Google sign-in through
// the loopback listener, token upkeep, and one resumable upload per run.
class NativeYouTubeBackend final : public YouTubeBackend {
public:
    explicit NativeYouTubeBackend(KeychainManager keychain, CancellableWait waits = CancellableWait(),
                                  DeploymentSettings settings = DeploymentSettings::load(),
                                  UrlOpener openUrl = desktopUrlOpener(),
                                  YouTubeBackendOptions options = YouTubeBackendOptions(),
                                  HttpClient http = HttpClient());
    ~NativeYouTubeBackend() override;

    void upload(const QUrl& videoURL, const UploadMetadata& metadata) override;
    BackendProgress pollProgress() override { return frame_.pollProgress(); }
    // Stopping the run's token also cuts the transfer in flight.
    void cancelUpload() override { frame_.cancelUpload(); }
    void resetProgress() override { frame_.resetProgress(); }
    // May renew the access token: call it off the main thread.
    bool isConfigured() override;
    // Opens the listener and the consent page, then returns; the sign-in task
    // waits for the browser and stores the tokens. Throws oauthServerFailed, or
    // at once when the installation has no Google client id or secret. The
    // opener is called on the calling thread.
    void startAuth() override;
    void cancelSignIn() override { frame_.cancelSignIn(); }
    SignInOutcome signInOutcome() const noexcept override { return frame_.signInOutcome(); }

private:
    UploadOutcome runUpload(const UploadRun& run, const QUrl& videoURL, const UploadMetadata& metadata);

    const DeploymentSettings settings_;
    const UrlOpener openUrl_;
    const YouTubeBackendOptions options_;
    const HttpClient http_;
    YouTubeTokenKeeper tokens_;
    BackendFrame frame_;
};

}  // namespace vellomar
