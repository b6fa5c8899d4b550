#pragma once

#include "platform/notifications/notification_center.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <optional>

namespace vellomar {

// The freedesktop notification server (org.freedesktop.Notifications) over
// D-Bus. Every call is asynchronous, so a slow or absent server never blocks
// the main thread; a request's identifier maps to the id the server gave it.
class DesktopNotificationCenter : public QObject, public NotificationCenter {
    Q_OBJECT
public:
    static inline const QString applicationName = QStringLiteral("Vellomar");
    static inline const QString defaultIconName = QStringLiteral("vellomar");

    explicit DesktopNotificationCenter(QDBusConnection connection = QDBusConnection::sessionBus(),
                                       QString iconName = defaultIconName, QObject* parent = nullptr);

    // Granted when a server answers; an absent server is "not granted".
    void requestAuthorization(std::function<void(bool granted)> answer) override;
    void post(const NotificationRequest& request) override;

private Q_SLOTS:
    void forgetClosed(uint serverId, uint reason);

private:
    // Follows the server's closed notifications from the first call on.
    void listen();

    QDBusConnection connection_;
    bool listening_ = false;
    QString iconName_;
    // Unknown until the server's capabilities arrive; bodies are escaped until then.
    std::optional<bool> bodyMarkup_;
    QHash<QString, uint> serverIds_;
};

}  // namespace vellomar
