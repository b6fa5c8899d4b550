/*
 * Builds one notification request for each upload event and posts it through the shared centre.
 * Every request gets a new identifier made from an event prefix plus a fresh UUID. The title, body
 * and sound follow the event: the standard sound for success and the critical sound for failure.
 * The batch summary names platforms through a helper that drops repeats while keeping the
 * first-seen order.
 */
#include "core/notification_manager.h"

#include <QStringList>
#include <QUuid>

namespace vellomar {
namespace {

// A fresh identifier every time, so no notification replaces an earlier one.
QString identifier(const QString& prefix) {
    // The prefix is followed by the UUID in upper case without braces, so a single upload yields
    // "done-youtube-" and then the UUID.
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Keeps the first occurrence of each platform. For example, [youtube, facebook, youtube] becomes
// "YouTube, Facebook".
QString joinedNames(const QList<Platform>& platforms) {
    QStringList names;
    QList<Platform> seen;
    for (const Platform platform : platforms) {
        if (!seen.contains(platform)) {
            seen.append(platform);
            names.append(displayName(platform));
        }
    }
    return names.join(QStringLiteral(", "));
}

}  // namespace

NotificationManager::NotificationManager(NotificationCenter& center) : center_(center) {}

void NotificationManager::notifyUploadComplete(Platform platform, const std::optional<QUrl>& resultURL) const {
    NotificationRequest request;
    request.identifier = identifier(QStringLiteral("done-") + rawValue(platform) + QLatin1Char('-'));
    request.title = QStringLiteral("Upload complete");
    request.body = displayName(platform) + QStringLiteral(" reel published.");
    request.sound = NotificationSound::standard;
    // The url entry is added only when a result URL exists, and it is stored in its fully encoded
    // string form.
    if (resultURL) {
        request.userInfo.insert(QStringLiteral("url"), resultURL->toString(QUrl::FullyEncoded));
    }
    center_.post(request);
}

void NotificationManager::notifyUploadFailed(Platform platform, const QString& message) const {
    NotificationRequest request;
    request.identifier = identifier(QStringLiteral("fail-") + rawValue(platform) + QLatin1Char('-'));
    request.title = QStringLiteral("Upload failed");
    request.body = displayName(platform) + QStringLiteral(": ") + message;
    request.sound = NotificationSound::critical;
    center_.post(request);
}

void NotificationManager::notifyAllComplete(const QList<Platform>& platforms,
                                            const QList<Platform>& failedPlatforms) const {
    NotificationRequest request;
    request.identifier = identifier(QStringLiteral("all-done-"));
    // Any failure makes this an error notice that names only the failed platforms. With both lists
    // empty, the body reads "Posted to " followed by nothing.
    if (failedPlatforms.isEmpty()) {
        request.title = QStringLiteral("Upload complete");
        request.body = QStringLiteral("Posted to ") + joinedNames(platforms);
        request.sound = NotificationSound::standard;
    } else {
        request.title = QStringLiteral("Upload finished with errors");
        request.body = QStringLiteral("Failed: ") + joinedNames(failedPlatforms);
        request.sound = NotificationSound::critical;
    }
    center_.post(request);
}

}  // namespace vellomar
