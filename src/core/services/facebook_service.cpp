/*
 * Connects the Facebook account and uploads to it through the shared BackendService steps. Uploads
 * go through startUpload. Each refresh copies the stored Page name from the keychain into an
 * observable property. Disconnect deletes the four Facebook keychain items. connectFacebook first
 * tries to reach a Page through a stored Instagram token by running the backend's setup off the
 * main thread, and falls back to the browser sign-in address when there is no token or setup
 * throws.
 */
#include "core/services/facebook_service.h"

#include "core/observable.h"
#include "core/errors/facebook_error.h"

namespace vellomar {

FacebookService::FacebookService(std::shared_ptr<FacebookBackend> backend, KeychainManager keychain,
                                 PollSettings polling, QObject* parent)
    : BackendService(Platform::facebook, std::move(backend), std::move(keychain), std::move(polling), parent) {}

void FacebookService::upload(const QUrl& videoURL, const QString& caption, const QString& title, bool postToFeed,
                             const std::optional<QUrl>& coverURL) {
    // Capturing by reference holds because startUpload calls the lambda synchronously, before this
    // method returns.
    startUpload(videoURL, [&] { backend_->upload(videoURL, caption, title, postToFeed, coverURL); });
}

void FacebookService::setConnectedPageName(const std::optional<QString>& name) {
    assignIfChanged(connectedPageName_, name, [this] { Q_EMIT connectedPageNameChanged(); });
}

QFuture<void> FacebookService::refreshConfigured() {
    return refreshConfiguredFromBackend([this] { setConnectedPageName(keychain_.load(KeychainKey::fbPageName)); });
}

QFuture<void> FacebookService::disconnect() {
    return forgetAccount(
        [](FacebookBackend& backend) { backend.cancelSignIn(); },
        {KeychainKey::fbAccessToken, KeychainKey::fbPageToken, KeychainKey::fbPageName, KeychainKey::fbPageId},
        [this] { return refreshConfigured(); });
}

QFuture<QUrl> FacebookService::oauthURL() {
    return callBackend([](FacebookBackend& backend) {
        std::optional<QUrl> url = backend.oauthURL();
        if (!url) {
            // A backend with no address becomes an apiError, so the future fails instead of
            // carrying an empty URL.
            throw FacebookError::apiError(QStringLiteral("OAuth not available"));
        }
        return *url;
    });
}

QFuture<std::optional<QUrl>> FacebookService::connectFacebook() {
    const auto browserSignIn = [this] {
        return continueOn(this, oauthURL(), [](QFuture<QUrl> done) { return std::optional<QUrl>(done.result()); });
    };
    // Without a stored Instagram token there is no route to a Page, so setup is not tried.
    if (!keychain_.load(KeychainKey::igAccessToken)) {
        return browserSignIn();
    }
    // The shared backend pointer is copied into the lambda, keeping the backend alive while setup
    // runs.
    auto pageFound = runInBackground([backend = backend_] {
        try {
            backend->setup();
            return true;
        } catch (...) {
            return false;  // the browser sign-in is the way left
        }
    });
    return continueOn(this, pageFound, [this, browserSignIn](QFuture<bool> done) {
        if (!done.result()) {
            return browserSignIn();
        }
        // No address tells the caller that no browser step is needed; it comes only after
        // refreshConfigured has reloaded the Page name.
        return continueOn(this, refreshConfigured(), [](QFuture<void>) { return std::optional<QUrl>(); });
    });
}

}  // namespace vellomar
