#pragma once

#include "core/models/platform.h"
#include "core/services/platform_services.h"
#include "platform/url_opener.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

namespace vellomar {

class PlatformService;
class Scheduler;

// What an account tab shows beyond its service's own state: the busy flag, the
// message with its kind, and the connection check that watches a browser
// sign-in. The tab draws it and forwards its buttons here. Main thread only.
class AccountConnection : public QObject {
    Q_OBJECT
public:
    enum class MessageKind { none, waiting, success, error };

    // What a connection reaches: the services whose sign-ins it starts and
    // watches (all four required), the clock of its check and the browser.
    struct Collaborators {
        PlatformServices services;
        Scheduler& scheduler;
        // Empty, or false from it: no browser could be opened.
        UrlOpener openUrl;
    };

    static constexpr int maxAttempts = 60;
    static constexpr std::chrono::milliseconds attemptInterval{3000};
    static constexpr std::chrono::milliseconds instagramPause{300};

    // The connection of the account `service` holds.
    AccountConnection(PlatformService& service, Collaborators collaborators, QObject* parent = nullptr);
    ~AccountConnection() override;

    Platform platform() const { return platform_; }
    PlatformService& service() const { return service_; }

    bool busy() const { return busy_; }
    const QString& message() const { return message_; }
    MessageKind messageKind() const { return kind_; }
    bool checkRunning() const { return !check_.isNull(); }
    // Instagram's business-account search runs.
    bool searching() const { return searching_; }

    // The Connect / Reconnect button.
    void connectAccount();
    // The Danger Zone button: forgets the account and ends whatever this tab waits for.
    void disconnectAccount();
    // Instagram's "Find Business Account".
    void findBusinessAccount();
    // The tab came into view: the message goes and the account is read again.
    void appeared();
    // The tab left view: a running check ends with the time-out text.
    void disappeared();

Q_SIGNALS:
    void changed();

private:
    void setMessage(const QString& message, MessageKind kind);
    void setBusy(bool busy);
    void fail(const QString& message);

    void connectFacebook(int operation);
    void connectInstagram(int operation);
    void startAuth(int operation);
    void openSignIn(int operation, const QUrl& address);

    void startCheck();
    void scheduleAttempt(QObject* check);
    void runAttempt(QObject* check);
    void judgeAttempt(QObject* check);
    // Ends the running check without a word.
    void dropCheck();
    bool isCurrent(int operation) const { return operation == operation_; }

    const Platform platform_;
    const Collaborators with_;
    PlatformService& service_;
    bool busy_ = false;
    QString message_;
    MessageKind kind_ = MessageKind::none;
    bool searching_ = false;
    // Each press and each disconnect starts a new operation; a late answer to an older one is dropped.
    int operation_ = 0;
    QPointer<QObject> check_;
    int attempts_ = 0;
};

}  // namespace vellomar
