/*
 * Checks the notifications NotificationManager posts to a recording center. Each post carries a
 * title, a body, a sound, user info and an identifier made of a kind prefix followed by an
 * uppercase UUID. Single uploads use done- or fail- plus the platform's raw name, and batch
 * summaries use all-done-. Repeated identical posts must still get distinct identifiers.
 */
#include "core/notification_manager.h"
#include "platform/notifications/recording_notification_center.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vellomar;

namespace {

// Only uppercase hex is accepted, so an identifier with a lowercase UUID fails the match.
const QString uuidPattern = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

// One row per notification kind: post makes the call, and the remaining fields are what the single
// posted request must carry.
struct Expected {
    const char* name;
    std::function<void(const NotificationManager&)> post;
    QString title;
    QString body;
    NotificationSound sound;
    QString identifierPrefix;
    QVariantMap userInfo;
};

}  // namespace

TEST(NotificationManager, ComposesEachKindOfNotification) {
    const QUrl link(QStringLiteral("https://www.linkedin.com/feed/update/urn:li:share:7/"));
    // A link goes into userInfo under "url" as a string, and a missing link leaves userInfo empty.
    // Failures use the critical sound and put the display name before the message. Any failure in
    // a batch switches to the error title and lists only the failed names, once each in first-seen
    // order. An empty batch still posts "Posted to " with nothing after it.
    const Expected cases[] = {
        {"done with a link",
         [&](auto& n) { n.notifyUploadComplete(Platform::linkedin, link); },
         "Upload complete",
         "LinkedIn reel published.",
         NotificationSound::standard,
         "done-linkedin-",
         {{QStringLiteral("url"), link.toString()}}},
        {"done without a link",
         [](auto& n) { n.notifyUploadComplete(Platform::youtube, std::nullopt); },
         "Upload complete",
         "YouTube reel published.",
         NotificationSound::standard,
         "done-youtube-",
         {}},
        {"failed",
         [](auto& n) { n.notifyUploadFailed(Platform::facebook, "Upload failed: Empty file"); },
         "Upload failed",
         "Facebook: Upload failed: Empty file",
         NotificationSound::critical,
         "fail-facebook-",
         {}},
        {"batch without failures",
         [](auto& n) {
             n.notifyAllComplete({Platform::instagram, Platform::youtube}, {});
         },
         "Upload complete",
         "Posted to Instagram, YouTube",
         NotificationSound::standard,
         "all-done-",
         {}},
        {"batch with one failure",
         [](auto& n) {
             n.notifyAllComplete({Platform::instagram, Platform::youtube, Platform::facebook}, {Platform::youtube});
         },
         "Upload finished with errors",
         "Failed: YouTube",
         NotificationSound::critical,
         "all-done-",
         {}},
        {"empty batch",
         [](auto& n) { n.notifyAllComplete({}, {}); },
         "Upload complete",
         "Posted to ",
         NotificationSound::standard,
         "all-done-",
         {}},
        {"names occur once",
         [](auto& n) {
             n.notifyAllComplete({}, {Platform::tiktok, Platform::linkedin, Platform::tiktok});
         },
         "Upload finished with errors",
         "Failed: TikTok, LinkedIn",
         NotificationSound::critical,
         "all-done-",
         {}},
    };
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.name);
        // A fresh center per case, so exactly one recorded request belongs to that case.
        RecordingNotificationCenter center;
        const NotificationManager notifier(center);
        expected.post(notifier);
        ASSERT_EQ(center.posted().size(), 1);
        const NotificationRequest& request = center.posted().first();
        EXPECT_EQ(request.title, expected.title);
        EXPECT_EQ(request.body, expected.body);
        EXPECT_EQ(request.sound, expected.sound);
        EXPECT_EQ(request.userInfo, expected.userInfo);
        // The prefix is escaped and the pattern anchored, so the identifier must be exactly the
        // prefix plus a UUID with nothing before or after.
        const QRegularExpression identifier(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(expected.identifierPrefix) + uuidPattern));
        EXPECT_TRUE(identifier.match(request.identifier).hasMatch()) << request.identifier.toStdString();
    }
}

// Two identical calls in a row must still get different identifiers, so the UUID part has to
// differ per call.
TEST(NotificationManager, NotificationsPostedTogetherNeverShareAnIdentifier) {
    RecordingNotificationCenter center;
    const NotificationManager notifier(center);
    notifier.notifyUploadComplete(Platform::instagram, std::nullopt);
    notifier.notifyUploadComplete(Platform::instagram, std::nullopt);
    ASSERT_EQ(center.posted().size(), 2);
    EXPECT_NE(center.posted().at(0).identifier, center.posted().at(1).identifier);
}
