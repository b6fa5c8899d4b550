/*
 * Drives connecting and disconnecting one platform's account, reporting progress as a message, its
 * kind and a busy flag, and emitting changed on updates. connectAccount takes a new operation
 * number and branches: Facebook asks its service for a sign-in address, Instagram waits a pause
 * then fetches its authorisation address, and other platforms start their own sign-in.
 * Continuations check isCurrent(operation), so results from an earlier press are ignored. A
 * polling check then refreshes the service up to maxAttempts times, judging each result by the
 * sign-in outcome, until success, an error or a timeout ends it.
 */
#include "window/account_connection.h"

#include "core/background_call.h"
#include "core/described_error.h"
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"
#include "window/scheduler.h"

#include <optional>

namespace vellomar {
namespace {

// The sentence a failed future carries, or none when it succeeded.
template <typename T>
std::optional<QString> failureOf(QFuture<T> done) {
    // waitForFinished rethrows an exception the future failed with, which is how a failure is
    // detected here.
    try {
        done.waitForFinished();
        return std::nullopt;
    } catch (const std::exception& error) {
        // Standard exceptions become a sentence through userText; anything else gets a fixed text.
        return userText(error);
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

QString waitingText(Platform platform) {
    switch (platform) {
    case Platform::linkedin:
        return QStringLiteral("Opening browser for LinkedIn sign-in\u2026");
    case Platform::youtube:
        return QStringLiteral("Opening browser for Google sign-in\u2026");
    // Covers Facebook, Instagram and TikTok, so Facebook's browser sign-in also shows the generic
    // waiting text.
    default:
        return QStringLiteral("Waiting for authorisation\u2026");
    }
}

QString successText(Platform platform) { return displayName(platform) + QStringLiteral(" connected."); }

const QString authenticationFailed = QStringLiteral("Authentication failed: ");
const QString timedOut = QStringLiteral("Timed out \u2014 click Connect to try again.");

}  // namespace

AccountConnection::AccountConnection(PlatformService& service, Collaborators collaborators, QObject* parent)
    : QObject(parent), platform_(service.platform()), with_(std::move(collaborators)), service_(service) {
    // The methods below use the facebook, instagram, linkedin and youtube pointers without null
    // checks; this call states that need.
    with_.services.requireAll("an account connection needs the four services");
}

AccountConnection::~AccountConnection() = default;

void AccountConnection::setMessage(const QString& message, MessageKind kind) {
    message_ = message;
    // An empty message always resets the kind to none, whatever kind is passed. changed is emitted
    // even when nothing differs.
    kind_ = message.isEmpty() ? MessageKind::none : kind;
    Q_EMIT changed();
}

void AccountConnection::setBusy(bool busy) {
    // Emits only on a real change, so a repeated setBusy(false) adds no signal.
    if (busy_ != busy) {
        busy_ = busy;
        Q_EMIT changed();
    }
}

void AccountConnection::fail(const QString& message) {
    // The message is set first; setBusy then emits a second changed only if the connection was
    // busy.
    setMessage(message, MessageKind::error);
    setBusy(false);
}

void AccountConnection::connectAccount() {
    // Presses while busy are ignored. Success, failure and disconnectAccount clear busy.
    if (busy_) {
        return;
    }
    // Each press takes a new number that its callbacks pass to isCurrent before acting, so a later
    // press or a disconnect turns stale results into no-ops.
    const int operation = ++operation_;
    setBusy(true);
    switch (platform_) {
    case Platform::facebook:
        connectFacebook(operation);
        break;
    case Platform::instagram:
        connectInstagram(operation);
        break;
    default:
        startAuth(operation);
        break;
    }
}

void AccountConnection::connectFacebook(int operation) {
    setMessage(QString(), MessageKind::none);
    FacebookService* facebook = with_.services.facebook;
    // An address in the result means a browser sign-in is needed. An empty result takes the path
    // that reports the service's connected page name.
    continueOn(this, facebook->connectFacebook(), [this, operation, facebook](QFuture<std::optional<QUrl>> done) {
        if (!isCurrent(operation)) {
            return;
        }
        if (const auto failure = failureOf(done)) {
            fail(*failure);
            return;
        }
        if (const std::optional<QUrl> address = done.result()) {
            openSignIn(operation, *address);
            return;
        }
        // Shows "unknown" when the service has no page name.
        setMessage(QStringLiteral("Page found: ") + facebook->connectedPageName().value_or(QStringLiteral("unknown")) +
                       QStringLiteral("."),
                   MessageKind::success);
        setBusy(false);
    });
}

void AccountConnection::connectInstagram(int operation) {
    setMessage(QStringLiteral("Opening browser\u2026"), MessageKind::waiting);
    // Ends any running poll before the pause, so an old poll cannot report during the new attempt.
    dropCheck();
    with_.scheduler.schedule(instagramPause, this, [this, operation] {
        if (!isCurrent(operation)) {
            return;
        }
        continueOn(this, with_.services.instagram->oauthURL(), [this, operation](QFuture<QUrl> done) {
            if (!isCurrent(operation)) {
                return;
            }
            if (const auto failure = failureOf(done)) {
                fail(QStringLiteral("Could not start authorisation: ") + *failure);
                return;
            }
            openSignIn(operation, done.result());
        });
    });
}

void AccountConnection::startAuth(int operation) {
    setMessage(waitingText(platform_), MessageKind::waiting);
    const QFuture<void> started =
        platform_ == Platform::linkedin ? with_.services.linkedin->startAuth() : with_.services.youtube->startAuth();
    continueOn(this, started, [this, operation](QFuture<void> done) {
        if (!isCurrent(operation)) {
            return;
        }
        if (const auto failure = failureOf(done)) {
            fail(authenticationFailed + *failure);
            return;
        }
        // After sign-in starts, configuration is refreshed before polling begins. The refresh's
        // own result is not inspected, so polling starts even if it failed.
        continueOn(this, service_.refreshConfigured(), [this, operation](QFuture<void>) {
            if (isCurrent(operation)) {
                startCheck();
            }
        });
    });
}

void AccountConnection::openSignIn(int operation, const QUrl& address) {
    // The callers have already checked the operation, so it goes unused here.
    Q_UNUSED(operation);
    // Without a browser page nobody can sign in: say so instead of waiting minutes for nothing.
    if (!with_.openUrl || !with_.openUrl(address)) {
        fail(QStringLiteral("Could not open the browser for the sign-in."));
        return;
    }
    setMessage(waitingText(platform_), MessageKind::waiting);
    startCheck();
}

void AccountConnection::startCheck() {
    dropCheck();
    // A fresh check object marks this poll. Callbacks capture it and stop once check_ no longer
    // points to it.
    auto* check = new QObject(this);
    check_ = check;
    attempts_ = 0;
    // changed is emitted so views see the reset attempts and the running check.
    Q_EMIT changed();
    scheduleAttempt(check);
}

void AccountConnection::scheduleAttempt(QObject* check) {
    // The next attempt is scheduled only after the previous one is judged, so attempts never
    // overlap, and the interval is counted from each judgement.
    with_.scheduler.schedule(attemptInterval, check, [this, check] { runAttempt(check); });
}

void AccountConnection::runAttempt(QObject* check) {
    if (check != check_) {
        return;
    }
    ++attempts_;
    QFuture<void> refreshed = service_.refreshConfigured();
    if (platform_ == Platform::instagram) {
        // The token check runs every attempt, so the business-account section follows the sign-in.
        InstagramService* instagram = with_.services.instagram;
        // For Instagram the token refresh is chained after the configuration refresh. The combined
        // future replaces the first, so judgement waits for both.
        refreshed = continueOn(check, refreshed, [instagram](QFuture<void>) { return instagram->refreshTokenInfo(); });
    }
    // Judgement runs whether or not the refreshes failed; only the service's state decides.
    continueOn(check, refreshed, [this, check](QFuture<void>) { judgeAttempt(check); });
}

void AccountConnection::judgeAttempt(QObject* check) {
    if (check != check_) {
        return;
    }
    // Credentials stored before this press prove nothing: only the sign-in it
    // started, finished and stored, makes the account connected now.
    const SignInOutcome outcome = service_.signInOutcome();
    // Both conditions are needed: an account that is configured from earlier credentials, but
    // whose outcome is not stored, keeps the poll going.
    if (service_.configured() && outcome.state == SignInOutcome::State::stored) {
        dropCheck();
        setMessage(successText(platform_), MessageKind::success);
        setBusy(false);
        if (platform_ == Platform::instagram) {
            // Facebook's configuration is refreshed too once Instagram's sign-in is stored.
            with_.services.facebook->refreshConfigured();
        }
        return;
    }
    std::optional<QString> error;
    // A failed outcome ends the poll with its error. LinkedIn also reports its service's last
    // sign-in error; other platforms rely on the outcome alone.
    if (outcome.state == SignInOutcome::State::failed) {
        error = outcome.error;
    } else if (platform_ == Platform::linkedin) {
        error = with_.services.linkedin->lastAuthError();
    }
    if (error) {
        dropCheck();
        fail(authenticationFailed + *error);
        return;
    }
    // attempts_ counts refreshes started since startCheck. When it reaches maxAttempts with no
    // result, the poll ends with the timeout message.
    if (attempts_ >= maxAttempts) {
        dropCheck();
        fail(timedOut);
        return;
    }
    scheduleAttempt(check);
}

void AccountConnection::dropCheck() {
    // With no running check, nothing happens and no signal is emitted.
    if (QObject* check = check_.data()) {
        check_.clear();
        // Later: this may run inside one of its own callbacks.
        check->deleteLater();
        Q_EMIT changed();
    }
}

void AccountConnection::disappeared() {
    // Only a running poll is ended, with the timeout message; otherwise nothing changes.
    if (checkRunning()) {
        dropCheck();
        fail(timedOut);
    }
}

void AccountConnection::appeared() {
    // Clears the message and refreshes the service state without changing busy or starting a poll.
    setMessage(QString(), MessageKind::none);
    service_.refreshConfigured();
    if (platform_ == Platform::instagram) {
        with_.services.instagram->refreshTokenInfo();
    }
}

void AccountConnection::disconnectAccount() {
    // The backend's sign-in ends with the disconnect, so there is nothing left to wait for.
    ++operation_;
    dropCheck();
    const QFuture<void> forgotten = service_.disconnect();
    setMessage(QString(), MessageKind::none);
    // Busy is cleared right away, so a new connect can start before the disconnect finishes.
    setBusy(false);
    if (platform_ == Platform::instagram) {
        // Facebook reads the Instagram token too, once it is gone.
        FacebookService* facebook = with_.services.facebook;
        continueOn(this, forgotten, [facebook](QFuture<void>) { facebook->refreshConfigured(); });
    }
}

void AccountConnection::findBusinessAccount() {
    // Only Instagram searches, and a second call while a search runs is ignored. The search is not
    // tied to operation_, so connecting or disconnecting does not cancel it.
    if (searching_ || platform_ != Platform::instagram) {
        return;
    }
    searching_ = true;
    Q_EMIT changed();
    InstagramService* instagram = with_.services.instagram;
    continueOn(this, instagram->setup(), [this, instagram](QFuture<void> done) {
        if (const auto failure = failureOf(done)) {
            // searching_ is cleared before setMessage, so the changed signal it emits already
            // carries the finished search.
            searching_ = false;
            setMessage(QStringLiteral("Setup failed: ") + *failure, MessageKind::error);
            return;
        }
        continueOn(this, instagram->refreshConfigured(), [this, instagram](QFuture<void>) {
            searching_ = false;
            // Whether the account counts as found depends only on the service's configured state
            // after the refresh.
            if (instagram->configured()) {
                setMessage(QStringLiteral("Business account found."), MessageKind::success);
            } else {
                setMessage(QStringLiteral("Could not find account \u2014 check token permissions."),
                           MessageKind::error);
            }
        });
    });
}

}  // namespace vellomar
