#pragma once

#include "core/models/platform.h"
#include "platform/notifications/notification_center.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace vellomar {

// Tells the user how uploads ended through the desktop's notifications.
// Stateless apart from its centre; main thread only; never fails.
class NotificationManager {
public:
    explicit NotificationManager(NotificationCenter& center);

    // The process-wide notifier. Until the application installs one, it stands
    // on a centre that drops everything, so no test reaches a real desktop.
    static NotificationManager& shared();
    static void setShared(NotificationManager* manager);

    void notifyUploadComplete(Platform platform, const std::optional<QUrl>& resultURL) const;
    void notifyUploadFailed(Platform platform, const QString& message) const;
    // Each platform is named once, in the order given.
    void notifyAllComplete(const QList<Platform>& platforms, const QList<Platform>& failedPlatforms) const;

private:
    NotificationCenter& center_;
};

}  // namespace vellomar
