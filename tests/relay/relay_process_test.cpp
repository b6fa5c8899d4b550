/*
 * Runs the built relay executable as a separate process and checks its behaviour at the edges:
 * printing its version, failing to bind a taken port, stopping on SIGTERM in the middle of an
 * upload, and failing on a storage path that is a file. startRelay gives the child an environment
 * holding only the token and points it at a chosen loopback port. Each test then waits for the
 * process and inspects its exit code, exit status or standard error.
 */
#include "fakes/dropping_server.h"
#include "fakes/eventually.h"
#include "raw_client.h"
#include "relay_token_headers.h"
#include "running_relay.h"

#include <httplib.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace vellomar;
using vellomar::testing::bearer;
using vellomar::testing::withToken;
using namespace std::chrono_literals;
using vellomar::testing::RawClient;
using vellomar::testing::RunningRelay;

namespace {

// The relay executable on a port of 127.0.0.1, with a temporary storage folder.
void startRelay(QProcess& process, const QTemporaryDir& folder, int port) {
    // A fresh environment means the child sees the token variable and nothing inherited from the
    // test.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("VELLOMAR_RELAY_TOKEN"), QString::fromLatin1(RunningRelay::token));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELLOMAR_RELAY_EXECUTABLE),
                  {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--storage"),
                   folder.filePath(QStringLiteral("storage"))});
}

}  // namespace

TEST(RelayProcess, TellsItsVersionWithoutATokenOrAStorageFolder) {
    QProcess relay;
    // An empty environment and no --storage: --version must answer before the token or the storage
    // folder is checked.
    relay.setProcessEnvironment(QProcessEnvironment());
    relay.start(QStringLiteral(VELLOMAR_RELAY_EXECUTABLE), {QStringLiteral("--version")});
    ASSERT_TRUE(relay.waitForFinished(20000));
    EXPECT_EQ(relay.exitCode(), 0);
    EXPECT_EQ(relay.readAllStandardOutput(), QByteArray("vellomar-relay " VELLOMAR_VERSION "\n"));
}

TEST(RelayProcess, ASecondRelayOnATakenPortExitsWithAClearError) {
    RunningRelay first;
    QTemporaryDir folder;
    QProcess second;
    // This is the first relay's port, which is already bound.
    startRelay(second, folder, first.server().port());
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    const QString message = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(message.contains(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(first.server().port())))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("in use"))) << message.toStdString();
    // The first relay still answers everything.
    httplib::Client client("127.0.0.1", first.server().port());
    // Several requests rather than one show that the first relay keeps serving after the second
    // one fails to start.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(client.Get("/fb/callback?code=c&state=s")->status, 200);
    }
}

TEST(RelayProcess, StopsOnSigtermWithinFiveSecondsThoughAPartIsHalfSent) {
    QTemporaryDir folder;
    const int port = vellomar::testing::unusedLoopbackPort();
    QProcess relay;
    startRelay(relay, folder, port);
    httplib::Client client("127.0.0.1", port);
    std::string started;
    // Process start is asynchronous, so init is retried until the relay accepts connections. Its
    // JSON answer supplies the key and uploadId for the part below.
    ASSERT_TRUE(vellomar::testing::eventually([&] {
        const auto result = client.Post("/upload/init", withToken, R"({"filename":"a.mp4","contentType":"video/mp4"})",
                                        "application/json");
        if (result) started = result->body;
        return static_cast<bool>(result);
    }));
    const QJsonObject upload = QJsonDocument::fromJson(QByteArray::fromStdString(started)).object();
    RawClient halfSent(port);
    // The head promises 5242880 bytes but only 100000 follow, so the server is in the middle of
    // reading a body when the stop arrives.
    halfSent.send("PUT /upload/part?key=" + upload.value(QStringLiteral("key")).toString().toStdString() +
                  "&uploadId=" + upload.value(QStringLiteral("uploadId")).toString().toStdString() +
                  "&part=1 HTTP/1.1\r\n" + bearer + "Content-Length: 5242880\r\n\r\n" + std::string(100000, 'x'));

    const auto stopping = std::chrono::steady_clock::now();
    // terminate sends SIGTERM on Unix. The wait allows 10 s so that a slow stop fails the 5 s
    // check below rather than the wait itself.
    relay.terminate();
    ASSERT_TRUE(relay.waitForFinished(10000));
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s);
    EXPECT_EQ(relay.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(relay.exitCode(), 0);
}

TEST(RelayProcess, AStorageFolderItCannotCreateIsNamedWithTheReason) {
    QTemporaryDir folder;
    // A file where the storage folder should be: refused even for root, which may write anywhere.
    QFile blocker(folder.filePath(QStringLiteral("storage")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess relay;
    startRelay(relay, folder, vellomar::testing::unusedLoopbackPort());
    ASSERT_TRUE(relay.waitForFinished(20000));
    EXPECT_EQ(relay.exitCode(), 1);
    const QString message = QString::fromUtf8(relay.readAllStandardError());
    // The reason given is the system's text for a path that is not a directory.
    EXPECT_TRUE(message.contains(QStringLiteral("cannot use the storage folder %1: Not a directory")
                                     .arg(folder.filePath(QStringLiteral("storage")))))
        << message.toStdString();
}
