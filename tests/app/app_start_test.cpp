// The application's start as a user meets it: the window first, then the
// keyring and the databases, with a keyring slow enough to hold a window back.

#include "app/app_environment.h"
#include "app/vellomar_app.h"
#include "core/fake_backends.h"
#include "core/keychain/keychain_manager.h"
#include "core/settings_navigator.h"
#include "platform/secrets/memory_secret_store.h"
#include "stores/draft_table.h"
#include "stores/store_database.h"
#include "stores/upload_event_table.h"
#include "ui/look/motion.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/platform_card.h"
#include "ui/settings/settings_window.h"
#include "window/content_view.h"
#include "window/upload_view_model.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace vellomar {
namespace {

using namespace std::chrono_literals;

constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube;

// Every read waits, as a Secret Service on a busy bus does, and is counted.
class SlowKeyring : public MemorySecretStore {
public:
    std::optional<QByteArray> read(const QString& service, const QString& account) override {
        ++reads;
        std::this_thread::sleep_for(10ms);
        return MemorySecretStore::read(service, account);
    }

    std::atomic<int> reads = 0;
};

// Whether a library whose file name starts so is mapped into this process.
bool loaded(const QString& library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromUtf8(maps.readAll()).contains(u'/' + library);
}

class AppStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        qputenv("HOME", QFile::encodeName(data.path()));
        motion::setScale(0);
        // A connected Facebook account; nothing else.
        KeychainManager keychain(keyring);
        keychain.save(QStringLiteral("page-token"), KeychainKey::fbPageToken);
        keychain.save(QStringLiteral("user-token"), KeychainKey::fbAccessToken);
        keyring.reads = 0;
    }

    void TearDown() override { motion::setScale(1); }

    static QString chip(MainWindow& window, Platform platform) {
        const auto* label = window.findChild<QLabel*>(QStringLiteral("status_chip_label_") + rawValue(platform));
        return label ? label->text() : QString();
    }

    static bool faded(MainWindow& window, Platform platform) {
        const auto* card = window.findChild<PlatformCard*>(QStringLiteral("platform_card_") + rawValue(platform));
        return card && card->graphicsEffect();
    }

    bool databasesExist() const {
        const QDir folder(StoreDatabase::defaultFolder());
        return QFile::exists(folder.filePath(UploadEventTable::fileName)) ||
               QFile::exists(folder.filePath(DraftTable::fileName));
    }

    QTemporaryDir data;
    SlowKeyring keyring;
};

TEST_F(AppStartTest, TheWindowComesFirstAndClaimsNothingItHasNotReadYet) {
    AppEnvironment::Options options;
    options.secretStore = &keyring;
    VellomarApp app(options);
    MainWindow& window = app.mainWindow();

    struct FirstFrame {
        int keyringReads = -1;
        bool databases = true;
        QStringList chips;
        bool facebookFaded = true;
    } atFirstFrame;
    QObject::connect(&app, &VellomarApp::mainWindowExposed, &app, [&] {
        atFirstFrame.keyringReads = keyring.reads;
        atFirstFrame.databases = databasesExist();
        for (const Platform platform : {fb, ig, li, yt}) {
            atFirstFrame.chips << chip(window, platform);
        }
        atFirstFrame.facebookFaded = faded(window, fb);
    });
    bool started = false;
    QObject::connect(&app, &VellomarApp::started, &app, [&] { started = true; });

    app.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Nothing of the keyring or the databases stood before the window.
    EXPECT_EQ(atFirstFrame.keyringReads, 0);
    EXPECT_FALSE(atFirstFrame.databases);
    // Not knowing yet, the window says so, and draws no account as unconnected.
    const QString checking = QStringLiteral("Checking\u2026");
    EXPECT_EQ(atFirstFrame.chips, QStringList({checking, checking, checking, checking}));
    EXPECT_FALSE(atFirstFrame.facebookFaded);

    // Then the rest of the start, in the order the window's content needs it.
    ASSERT_TRUE(testing::processEventsUntil([&] {
        return started && chip(window, fb) == QStringLiteral("Connected") &&
               chip(window, yt) == QStringLiteral("Not connected");
    }));
    EXPECT_GT(keyring.reads, 0);
    EXPECT_TRUE(databasesExist());
    EXPECT_EQ(app.environment().view().vm().selectedPlatforms(), QList<Platform>({fb, yt}));
    EXPECT_EQ(chip(window, ig), QStringLiteral("Not connected"));
    EXPECT_FALSE(faded(window, fb));
    EXPECT_TRUE(faded(window, ig));

    // Idle after its start, the program has loaded neither the network library
    // nor the video library: no request was sent and no video probed.
    EXPECT_FALSE(loaded(QStringLiteral("libcurl.so")));
    EXPECT_FALSE(loaded(QStringLiteral("libavformat.so")));
}

// A launcher drops standard error, so a deployment file that cannot be read is said in the window,
// and a named pipe there holds nothing up.
TEST_F(AppStartTest, ADeploymentFileThatIsAPipeIsSaidInTheWindowAndHoldsNothingUp) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("Vellomar")));
    const QString pipe = config.filePath(QStringLiteral("Vellomar/deployment.conf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    AppEnvironment::Options options;
    options.secretStore = &keyring;
    VellomarApp app(options);
    if (previous.isEmpty()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", previous);
    }
    app.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.mainWindow()));

    const auto* banner = app.mainWindow().findChild<QWidget*>(QStringLiteral("error_banner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisibleTo(&app.mainWindow()));
    const QString said = banner->accessibleName();
    EXPECT_TRUE(said.contains(pipe)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("is a named pipe, not a regular file"))) << said.toStdString();
}

// Every way to the settings asks the one navigator the application composed: the first request
// builds and opens the window on its tab, a later one switches the open window.
TEST_F(AppStartTest, ASettingsRequestOpensTheSettingsWindowOnItsTab) {
    AppEnvironment::Options options;
    options.secretStore = &keyring;
    VellomarApp app(options);
    app.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.mainWindow()));
    const auto settingsWindow = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<SettingsWindow*>(widget)) {
                return window;
            }
        }
        return static_cast<SettingsWindow*>(nullptr);
    };
    ASSERT_EQ(settingsWindow(), nullptr);

    SettingsNavigator& settings = *app.environment().ui().settings;
    settings.open(QStringLiteral("linkedin"));
    SettingsWindow* window = settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->selectedTab(), QStringLiteral("linkedin"));

    settings.open(QStringLiteral("general"));
    EXPECT_EQ(settingsWindow(), window);
    EXPECT_EQ(window->selectedTab(), QStringLiteral("general"));
    window->findChild<QTabWidget*>(QStringLiteral("settings_tabs"))->setCurrentIndex(4);
    settings.open();
    EXPECT_EQ(window->selectedTab(), QStringLiteral("youtube"));
}

}  // namespace
}  // namespace vellomar
