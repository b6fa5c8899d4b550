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

    void notifyUploadComplete(Platform platform, const std::optional<QUrl>& resultURL) const;
    void notifyUploadFailed(Platform platform, const QString& message) const;
    // Each platform is named once, in the order given.
    void notifyAllComplete(const QList<Platform>& platforms, const QList<Platform>& failedPlatforms) const;

private:
    NotificationCenter& center_;
};

}  // namespace vellomar
