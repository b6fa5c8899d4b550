/*
 * Connects a Facebook Page and publishes Reels to it through the shared backend frame. Sign-in
 * runs as a frame task that waits for the OAuth code, exchanges it for a user token (long-lived
 * when possible) and stores the first Page's id, token and name, each write made only while the
 * task is still current. setup rebuilds the Page entries from a stored Facebook or Instagram
 * token. An upload runs as a frame task: the video goes to the relay, Facebook fetches it from
 * there into a started Reel, the Reel is published, and the relay copy is deleted on every path.
 */
#include "backends/native_facebook_backend.h"

#include "backends/frame/task_cancelled.h"
#include "backends/meta/facebook_pages.h"
#include "backends/meta/facebook_reels.h"
#include "backends/meta/long_lived_token.h"
#include "backends/meta/meta_sign_in.h"
#include "backends/meta/relay_transfer.h"
#include "backends/meta/request_sender.h"
#include "core/errors/facebook_error.h"
#include "core/links/facebook_permalink.h"

namespace vellomar {
namespace {

bool isStored(const std::optional<QString>& value) { return value && !value->isEmpty(); }

}  // namespace

NativeFacebookBackend::NativeFacebookBackend(KeychainManager keychain, CancellableWait waits,
                                             const DeploymentSettings& settings, HttpClient http)
    : keychain_(std::move(keychain)),
      endpoints_(MetaEndpoints::from(settings)),
      settings_(settings),
      http_(http),
      frame_(BackendProfile::of(Platform::facebook), std::move(waits)) {}

// Shuts the frame down in the body, before any member that its tasks reach through this is
// destroyed.
NativeFacebookBackend::~NativeFacebookBackend() { frame_.shutdown(); }

void NativeFacebookBackend::upload(const QUrl& videoURL, const QString& caption, const QString& title, bool postToFeed,
                                   const std::optional<QUrl>& coverURL) {
    frame_.startUpload([this, videoURL, caption, title, postToFeed, coverURL](UploadRun& run) {
        return runUpload(run, videoURL, caption, title, postToFeed, coverURL);
    });
}

bool NativeFacebookBackend::isConfigured() {
    return isStored(keychain_.load(KeychainKey::fbPageToken)) && isStored(keychain_.load(KeychainKey::fbAccessToken));
}

std::optional<QUrl> NativeFacebookBackend::oauthURL() {
    const MetaSignIn signIn(MetaSignInProfile::facebook(), endpoints_);
    const QString state = MetaSignIn::newState();
    // The address is built before the settings check, but a missing setting is reported first;
    // either failure cancels the frame's sign-in before throwing.
    const std::optional<QUrl> address = signIn.dialogURL(state);
    if (const auto missing = endpoints_.missingForSignIn()) {
        frame_.cancelSignIn();
        throw FacebookError::apiError(*missing);
    }
    if (!address) {
        frame_.cancelSignIn();
        throw FacebookError::apiError(QStringLiteral("Could not build OAuth URL"));
    }
    // The task gets the same state that went into the address and hands it to waitForCode.
    frame_.startSignIn([this, state](const TaskContext& task) { pollForFBCode(task, state); });
    return address;
}

void NativeFacebookBackend::pollForFBCode(const TaskContext& task, const QString& state) {
    const MetaSignIn signIn(MetaSignInProfile::facebook(), endpoints_);
    // Every request below uses the task's sender, so a stop request ends the wait or the exchange
    // with TaskCancelled.
    const RequestSender sender(http_, &task);
    const QString code = signIn.waitForCode(task, sender, state);
    const QString token = exchangeCodeForToken(sender, code);
    // A disconnect or a newer sign-in since the code arrived wins: nothing is written then.
    const Store store = [this, &task](const QString& value, KeychainKey key) {
        if (!task.ifCurrent([&] { keychain_.save(value, key); })) {
            throw TaskCancelled();
        }
    };
    // The user token is written before Page discovery, so it stays stored even when finding a Page
    // fails.
    store(token, KeychainKey::fbAccessToken);
    discoverPages(sender, token, store);
}

QString NativeFacebookBackend::exchangeCodeForToken(const RequestSender& sender, const QString& code) const {
    const MetaSignIn signIn(MetaSignInProfile::facebook(), endpoints_);
    const QString shortLived = signIn.exchangeCode(sender, code);
    // When no long-lived token comes back, the short-lived one is used as it is.
    return longLivedToken(endpoints_, sender, shortLived).value_or(shortLived);
}

void NativeFacebookBackend::discoverPages(const RequestSender& sender, const QString& token, const Store& store) const {
    // Only the first Page returned is used; its id, token and name are written in that order, each
    // through the caller's store.
    const FacebookPage page = firstFacebookPage(endpoints_, sender, token);
    store(page.id, KeychainKey::fbPageId);
    store(page.accessToken, KeychainKey::fbPageToken);
    store(page.name, KeychainKey::fbPageName);
}

void NativeFacebookBackend::setup() {
    const std::optional<QString> facebookToken = keychain_.load(KeychainKey::fbAccessToken);
    // The Instagram token is used only when no Facebook token is stored.
    std::optional<QString> token = facebookToken;
    if (!isStored(token)) {
        token = keychain_.load(KeychainKey::igAccessToken);
    }
    if (!isStored(token)) {
        // With no token, an unreachable keychain is reported first; only a reachable keychain
        // without a token gives notConnected.
        keychain_.throwIfUnreachable();
        throw FacebookError::notConnected();
    }
    const RequestSender sender(http_);
    // Outside a task there is no currency check, so the Page entries are saved directly.
    discoverPages(sender, *token, [this](const QString& value, KeychainKey key) { keychain_.save(value, key); });
    // Reached only after discovery returned; a borrowed Instagram token is then also stored as the
    // Facebook token, and an existing Facebook token is never overwritten.
    if (!isStored(facebookToken)) {
        keychain_.save(*token, KeychainKey::fbAccessToken);
    }
}

UploadOutcome NativeFacebookBackend::runUpload(const UploadRun& run, const QUrl& videoURL, const QString& caption,
                                               const QString& title, bool postToFeed,
                                               const std::optional<QUrl>& coverURL) {
    const std::optional<QString> pageId = keychain_.load(KeychainKey::fbPageId);
    const std::optional<QString> pageToken = keychain_.load(KeychainKey::fbPageToken);
    // A missing entry may come from an unreachable keychain, which is reported in preference to
    // noPage.
    if (!isStored(pageId) || !isStored(pageToken)) {
        keychain_.throwIfUnreachable();
    }
    // A stored id of another shape is no usable Page either.
    if (!isStored(pageId) || !isStored(pageToken) || !FacebookPermalink::isGraphObjectId(*pageId)) {
        throw FacebookError::noPage();
    }

    const RelayTransfer relay(RelayTransferProfile::facebook(), endpoints_, http_);
    const RequestSender sender(http_, &run);
    const FacebookReels reels(endpoints_, sender);
    run.setProgress(5, QStringLiteral("Uploading to relay\u2026"));
    // The relay moves progress from 5 to 50; a failure here needs no cleanup in this method, since
    // upload has already aborted its multipart transfer and no key exists yet.
    const RelayUploader::Completed copy = relay.upload(run, videoURL, {5, 50});
    QString videoId;
    try {
        run.setProgress(50, QStringLiteral("Starting Reel\u2026"));
        const FacebookReels::Started started = reels.start(*pageId, *pageToken);
        videoId = started.videoId;
        run.setProgress(60, QStringLiteral("Transferring to Facebook\u2026"));
        reels.transferViaURL(started.uploadUrl, copy.url, *pageToken);
        run.setProgress(90, QStringLiteral("Publishing Reel\u2026"));
        reels.publish(*pageId, *pageToken, videoId, caption, title, postToFeed, coverURL);
    } catch (...) {
        // The relay copy goes first, whatever ended the run; then the frame writes the outcome.
        relay.remove(copy.key);
        throw;
    }
    // On success the copy is removed before the outcome is built; remove cannot throw.
    relay.remove(copy.key);
    return {QStringLiteral("Published to Facebook."), FacebookPermalink(settings_).reelURL(videoId)};
}

}  // namespace vellomar
