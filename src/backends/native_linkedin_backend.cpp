/*
 * Drives LinkedIn sign-in and uploads through a BackendFrame, which runs each upload and sign-in
 * as a task and guards the shared fields with its mutex. Sign-in opens a loopback listener on a
 * fixed port, sends the browser to the consent address with a random state, and a sign-in task
 * waits for the callback, exchanges the code for tokens and stores the person id. Each sign-in
 * leaves a shared future that becomes ready when its wait on the listener ends, so the next
 * startAuth cancels the old task and waits up to three seconds before opening a new listener.
 * Upload runs read and write the upload budget field under the same lock.
 */
#include "backends/native_linkedin_backend.h"

#include "backends/linkedin/linkedin_run_context.h"
#include "backends/linkedin/linkedin_tokens.h"
#include "backends/linkedin/linkedin_upload_run.h"
#include "backends/loopback/loopback_listener.h"
#include "core/described_error.h"
#include "platform/secret_redaction.h"

#include <QUuid>

namespace vellomar {
namespace {

// How long a new sign-in waits for the previous one to let go of the port.
constexpr auto listenerRelease = std::chrono::seconds(3);

// Sets the promise when the scope ends, however it ends.
struct Fulfil {
    // Held by reference, so the promise must outlive the guard; in startAuth it lives in a
    // shared_ptr that the sign-in task captures. set_value throws on a second call, so each
    // promise gets only one Fulfil.
    std::promise<void>& promise;
    ~Fulfil() { promise.set_value(); }
};

}  // namespace

NativeLinkedInBackend::NativeLinkedInBackend(KeychainManager keychain, CancellableWait waits,
                                             DeploymentSettings settings, UrlOpener openURL, LoopbackConfig loopback,
                                             HttpClient http)
    : keychain_(std::move(keychain)),
      settings_(std::move(settings)),
      openURL_(std::move(openURL)),
      loopback_(std::move(loopback)),
      client_(std::move(http)),
      frame_(BackendProfile::of(Platform::linkedin), std::move(waits)) {}

NativeLinkedInBackend::~NativeLinkedInBackend() { frame_.shutdown(); }

void NativeLinkedInBackend::upload(const QUrl& videoURL, const QString& title, const QString& commentary,
                                   const QString& visibility, bool disableResharing,
                                   const std::optional<QUrl>& coverURL) {
    LinkedInUploadRequest request{videoURL, title, commentary, visibility, disableResharing, coverURL};
    // The request is moved into the task, so the task owns its own copy after upload returns.
    frame_.startUpload([this, request = std::move(request)](UploadRun& run) {
        // The context reads the clock through the frame's waits and reads budget_ under the
        // frame's lock, so a run starts from the budget left by earlier runs.
        const LinkedInRunContext context(
            run, client_, [this] { return frame_.waits().now(); },
            [this] { return frame_.withLock([this] { return budget_; }); });
        // A budget update is stored only while this run is still current, so a cancelled or
        // replaced run cannot overwrite the budget a newer run has written.
        const LinkedInUploadRun linkedInRun(
            context, keychain_, settings_,
            [this, &run](const LinkedInUploadBudget& budget) { run.ifCurrent([&] { budget_ = budget; }); });
        return UploadOutcome{LinkedInUploadRun::doneMessage, linkedInRun.execute(request)};
    });
}

bool NativeLinkedInBackend::isConfigured() {
    // No stored person id means no sign-in finished; this returns false without any network
    // request.
    if (!keychain_.load(KeychainKey::liPersonId)) {
        return false;
    }
    const LinkedInTokens tokens(
        keychain_, settings_, [this](HttpRequest request) { return client_.send(request); },
        [this] { return frame_.waits().now(); });
    // validAccessToken may renew the token over the network; an exception of any type counts as
    // not configured.
    try {
        tokens.validAccessToken();
        return true;
    } catch (...) {
        return false;
    }
}

void NativeLinkedInBackend::waitForPreviousListener() {
    // The future is copied under the lock because startAuth replaces it under the same lock.
    const std::shared_future<void> previous = frame_.withLock([this] { return listenerClosed_; });
    // Before the first sign-in the future is default-built and not valid, so there is nothing to
    // wait for.
    if (previous.valid()) {
        previous.wait_for(listenerRelease);
    }
}

void NativeLinkedInBackend::startAuth() {
    if (settings_.linkedInClientId.isEmpty() || settings_.linkedInClientSecret.isEmpty()) {
        throw DescribedError(
            QStringLiteral("LinkedIn sign-in is not set up \u2014 the LinkedIn client ID and secret are missing from "
                           "the deployment settings."));
    }
    // The previous sign-in closes its listener on the way out, which frees the fixed port.
    frame_.cancelSignIn();
    waitForPreviousListener();
    auto listener = std::make_shared<LoopbackListener>(loopback_);

    const QString state = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    rememberSecret(state);
    const QString redirectURI = QStringLiteral("http://localhost:%1").arg(listener->port()) + loopback_.callbackPath;
    const QUrl consent = LinkedInTokens::consentAddress(settings_, redirectURI, state);
    // An invalid address returns before any task starts; the listener is released with its last
    // shared_ptr.
    if (!consent.isValid()) {
        return;
    }
    if (openURL_) {
        openURL_(consent);
    }

    auto closed = std::make_shared<std::promise<void>>();
    // The old error is cleared and the new future published before the task starts, so the next
    // startAuth always waits on this sign-in's listener.
    frame_.withLock([&] {
        lastAuthError_.reset();
        listenerClosed_ = closed->get_future().share();
    });
    frame_.startSignIn([this, listener, closed, state, redirectURI](const TaskContext& task) {
        // Credentials are written only while this sign-in is current, so a
        // disconnect or a newer sign-in always wins.
        const LinkedInTokens tokens(
            keychain_, settings_, [this, &task](HttpRequest request) { return task.send(client_, std::move(request)); },
            [this] { return frame_.waits().now(); },
            [&task](const std::function<void()>& write) { return task.ifCurrent(write); });
        try {
            QString code;
            {
                // Scoped to the wait alone: the promise is set when the wait returns or throws,
                // before the token exchange begins.
                const Fulfil listenerGone{*closed};
                code = listener->waitForCallback(state, task.stopToken());
            }
            tokens.exchangeCodeForTokens(code, redirectURI);
            // The person id is fetched after the tokens are stored; isConfigured checks it first,
            // so a sign-in that fails here still reads as not configured.
            tokens.fetchAndStorePersonId();
        } catch (const std::exception& error) {
            // Only the current sign-in speaks: a replaced or cancelled one stays silent.
            const QString text = userText(error);
            // The message is worked out before taking the lock and written only while this task is
            // current.
            task.ifCurrent([&] { lastAuthError_ = text; });
            throw;  // the frame records the failed outcome too
        }
    });
}

void NativeLinkedInBackend::disconnect() {
    // A sign-in still waiting for the browser must not store tokens afterwards.
    frame_.cancelSignIn();
    // With the person id gone, isConfigured returns false at its first check.
    keychain_.removeAll(
        {KeychainKey::liAccessToken, KeychainKey::liRefreshToken, KeychainKey::liTokenExpiry, KeychainKey::liPersonId});
}

std::optional<QString> NativeLinkedInBackend::lastAuthError() noexcept {
    return frame_.withLock([this] { return lastAuthError_; });
}

}  // namespace vellomar
