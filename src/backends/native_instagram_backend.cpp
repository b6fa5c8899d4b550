/*
 * Connects an Instagram business account and publishes Reels to it through the shared backend
 * frame. Sign-in runs as a frame task that waits for the OAuth code, stores the short-lived token,
 * replaces it with a long-lived one when one is returned, and stores the business account id when
 * one is found, each write made only while the task is current. setup and every upload first let
 * the account refresh the token, using the preferences and the frame's clock. An upload sends the
 * video and an optional cover to the relay, creates a container from their URLs, waits for
 * processing, publishes it and deletes the relay copies on every path.
 */
#include "backends/native_instagram_backend.h"

#include "backends/frame/task_cancelled.h"
#include "backends/meta/instagram_account.h"
#include "backends/meta/instagram_reels.h"
#include "backends/meta/long_lived_token.h"
#include "backends/meta/meta_sign_in.h"
#include "backends/meta/relay_transfer.h"
#include "backends/meta/request_sender.h"
#include "core/errors/instagram_error.h"
#include "core/links/facebook_permalink.h"
#include "core/upload_timeouts.h"
#include "platform/required.h"

namespace vellomar {
namespace {

bool isStored(const std::optional<QString>& value) { return value && !value->isEmpty(); }

}  // namespace

NativeInstagramBackend::NativeInstagramBackend(KeychainManager keychain, CancellableWait waits,
                                               const DeploymentSettings& settings,
                                               std::shared_ptr<Preferences> preferences, HttpClient http)
    : keychain_(std::move(keychain)),
      endpoints_(MetaEndpoints::from(settings)),
      preferences_(std::move(preferences)),
      http_(http),
      frame_(BackendProfile::of(Platform::instagram), std::move(waits)) {
    // The preferences are checked here with required, since refreshTokenIfNeeded dereferences them
    // without a check.
    required(preferences_.get(), "the Instagram backend needs the preferences");
}

NativeInstagramBackend::~NativeInstagramBackend() { frame_.shutdown(); }

void NativeInstagramBackend::upload(const QUrl& videoURL, const QString& caption, bool shareToFeed,
                                    const std::optional<QUrl>& coverURL) {
    frame_.startUpload([this, videoURL, caption, shareToFeed, coverURL](UploadRun& run) {
        return runUpload(run, videoURL, caption, shareToFeed, coverURL);
    });
}

bool NativeInstagramBackend::isConfigured() {
    return isStored(keychain_.load(KeychainKey::igAccessToken)) && isStored(keychain_.load(KeychainKey::igBusinessId));
}

QUrl NativeInstagramBackend::oauthURL() {
    const MetaSignIn signIn(MetaSignInProfile::instagram(), endpoints_);
    const QString state = MetaSignIn::newState();
    const std::optional<QUrl> address = signIn.dialogURL(state);
    if (const auto missing = endpoints_.missingForSignIn()) {
        frame_.cancelSignIn();
        throw InstagramError::apiError(*missing);
    }
    if (!address) {
        frame_.cancelSignIn();
        throw InstagramError::apiError(QStringLiteral("Could not build OAuth URL"));
    }
    frame_.startSignIn([this, state](const TaskContext& task) { pollForIGCode(task, state); });
    return *address;
}

void NativeInstagramBackend::pollForIGCode(const TaskContext& task, const QString& state) {
    const MetaSignIn signIn(MetaSignInProfile::instagram(), endpoints_);
    const RequestSender sender(http_, &task);
    exchangeCodeForToken(task, sender, signIn.waitForCode(task, sender, state));
}

void NativeInstagramBackend::exchangeCodeForToken(const TaskContext& task, const RequestSender& sender,
                                                  const QString& code) {
    // A disconnect or a newer sign-in since the code arrived wins: nothing is written then.
    const auto store = [this, &task](const QString& value, KeychainKey key) {
        if (!task.ifCurrent([&] { keychain_.save(value, key); })) {
            throw TaskCancelled();
        }
    };
    const MetaSignIn signIn(MetaSignInProfile::instagram(), endpoints_);
    const QString shortLived = signIn.exchangeCode(sender, code);
    // The short-lived token is written first, so a failed or refused long-lived exchange still
    // leaves a token stored.
    store(shortLived, KeychainKey::igAccessToken);
    if (const auto longLived = longLivedToken(endpoints_, sender, shortLived)) {
        // Only a keychain failure on the long-lived write is swallowed; TaskCancelled from a task
        // that is no longer current still ends the sign-in.
        try {
            store(*longLived, KeychainKey::igAccessToken);
        } catch (const KeychainError&) {
            // The short-lived token stays stored; the sign-in goes on.
        }
    }
    const InstagramAccount account(endpoints_, sender, keychain_);
    // The lookup uses the short-lived token even when a long-lived one was stored; when no
    // business id is found nothing is written and the sign-in still returns normally.
    if (const auto businessId = account.findBusinessAccountId(shortLived)) {
        store(*businessId, KeychainKey::igBusinessId);
    }
}

void NativeInstagramBackend::refreshTokenIfNeeded(const RequestSender& sender) {
    const InstagramAccount account(endpoints_, sender, keychain_);
    // The current time comes from the frame's waits rather than being read here.
    account.refreshTokenIfNeeded(*preferences_, frame_.waits().now());
}

void NativeInstagramBackend::setup() {
    const RequestSender sender(http_);
    // Refreshing comes before loading, so the token read below is the refreshed one whenever a
    // refresh took place.
    refreshTokenIfNeeded(sender);
    const std::optional<QString> token = keychain_.load(KeychainKey::igAccessToken);
    if (!isStored(token)) {
        keychain_.throwIfUnreachable();
        throw InstagramError::noToken();
    }
    const InstagramAccount account(endpoints_, sender, keychain_);
    const std::optional<QString> businessId = account.findBusinessAccountId(*token);
    // Unlike sign-in, setup treats a missing business account as an error.
    if (!businessId) {
        throw InstagramError::apiError(QStringLiteral(
            "Could not find Instagram Business Account. Ensure the token has pages_show_list permission and your "
            "Instagram account is linked to a Facebook Page."));
    }
    keychain_.save(*businessId, KeychainKey::igBusinessId);
}

UploadOutcome NativeInstagramBackend::runUpload(const UploadRun& run, const QUrl& videoURL, const QString& caption,
                                                bool shareToFeed, const std::optional<QUrl>& coverURL) {
    const RequestSender sender(http_, &run);
    // Same order as setup: refresh first, then read the token this upload uses.
    refreshTokenIfNeeded(sender);
    const std::optional<QString> token = keychain_.load(KeychainKey::igAccessToken);
    if (!isStored(token)) {
        keychain_.throwIfUnreachable();
        throw InstagramError::noToken();
    }
    const std::optional<QString> igId = keychain_.load(KeychainKey::igBusinessId);
    // An unreachable keychain is reported before noBusinessId.
    if (!isStored(igId)) {
        keychain_.throwIfUnreachable();
    }
    // A stored id of another shape is no usable account either.
    if (!isStored(igId) || !FacebookPermalink::isGraphObjectId(*igId)) {
        throw InstagramError::noBusinessId();
    }

    const RelayTransfer relay(RelayTransferProfile::instagram(), endpoints_, http_);
    const InstagramReels reels(endpoints_, sender, run);
    std::optional<RelayUploader::Completed> video;
    std::optional<RelayUploader::Completed> cover;
    // Deletes only the copies that finished uploading; a failed upload has already aborted its own
    // multipart transfer and left no key.
    const auto removeCopies = [&] {
        if (video) relay.remove(video->key);
        if (cover) relay.remove(cover->key);
    };
    QString mediaId;
    try {
        run.setProgress(5, QStringLiteral("Uploading video to relay\u2026"));
        // Video progress runs from 5 to 30 and the cover's from 31 to 40, so the bar never steps
        // back before 42.
        video = relay.upload(run, videoURL, {5, 30});
        // The relay URLs go in as video_url and cover_url so Instagram fetches the files from the
        // relay; the token travels as a parameter.
        GraphParams params{
            {QStringLiteral("media_type"), QStringLiteral("REELS")},
            {QStringLiteral("video_url"), video->url},
            {QStringLiteral("caption"), caption},
            {QStringLiteral("share_to_feed"), shareToFeed ? QStringLiteral("true") : QStringLiteral("false")},
            {QStringLiteral("access_token"), *token}};
        if (coverURL) {
            run.setProgress(31, QStringLiteral("Uploading cover to relay\u2026"));
            cover = relay.upload(run, *coverURL, {31, 40});
            params.insert(QStringLiteral("cover_url"), cover->url);
        }
        run.setProgress(42, QStringLiteral("Creating media container\u2026"));
        const QString containerId = reels.createContainer(*igId, params);
        run.setProgress(50, QStringLiteral("Waiting for Instagram to process video\u2026"));
        // The limit on the processing wait is taken from the video file's size through
        // UploadTimeouts.
        reels.waitForContainer(containerId, *token, UploadTimeouts::fileSize(videoURL));
        run.setProgress(90, QStringLiteral("Publishing Reel\u2026"));
        mediaId = reels.publishContainer(*igId, containerId, *token);
    } catch (...) {
        // The relay copies go first, whatever ended the run; then the frame writes the outcome.
        removeCopies();
        throw;
    }
    // Copies are removed right after publishing and before the permalink is fetched, so a failing
    // permalink lookup leaves nothing on the relay.
    removeCopies();
    return {QStringLiteral("Published (%1)").arg(mediaId), reels.fetchPermalink(mediaId, *token)};
}

}  // namespace vellomar
