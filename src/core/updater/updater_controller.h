#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace vellomar {

// A newer release than the one running, as the release feed describes it.
struct UpdateRelease {
    QString version;
    QUrl page;  // https only
    QString notes;

    bool operator==(const UpdateRelease&) const = default;
};

// Checks our own release feed for a newer version and says so; it never
// downloads or runs anything. Main thread only.
class UpdaterController : public QObject {
    Q_OBJECT
public:
    // An empty feed address means the installation checks for no updates.
    UpdaterController(QUrl feedUrl, QString currentVersion, QObject* parent = nullptr);
    ~UpdaterController() override;

    // A feed is configured.
    bool isConfigured() const;
    // A user-initiated check may start now: configured and no check running.
    bool canCheckForUpdates() const;
    // At launch and once a day from then on.
    void startAutomaticChecks();
    // The user asked.
    void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void updateAvailable(const vellomar::UpdateRelease& release, bool userInitiated);
    // Only for a user-initiated check.
    void upToDate();
    void checkFailed(const QString& message, bool userInitiated);

private:
    QUrl feedUrl_;
    QString currentVersion_;
    bool checking_ = false;
};

}  // namespace vellomar
