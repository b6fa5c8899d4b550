#pragma once

#include <QString>
#include <QVariantMap>

namespace vellomar {

// A failure sounds more urgent than a success.
enum class NotificationSound { standard, critical };

// One system notification, delivered at once. Title and body are plain text.
struct NotificationRequest {
    QString identifier;
    QString title;
    QString body;
    NotificationSound sound = NotificationSound::standard;
    QVariantMap userInfo;

    bool operator==(const NotificationRequest&) const = default;
};

}  // namespace vellomar
