#pragma once

#include "core/updater/update_release.h"
#include "platform/http/http_client.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <stop_token>

namespace vellomar {

// Checks our own release feed for a newer version and says so; it never
// downloads or runs anything. The feed is read off the main thread; everything
// else happens on it.
class UpdaterController : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Between automatic checks.
        std::chrono::milliseconds interval = std::chrono::hours(24);
        HttpClient http;
    };

    // Only an https feed (or a plain-http one on 127.0.0.1, for local testing)
    // is read; an empty or other address means the installation checks for no updates.
    UpdaterController(QUrl feedUrl, QString currentVersion, QObject* parent = nullptr);
    UpdaterController(QUrl feedUrl, QString currentVersion, Options options, QObject* parent = nullptr);
    ~UpdaterController() override;

    static bool isAcceptableFeed(const QUrl& feedUrl);

    // A feed is configured.
    bool isConfigured() const;
    // A user-initiated check may start now: configured and no check running.
    bool canCheckForUpdates() const;
    // At launch and once every interval from then on.
    void startAutomaticChecks();
    // The user asked; does nothing unless canCheckForUpdates().
    void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    // An automatic check names each newer version only once per run; the user's own check always does.
    void updateAvailable(const vellomar::UpdateRelease& release, bool userInitiated);
    // Only for a user-initiated check.
    void upToDate();
    void checkFailed(const QString& message, bool userInitiated);

private:
    void startCheck(bool userInitiated);
    void finishCheck(bool userInitiated, const QByteArray& body, const QString& failure);
    void setChecking(bool checking);

    QUrl feedUrl_;
    QString currentVersion_;
    Options options_;
    QTimer timer_;
    std::stop_source stop_;
    bool checking_ = false;
    QString announcedVersion_;
};

}  // namespace vellomar
