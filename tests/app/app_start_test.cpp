// The application's start as a user meets it: the window first, then the
// keyring and the databases, with a keyring slow enough to hold a window back.

#include "app/app_environment.h"
#include "app/vellomar_app.h"
#include "core/fake_backends.h"
#include "core/keychain/keychain_manager.h"
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/settings_navigator.h"
#include "fakes/fake_server.h"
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
#include <QElapsedTimer>
#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

// Once armed, holds every call made off the main thread until released, as a
// keyring waiting on its unlock prompt or going away at logout does.
class StallingKeyring : public MemorySecretStore {
public:
    std::optional<QByteArray> read(const QString& service, const QString& account) override {
        hold();
        return MemorySecretStore::read(service, account);
    }
    int update(const QString& service, const QString& account, const QByteArray& data) override {
        hold();
        return MemorySecretStore::update(service, account, data);
    }
    int add(const QString& service, const QString& account, const QByteArray& data) override {
        hold();
        return MemorySecretStore::add(service, account, data);
    }
    int remove(const QString& service, const QString& account) override {
        hold();
        return MemorySecretStore::remove(service, account);
    }
    bool isReachable() override {
        hold();
        return MemorySecretStore::isReachable();
    }

    void arm() {
        std::lock_guard lock(mutex_);
        armed_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        armed_ = false;
        changed_.notify_all();
    }
    bool waitUntilHolding(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return held_ > 0; });
    }

private:
    void hold() {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) return;
        std::unique_lock lock(mutex_);
        if (!armed_) return;
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !armed_; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    int held_ = 0;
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
        keyring->reads = 0;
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
    std::shared_ptr<SlowKeyring> keyring = std::make_shared<SlowKeyring>();
};

TEST_F(AppStartTest, TheWindowComesFirstAndClaimsNothingItHasNotReadYet) {
    AppEnvironment::Options options;
    options.secretStore = keyring;
    VellomarApp app(options);
    MainWindow& window = app.mainWindow();

    struct FirstFrame {
        int keyringReads = -1;
        bool databases = true;
        QStringList chips;
        bool facebookFaded = true;
    } atFirstFrame;
    QObject::connect(&app, &VellomarApp::mainWindowExposed, &app, [&] {
        atFirstFrame.keyringReads = keyring->reads;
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
    EXPECT_GT(keyring->reads, 0);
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
    options.secretStore = keyring;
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
    options.secretStore = keyring;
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

// A quit while the keyring holds calls of the services' background work (a
// refresh, a Facebook sign-in looking for its Page, an Instagram set-up, a
// disconnect): the composition root goes at once, and when the keyring answers
// that work ends against objects it still holds a share of.
TEST_F(AppStartTest, TheRootGoesAtOnceWhileTheKeyringHoldsItsBackgroundWork) {
    // Whatever the work sends once the keyring answers reaches a fake on this machine.
    testing::FakeServer hosts;
    const char* hostVariables[] = {"VELLOMAR_GRAPH_API_HOST",     "VELLOMAR_INSTAGRAM_GRAPH_HOST",
                                   "VELLOMAR_FACEBOOK_WEB_HOST",  "VELLOMAR_INSTAGRAM_WEB_HOST",
                                   "VELLOMAR_LINKEDIN_REST_HOST", "VELLOMAR_LINKEDIN_SIGNIN_HOST",
                                   "VELLOMAR_GOOGLE_TOKEN_HOST",  "VELLOMAR_GOOGLE_API_HOST"};
    for (const char* variable : hostVariables) qputenv(variable, hosts.base());
    const auto keyring = std::make_shared<StallingKeyring>();
    const KeychainManager seeded(keyring);
    seeded.save(QStringLiteral("ig-token"), KeychainKey::igAccessToken);
    seeded.save(QStringLiteral("li-token"), KeychainKey::liAccessToken);

    AppEnvironment::Options options;
    options.secretStore = keyring;
    auto root = std::make_unique<AppEnvironment>(options);
    for (const char* variable : hostVariables) qunsetenv(variable);
    const PlatformServices services = root->services();
    keyring->arm();
    for (PlatformService* service : services.all()) {
        (void)service->refreshConfigured();
    }
    (void)services.facebook->connectFacebook();
    (void)services.instagram->setup();
    (void)services.linkedin->disconnect();
    ASSERT_TRUE(keyring->waitUntilHolding(10s));

    QElapsedTimer clock;
    clock.start();
    root.reset();
    EXPECT_LT(clock.elapsed(), 1000);

    keyring->release();
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    // The work went on: the Page search reached its host, the disconnect its keychain.
    EXPECT_FALSE(hosts.requests("GET", "/v25.0/me/accounts").empty());
    EXPECT_EQ(seeded.load(KeychainKey::liAccessToken), std::nullopt);
}

}  // namespace
}  // namespace vellomar
