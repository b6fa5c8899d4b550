#include "fake_notification_server.h"
#include "platform/notifications/desktop_notification_center.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace vellomar;
using vellomar::testing::FakeNotificationServer;

namespace {

const QStringList markupCapabilities = {QStringLiteral("body"), QStringLiteral("body-markup")};

std::optional<bool> authorization(DesktopNotificationCenter& center) {
    std::optional<bool> granted;
    center.requestAuthorization([&granted](bool answer) { granted = answer; });
    if (!QTest::qWaitFor([&granted] { return granted.has_value(); }, 5000)) {
        ADD_FAILURE() << "no answer to the authorisation request";
    }
    return granted;
}

NotificationRequest request(const QString& identifier, const QString& body,
                            NotificationSound sound = NotificationSound::standard) {
    return {identifier, QStringLiteral("Upload <failed> & more"), body, sound, {}};
}

}  // namespace

TEST(DesktopNotificationCenter, AnAbsentServerIsNotGranted) {
    DesktopNotificationCenter center;
    EXPECT_EQ(authorization(center), false);
    center.post(request(QStringLiteral("done-x"), QStringLiteral("body")));  // must not fail or block
}

TEST(DesktopNotificationCenter, PostsTheRequestWithTheApplicationsNameIconAndUrgency) {
    FakeNotificationServer server(markupCapabilities);
    ASSERT_TRUE(server.registered());
    DesktopNotificationCenter center(QDBusConnection::sessionBus(), QStringLiteral("vellomar-icon"));
    EXPECT_EQ(authorization(center), true);

    center.post(request(QStringLiteral("done-a"), QStringLiteral("YouTube reel published.")));
    center.post(request(QStringLiteral("fail-b"), QStringLiteral("Facebook: no"), NotificationSound::critical));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.calls().size() == 2; }, 5000));

    const FakeNotificationServer::Call& done = server.calls()[0];
    EXPECT_EQ(done.appName, QStringLiteral("Vellomar"));
    EXPECT_EQ(done.appIcon, QStringLiteral("vellomar-icon"));
    EXPECT_EQ(done.replacesId, 0u);
    EXPECT_EQ(done.summary, QStringLiteral("Upload <failed> & more"));  // titles are plain text
    EXPECT_EQ(done.body, QStringLiteral("YouTube reel published."));
    EXPECT_TRUE(done.actions.isEmpty());
    EXPECT_EQ(done.expireTimeout, -1);
    const FakeNotificationServer::Call& failed = server.calls()[1];
    EXPECT_LT(done.hints.value(QStringLiteral("urgency")).value<uchar>(),
              failed.hints.value(QStringLiteral("urgency")).value<uchar>());
    EXPECT_EQ(failed.hints.value(QStringLiteral("urgency")).value<uchar>(), 2);
    EXPECT_TRUE(done.hints.contains(QStringLiteral("sound-name")));
    EXPECT_NE(done.hints.value(QStringLiteral("sound-name")), failed.hints.value(QStringLiteral("sound-name")));
}

TEST(DesktopNotificationCenter, EscapesMarkupInBodiesUnlessTheServerShowsPlainText) {
    const QString body = QStringLiteral("Facebook: <b>Error</b> 5 & 6 \"quoted\"");
    struct Case {
        const char* name;
        QStringList capabilities;
        bool askFirst;
        QString sent;
    };
    const Case cases[] = {
        {"markup server", markupCapabilities, true,
         QStringLiteral("Facebook: &lt;b&gt;Error&lt;/b&gt; 5 &amp; 6 \"quoted\"")},
        {"server not yet asked",
         {QStringLiteral("body")},
         false,
         QStringLiteral("Facebook: &lt;b&gt;Error&lt;/b&gt; 5 &amp; 6 \"quoted\"")},
        {"plain-text server", {QStringLiteral("body")}, true, body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNotificationServer server(c.capabilities);
        ASSERT_TRUE(server.registered());
        DesktopNotificationCenter center;
        if (c.askFirst) {
            ASSERT_EQ(authorization(center), true);
        }
        center.post(request(QStringLiteral("fail-x"), body));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.calls().size() == 1; }, 5000));
        EXPECT_EQ(server.calls()[0].body, c.sent);
    }
}

TEST(DesktopNotificationCenter, AnIdentifierMapsToTheServersIdUntilTheServerClosesIt) {
    FakeNotificationServer server(markupCapabilities);
    ASSERT_TRUE(server.registered());
    DesktopNotificationCenter center;
    // A round trip after the server has spoken: its earlier replies and signals arrive first.
    const auto flush = [&] { EXPECT_EQ(authorization(center), true); };
    const auto postAndWait = [&](const QString& identifier) {
        const qsizetype before = server.calls().size();
        center.post(request(identifier, QStringLiteral("body")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.calls().size() == before + 1; }, 5000));
        flush();
        return server.calls().last().replacesId;
    };
    EXPECT_EQ(postAndWait(QStringLiteral("done-a")), 0u);
    EXPECT_EQ(postAndWait(QStringLiteral("done-b")), 0u);
    EXPECT_EQ(postAndWait(QStringLiteral("done-a")), 1u);
    server.close(1);
    flush();
    EXPECT_EQ(postAndWait(QStringLiteral("done-a")), 0u);
    EXPECT_EQ(postAndWait(QStringLiteral("done-b")), 2u);
}
