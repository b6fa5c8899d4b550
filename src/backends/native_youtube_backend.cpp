/*
 * Runs YouTube sign-in and uploads on a BackendFrame, with a YouTubeTokenKeeper holding the
 * tokens. startAuth opens a loopback listener, builds a fresh consent request with a state and
 * PKCE pair for its port and opens the consent page; a sign-in task then waits for the callback
 * and hands the code and that same request to the token keeper. Each upload run gets a valid
 * access token, sizes the local file, starts a resumable session, sends the file and adds the
 * video to a playlist when one is named.
 */
#include "backends/native_youtube_backend.h"

#include "backends/loopback/loopback_listener.h"
#include "backends/youtube/youtube_consent_request.h"
#include "backends/youtube/youtube_resumable_upload.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace vellomar {
namespace {

// A URL that is not a local file gives an empty path from toLocalFile and throws "not a local
// file"; a failed stat throws with the errno text.
std::int64_t videoFileSize(const QString& path) {
    struct stat attributes {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &attributes) != 0) {
        const char* reason = path.isEmpty() ? "not a local file" : std::strerror(errno);
        throw std::runtime_error("The video file could not be read: " + std::string(reason) + ".");
    }
    return static_cast<std::int64_t>(attributes.st_size);
}

}  // namespace

// tokens_ is declared after settings_ and http_ and before frame_, so it is built from initialised
// members and is given waits before frame_ moves it.
NativeYouTubeBackend::NativeYouTubeBackend(KeychainManager keychain, CancellableWait waits, DeploymentSettings settings,
                                           UrlOpener openUrl, YouTubeBackendOptions options, HttpClient http)
    : settings_(std::move(settings)),
      openUrl_(std::move(openUrl)),
      options_(std::move(options)),
      http_(http),
      tokens_(std::move(keychain), settings_, http_, waits, options_.requestTimeout),
      frame_(BackendProfile::of(Platform::youtube), std::move(waits)) {}

NativeYouTubeBackend::~NativeYouTubeBackend() { frame_.shutdown(); }

void NativeYouTubeBackend::upload(const QUrl& videoURL, const UploadMetadata& metadata) {
    frame_.startUpload([this, videoURL, metadata](UploadRun& run) { return runUpload(run, videoURL, metadata); });
}

bool NativeYouTubeBackend::isConfigured() { return tokens_.isConfigured(); }

void NativeYouTubeBackend::startAuth() {
    // Without the client there is nothing to sign in to: say so before any browser opens.
    tokens_.requireClient();
    frame_.cancelSignIn();
    auto listener = std::make_shared<LoopbackListener>(options_.loopback);
    // A shared pointer to a const request, so the task uses the same state and verifier that went
    // into the consent address.
    auto consent = std::make_shared<const YouTubeConsentRequest>(YouTubeConsentRequest::fresh(listener->port()));
    const QUrl address = consent->address(settings_);
    if (!address.isValid()) {
        return;  // the listener closes with its last owner
    }
    if (openUrl_) {
        openUrl_(address);
    }
    frame_.startSignIn([this, listener, consent](const TaskContext& task) {
        // The listener accepts only a callback carrying this request's state; the stop token lets
        // cancelSignIn end the wait.
        const QString code = listener->waitForCallback(consent->state, task.stopToken());
        tokens_.exchangeCode(code, *consent, task);
    });
}

UploadOutcome NativeYouTubeBackend::runUpload(const UploadRun& run, const QUrl& videoURL,
                                              const UploadMetadata& metadata) {
    // The token comes first, so a missing or refused token ends the run before the file is
    // touched.
    const QString accessToken = tokens_.validAccessToken(run.stopToken());
    const QString path = videoURL.toLocalFile();
    const std::int64_t fileSize = videoFileSize(path);
    // Progress is set to 0 only after the file size is known.
    run.setProgress(0, QStringLiteral("Starting upload\u2026"));

    const YouTubeResumableUpload upload(http_, settings_, options_.requestTimeout, run);
    const QByteArray session = upload.initiate(metadata, fileSize, accessToken);
    const QString videoId = upload.send(path, session, fileSize);
    if (!metadata.youtubePlaylistId.isEmpty()) {
        try {
            upload.addToPlaylist(videoId, metadata.youtubePlaylistId, accessToken);
        } catch (const std::exception&) {
            // The video is published; a playlist that would not take it changes nothing.
        }
    }
    // The watch link is built from the id the upload returned, even when the playlist step failed.
    return {QStringLiteral("Upload complete!"), upload.watchLink(videoId)};
}

}  // namespace vellomar
