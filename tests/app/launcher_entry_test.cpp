/*
 * Checks the D-Bus Update signal LauncherEntry sends for a percentage and for none. A QDBusServer
 * and a client connected to it as a peer stand in for the session bus; the server-side connection,
 * available once accepted, routes every Update signal on the entry's path and interface to
 * UpdateListener, which keeps the messages for the checks.
 */
#include "core/fake_backends.h"
#include "platform/launcher_entry.h"

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusServer>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace vellomar;
using namespace vellomar::testing;

namespace {

// Keeps every launcher-entry update it hears.
class UpdateListener : public QObject {
    Q_OBJECT
public:
    // Appended from the event loop, one message per signal, in the order they arrive.
    QList<QDBusMessage> heard;
public Q_SLOTS:
    void hear(const QDBusMessage& message) { heard.append(message); }
};

}  // namespace

// A peer-to-peer bus stands in for the session bus: nothing leaves the process.
TEST(LauncherEntry, SendsThePercentageAsCountAndProgressOrHidesBoth) {
    QDBusServer server;  // an abstract socket: no file left behind
    ASSERT_TRUE(server.isConnected());
    std::optional<QDBusConnection> serverSide;
    QObject::connect(&server, &QDBusServer::newConnection,
                     [&](const QDBusConnection& connection) { serverSide = connection; });
    QDBusConnection client = QDBusConnection::connectToPeer(server.address(), QStringLiteral("launcher_entry_test"));
    // newConnection is delivered only while events are processed, so serverSide stays empty until
    // this loop runs.
    ASSERT_TRUE(processEventsUntil([&] { return serverSide.has_value(); }));
    UpdateListener listener;
    // An empty service name accepts the signal from any sender on that path and interface.
    ASSERT_TRUE(serverSide->connect(QString(), LauncherEntry::objectPath, LauncherEntry::interfaceName,
                                    QStringLiteral("Update"), &listener, SLOT(hear(QDBusMessage))));

    LauncherEntry entry(client);
    entry.show(60);
    entry.show(std::nullopt);
    // Each show sends one signal; waiting for two means the hiding message has arrived as well.
    ASSERT_TRUE(processEventsUntil([&] { return listener.heard.size() == 2; }));

    const auto properties = [&](int index) {
        const QList<QVariant> arguments = listener.heard.at(index).arguments();
        EXPECT_EQ(arguments.at(0).toString(), QStringLiteral("application://vellomar.desktop"));
        return qdbus_cast<QVariantMap>(arguments.at(1));
    };
    const QVariantMap shown = properties(0);
    EXPECT_EQ(shown.value(QStringLiteral("count")).toLongLong(), 60);
    EXPECT_TRUE(shown.value(QStringLiteral("count-visible")).toBool());
    // The percentage goes as count 60 and as progress 60 / 100 = 0.6.
    EXPECT_DOUBLE_EQ(shown.value(QStringLiteral("progress")).toDouble(), 0.6);
    EXPECT_TRUE(shown.value(QStringLiteral("progress-visible")).toBool());
    const QVariantMap hidden = properties(1);
    EXPECT_FALSE(hidden.value(QStringLiteral("count-visible")).toBool());
    EXPECT_FALSE(hidden.value(QStringLiteral("progress-visible")).toBool());

    // Drops the named peer connection so the name is free for another connectToPeer.
    QDBusConnection::disconnectFromPeer(QStringLiteral("launcher_entry_test"));
}

#include "launcher_entry_test.moc"
