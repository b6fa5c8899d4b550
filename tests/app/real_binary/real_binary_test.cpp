// The real program, started as a user starts it on a virtual display over a
// private bus and keyring, acted on by the driver it loads (user_driver.cpp),
// against a fake host on 127.0.0.1 whose YouTube upload never answers. Where
// file permissions matter, root runs it without the capabilities that pass them.

#include "core/keychain/keychain_manager.h"
#include "fakes/fake_server.h"
#include "platform/secrets/libsecret_store.h"
#include "stores/upload_analytics_store.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace vellomar::testing {
namespace {

// The owner may list and enter the folder but not create, rename or remove entries in it;
// openFolder adds write back.
constexpr QFile::Permissions readOnlyFolder = QFile::ReadOwner | QFile::ExeOwner;
constexpr QFile::Permissions openFolder = readOnlyFolder | QFile::WriteOwner;

class RealBinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(dataFolder()) && QDir().mkpath(configFolder()));
        // The upload route gets an empty JSON reply but also a stall, so a YouTube upload started
        // against the fake host stays running until releaseStalls.
        host.reply("POST", "/upload/youtube/v3/videos", FakeReply::json("{}"));
        host.fault("POST", "/upload/youtube/v3/videos", Fault::stall());
        std::shared_ptr<LibsecretStore> secrets = std::make_shared<LibsecretStore>();
        KeychainManager keychain(secrets);
        // Keys left in the test keyring by an earlier run are removed before seeding, so only the
        // entries below exist.
        keychain.removeAll(allKeychainKeys());
        // An expiry one day ahead of now, so the stored YouTube access token is not yet expired
        // when the program starts.
        const QString later = QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate);
        for (const auto& [key, value] : {std::pair{KeychainKey::ytRefreshToken, QStringLiteral("1//refresh-test")},
                                         {KeychainKey::ytAccessToken, QStringLiteral("ya29.access-test")},
                                         {KeychainKey::ytTokenExpiry, later},
                                         {KeychainKey::fbPageId, QStringLiteral("1234")},
                                         {KeychainKey::fbPageToken, QStringLiteral("EAApage-test")},
                                         {KeychainKey::fbAccessToken, QStringLiteral("EAAuser-test")}}) {
            keychain.save(value, key);
        }
        video = home.filePath(QStringLiteral("harbour.mp4"));
        QProcess ffmpeg;
        // The lavfi testsrc source makes 2 s at 10 frames per second, 20 frames of 64x64, in
        // yuv420p so it is an ordinary H.264-friendly video.
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                                "testsrc=duration=2:size=64x64:rate=10", "-pix_fmt", "yuv420p", video});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    }

    void TearDown() override {
        // The held upload is let go before the program is killed, so no request is left waiting in
        // the fake host.
        host.releaseStalls();
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
        // Write is given back to both folders, since removing their entries at the end of the
        // temporary folder needs it.
        QFile::setPermissions(appFolder(), openFolder);
        QFile::setPermissions(configFolder() + QStringLiteral("/Vellomar"), openFolder);
    }

    QString dataFolder() const { return home.filePath(QStringLiteral("data")); }
    QString configFolder() const { return home.filePath(QStringLiteral("config")); }
    QString appFolder() const { return dataFolder() + QStringLiteral("/Vellomar"); }

    // Starts the program with the driver doing `what`; `asAUser` takes root's pass over file permissions away.
    void launch(const QString& what, bool asAUser = false) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The driver loaded into the program acts as the user and prints the "driver: " lines that
        // seen reads from standard output.
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELLOMAR_USER_DRIVER));
        // Appended to any existing options; verify_asan_link_order=0 keeps AddressSanitizer from
        // aborting when a preloaded library comes before its runtime.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                                               QStringLiteral(":verify_asan_link_order=0"));
        environment.insert(QStringLiteral("VELLOMAR_DRIVER"), what);
        // Only these four hosts are pointed at the fake server.
        for (const char* variable : {"VELLOMAR_GOOGLE_API_HOST", "VELLOMAR_GOOGLE_TOKEN_HOST",
                                     "VELLOMAR_GRAPH_API_HOST", "VELLOMAR_FACEBOOK_WEB_HOST"}) {
            environment.insert(QString::fromLatin1(variable), QString::fromLatin1(host.base()));
        }
        app.setProcessEnvironment(environment);
        QStringList arguments;
        QString program = QStringLiteral(VELLOMAR_EXECUTABLE);
        // Only when the test runs as root: setpriv drops CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH
        // from the bounding set, so the read-only modes the test sets also bind the program.
        if (asAUser && ::geteuid() == 0) {
            arguments = {QStringLiteral("--bounding-set"), QStringLiteral("-dac_override,-dac_read_search"), program};
            program = QStringLiteral("setpriv");
        }
        // Lines from an earlier launch in the same test are dropped so seen cannot match them.
        output.clear();
        app.start(program, arguments);
        ASSERT_TRUE(app.waitForStarted());
    }

    // Waits for a "driver: " line that starts with `start`; returns the rest of it.
    std::optional<QString> seen(const QString& start, int boundMs = 60000) {
        QElapsedTimer clock;
        clock.start();
        const QString prefix = QStringLiteral("driver: ") + start;
        // Each pass first scans all lines read so far, then reads more for up to 100 ms; a program
        // that has ended stops the wait early, since no line can come.
        while (clock.elapsed() < boundMs) {
            for (const QString& line : std::as_const(output)) {
                // Returns what follows the prefix: for start "banner: " and the line "driver:
                // banner: Text", it returns "Text".
                if (line.startsWith(prefix)) return line.mid(prefix.size());
            }
            if (app.state() == QProcess::NotRunning) break;
            // Only whole lines are taken, so a line still being written waits for a later pass.
            app.waitForReadyRead(100);
            while (app.canReadLine()) output.append(QString::fromUtf8(app.readLine()).trimmed());
        }
        // On timeout it shows every line seen and the last 4000 bytes of standard error.
        ADD_FAILURE() << "never saw " << prefix.toStdString() << "\n"
                      << output.join(u'\n').toStdString() << "\n"
                      << app.readAllStandardError().right(4000).toStdString();
        return std::nullopt;
    }

    void quit() {
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        // The program must end within 10 s of the SIGTERM.
        EXPECT_TRUE(app.waitForFinished(10000));
    }

    QList<UploadEvent> history() {
        // Opens the program's history database directly, from its folder, while the program is not
        // running.
        UploadAnalyticsStore store(UploadAnalyticsStore::Dependencies{appFolder(), nullptr, nullptr, nullptr});
        return store.events();
    }

    void seedHistory(int batches) {
        UploadAnalyticsStore store(UploadAnalyticsStore::Dependencies{appFolder(), nullptr, nullptr, nullptr});
        for (int i = 0; i < batches; ++i) {
            UploadEvent event;
            event.date = QDateTime::currentDateTimeUtc();
            event.platforms = {QStringLiteral("youtube")};
            // record returns no error for each seeded batch, all marked for YouTube with the
            // current time.
            ASSERT_EQ(store.record(event), std::nullopt);
        }
    }

    QTemporaryDir home;
    FakeServer host;
    QString video;
    QProcess app;
    QStringList output;
};

// SIGTERM and SIGINT during an upload, also with the quit question open: no
// question holds the quit, the process ends with status 0 within 10 s, and the
// batch is in the history with its failure and its cancelled upload.
TEST_F(RealBinaryTest, ASignalQuitsWithoutAskingAndTheBatchIsRecorded) {
    const struct {
        const char* name;
        int signal;
        const char* mode;
        const char* wait;
    } cases[] = {
        {"SIGTERM while uploading", SIGTERM, "upload:", "uploading"},
        {"SIGINT while uploading", SIGINT, "upload:", "uploading"},
        {"SIGTERM with the quit question open", SIGTERM, "upload-ask:", "asking"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the program's folder, so the history holds only this run's
        // batch.
        QDir(appFolder()).removeRecursively();
        launch(QString::fromLatin1(c.mode) + video);
        // "uploading" means the stalled upload is under way; in the third case "asking" means the
        // quit question is open too, before the signal is sent.
        ASSERT_TRUE(seen(QString::fromLatin1(c.wait)));
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(app.processId()), c.signal);
        ASSERT_TRUE(app.waitForFinished(10000));
        std::printf("%s: ended %lld ms after the signal\n", c.name, static_cast<long long>(clock.elapsed()));
        // A normal exit with status 0 means the signal was handled as a quit, not a kill.
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().right(6000).toStdString();
        const QList<UploadEvent> events = history();
        ASSERT_EQ(events.size(), 1);
        // Facebook's upload ends in failure against the fake host; YouTube's, held by the stall,
        // is the one cancelled.
        EXPECT_EQ(events.first().failedPlatforms, QStringList{QStringLiteral("facebook")});
        EXPECT_EQ(events.first().cancelledPlatforms, QStringList{QStringLiteral("youtube")});
    }
}

// A Vellomar.ini that one `sudo vellomar` left to root: said at the start, and a change leaves the file alone.
TEST_F(RealBinaryTest, ReadOnlyPreferencesAreTold) {
    const QString folder = configFolder() + QStringLiteral("/Vellomar");
    const QString file = folder + QStringLiteral("/Vellomar.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The stored preference hides TikTok; the driver's "show-tiktok" then tries to change it.
        ini.write("[General]\nplatformVisible_tiktok=false\n");
    }
    QFile::setPermissions(file, QFile::ReadOwner);
    // The folder is made read-only as well as the file, so the file cannot be replaced by writing
    // a new one beside it.
    QFile::setPermissions(folder, readOnlyFolder);
    // asAUser matters here: root would otherwise pass over the read-only modes and save.
    launch(QStringLiteral("show-tiktok"), true);
    const std::optional<QString> banner = seen(QStringLiteral("banner: "));
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->contains(
        QStringLiteral("Preferences cannot be saved: %1 is read-only; changes last until Vellomar quits.").arg(file)))
        << banner->toStdString();
    // The change still takes effect in the running program, as the banner says it lasts until
    // quit.
    ASSERT_TRUE(seen(QStringLiteral("tiktok shown")));
    quit();
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The bytes are exactly those written above, so the change was never saved.
    EXPECT_EQ(ini.readAll(), QByteArray("[General]\nplatformVisible_tiktok=false\n"));
}

// Clear All and Reset on a history that may not be written say why, while the side panel is open.
TEST_F(RealBinaryTest, ClearingAReadOnlyHistoryIsTold) {
    for (const char* mode : {"clear-history", "reset-analytics"}) {
        SCOPED_TRACE(mode);
        // Write is given back first, since removeRecursively needs it to delete the folder's
        // entries.
        QFile::setPermissions(appFolder(), openFolder);
        QDir(appFolder()).removeRecursively();
        seedHistory(3);
        // Made read-only after seeding: the three batches are there to read but clearing them
        // cannot write.
        QFile::setPermissions(appFolder(), readOnlyFolder);
        launch(QString::fromLatin1(mode), true);
        // "confirmed" comes before the banner, so the failure is reported after the clear was
        // confirmed.
        ASSERT_TRUE(seen(QStringLiteral("confirmed")));
        const std::optional<QString> banner = seen(QStringLiteral("banner: "));
        EXPECT_EQ(banner, QStringLiteral("Could not clear the upload history: the upload history database is read-only "
                                         "(%1/upload_analytics.sqlite).")
                              .arg(appFolder()));
        quit();
        QFile::setPermissions(appFolder(), openFolder);
        // With write given back, the history still holds all three seeded batches.
        EXPECT_EQ(history().size(), 3);
    }
}

// An empty data folder that may not be written: the history says it is the folder's permission.
TEST_F(RealBinaryTest, AnUnwritableDataFolderIsReportedAsSuch) {
    ASSERT_TRUE(QDir().mkpath(appFolder()));
    // An empty folder without write leaves nowhere to create the database, which the notice names
    // as a permission error.
    QFile::setPermissions(appFolder(), readOnlyFolder);
    launch(QStringLiteral("open-history"), true);
    EXPECT_TRUE(seen(QStringLiteral("notice: The upload history could not be read: the upload history database "
                                    "cannot be created: permission denied (%1). Nothing was changed.")
                         .arg(appFolder())));
    quit();
}

}  // namespace
}  // namespace vellomar::testing
