/*
 * Fetches the release feed on a background thread, then parses it back on this object's thread and
 * emits updateAvailable, upToDate or checkFailed. A check starts only when the feed address is
 * acceptable and no check is running. checking_ is the guard for this, and each change to it emits
 * canCheckForUpdatesChanged. Timer ticks and startAutomaticChecks start automatic checks, and
 * checkForUpdates starts the user's. The two kinds differ only in which signals they may send and
 * whether a version already announced is named again.
 */
#include "core/updater/updater_controller.h"

#include "core/background_call.h"
#include "core/updater/release_feed.h"
#include "platform/deployment_settings.h"

namespace vellomar {
namespace {

// Holds either the body of a 200 answer with an empty failure, or an empty body with a sentence;
// finishCheck tests failure first.
struct FeedAnswer {
    QByteArray body;
    QString failure;
};

}  // namespace

UpdaterController::UpdaterController(QUrl feedUrl, QString currentVersion, QObject* parent)
    : UpdaterController(std::move(feedUrl), std::move(currentVersion), Options(), parent) {}

UpdaterController::UpdaterController(QUrl feedUrl, QString currentVersion, Options options, QObject* parent)
    : QObject(parent),
      feedUrl_(std::move(feedUrl)),
      currentVersion_(std::move(currentVersion)),
      options_(std::move(options)) {
    // Registration lets UpdateRelease travel through queued signal connections.
    qRegisterMetaType<UpdateRelease>();
    timer_.setInterval(options_.interval);
    // Each tick runs an automatic check, but only after startAutomaticChecks has started the
    // timer.
    connect(&timer_, &QTimer::timeout, this, [this] { startCheck(false); });
}

UpdaterController::~UpdaterController() {
    // A feed request in flight ends at once; its answer goes nowhere.
    stop_.request_stop();
}

bool UpdaterController::isAcceptableFeed(const QUrl& feedUrl) {
    if (!feedUrl.isValid() || feedUrl.host().isEmpty()) {
        return false;
    }
    return feedUrl.scheme() == QStringLiteral("https") ||
           DeploymentSettings::isLocalTestHost(feedUrl.toString(QUrl::RemovePath | QUrl::RemoveQuery));
}

bool UpdaterController::isConfigured() const { return isAcceptableFeed(feedUrl_); }

bool UpdaterController::canCheckForUpdates() const { return isConfigured() && !checking_; }

void UpdaterController::startAutomaticChecks() {
    if (!isConfigured()) {
        return;
    }
    timer_.start();
    startCheck(false);
}

void UpdaterController::checkForUpdates() { startCheck(true); }

void UpdaterController::startCheck(bool userInitiated) {
    // A timer tick that arrives while a user check runs is dropped, not queued; the next interval
    // tries again.
    if (!canCheckForUpdates()) {
        return;
    }
    setChecking(true);
    HttpRequest request;
    request.url = feedUrl_.toEncoded();
    request.header("Accept", "application/json");
    request.connectTimeout = std::chrono::seconds(15);
    request.totalTimeout = std::chrono::seconds(30);
    request.stopToken = stop_.get_token();
    // The client and request are copied into the task, so the background thread touches no member
    // of this object.
    const HttpClient http = options_.http;
    QFuture<FeedAnswer> answer = runInBackground([http, request]() -> FeedAnswer {
        try {
            const HttpResponse response = http.send(request);
            if (response.status != 200) {
                return {{}, QStringLiteral("The update server answered with status %1.").arg(response.status)};
            }
            return {response.body, QString()};
        } catch (const NetworkError&) {
            return {{}, QStringLiteral("The update server could not be reached.")};
        }
    });
    continueOn(this, answer, [this, userInitiated](QFuture<FeedAnswer> done) {
        const FeedAnswer result = done.result();
        finishCheck(userInitiated, result.body, result.failure);
    });
}

void UpdaterController::finishCheck(bool userInitiated, const QByteArray& body, const QString& failure) {
    // Checking is cleared before any signal, so a handler may start a new check at once.
    setChecking(false);
    if (!failure.isEmpty()) {
        Q_EMIT checkFailed(failure, userInitiated);
        return;
    }
    const release_feed::Parsed parsed = release_feed::parse(body);
    if (!parsed.release) {
        Q_EMIT checkFailed(parsed.error, userInitiated);
        return;
    }
    const UpdateRelease& release = *parsed.release;
    // A current version that isVersion refuses, such as "1.0.0-dev", counts every release in the
    // feed as newer.
    const bool newer = !release_feed::isVersion(currentVersion_) ||
                       release_feed::compareVersions(release.version, currentVersion_) > 0;
    if (!newer) {
        if (userInitiated) {
            Q_EMIT upToDate();
        }
        return;
    }
    // Automatic checks stay silent about a version already announced. A user check always
    // announces and records the version, so a later automatic check does not repeat it.
    if (!userInitiated && release.version == announcedVersion_) {
        return;  // the user was told of this one already
    }
    announcedVersion_ = release.version;
    Q_EMIT updateAvailable(release, userInitiated);
}

void UpdaterController::setChecking(bool checking) {
    if (checking_ != checking) {
        checking_ = checking;
        Q_EMIT canCheckForUpdatesChanged();
    }
}

}  // namespace vellomar
