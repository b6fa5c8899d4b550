// The application as a user drives it: the real composition root and widgets,
// the deployment settings aimed at fake platforms and an in-process relay, the
// real secret store on a private session bus, a fake notification server and a
// scripted browser. Only the waits are shorter than in real life.

#include "acceptance/fake_platforms.h"
#include "acceptance/leak_watch.h"
#include "acceptance/scripted_browser.h"
#include "app/app_environment.h"
#include "app/vellomar_app.h"
#include "core/interruptible_sleep.h"
#include "core/keychain/keychain_manager.h"
#include "core/models/platform.h"
#include "core/models/privacy_level.h"
#include "fakes/dropping_server.h"
#include "platform/secrets/libsecret_store.h"
#include "private_session/fake_notification_server.h"
#include "relay/running_relay.h"
#include "stores/draft_table.h"
#include "stores/drafts_store.h"
#include "stores/upload_analytics_store.h"
#include "stores/upload_event_table.h"
#include "ui/look/motion.h"
#include "ui/look/theme.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/platform_card.h"
#include "window/content_view.h"
#include "window/upload_view_model.h"
#include "window/scheduler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vellomar {
namespace {

using namespace std::chrono_literals;
using testing::FakeNotificationServer;
using testing::FakePlatforms;

// Short names for the four platforms the tests connect and post to. everyPlatform sets the order
// in which the loops below visit them: the settings tabs, the card selection and the faces
// collected during an upload.
constexpr Platform fb = Platform::facebook, ig = Platform::instagram, li = Platform::linkedin, yt = Platform::youtube;
const QList<Platform> everyPlatform{fb, ig, li, yt};

// The window's delays run five times faster; the backends' pauses twenty times.
class FastScheduler : public Scheduler {
public:
    // Dividing by five means a 500 ms window delay fires after 100 ms. The timer is tied to
    // context, so the action is dropped if that object goes away first.
    void schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) override {
        QTimer::singleShot(delay / 5, context, std::move(action));
    }
};

class AcceptanceTest : public ::testing::Test {
protected:
    // Order matters here. The media comes before FakePlatforms, which is given the clip's size in
    // bytes. The platforms come before writeDeployment, which reads their base address. Everything
    // is set up before any test calls launch.
    void SetUp() override {
        ASSERT_TRUE(data.isValid() && media.isValid());
        // Each run keeps its history, drafts and settings apart: in test mode they live under this home.
        qputenv("HOME", QFile::encodeName(data.path()));
        // TearDown puts the scale back to 1, so later tests in the same process see the usual
        // motion.
        motion::setScale(0);
        theme::apply(*qApp);
        ASSERT_TRUE(makeMedia());
        platforms = std::make_unique<FakePlatforms>(QFileInfo(clip).size());
        writeDeployment();
        forgetAccounts();
        notifications = std::make_unique<FakeNotificationServer>(QStringList{QStringLiteral("body")});
        ASSERT_TRUE(notifications->registered());
        // These are the strings expectNoSecretLeft searches for. The relay token is passed in so
        // that it counts among them.
        secrets = testing::fake_secrets::all(QString::fromLatin1(testing::RunningRelay::token));
    }

    void TearDown() override {
        // The app goes first, so its windows and workers stop before the clipboard is cleared. The
        // clipboard may still hold the LinkedIn error copied in the second test.
        app.reset();
        QGuiApplication::clipboard()->clear();
        motion::setScale(1);
    }

    // A three-second clip from the ffmpeg tool, and a small PNG cover.
    bool makeMedia() {
        clip = media.filePath(QStringLiteral("harbour.mp4"));
        cover = media.filePath(QStringLiteral("cover.png"));
        QProcess ffmpeg;
        // This renders a synthetic test pattern. -y overwrites any earlier file and -nostdin keeps
        // the tool from waiting on input.
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                                "testsrc=duration=3:size=96x96:rate=10", "-pix_fmt", "yuv420p", clip});
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // SetUp fails if ffmpeg is missing, runs past 60 s, exits non-zero, leaves an empty clip,
        // or if the cover PNG cannot be saved.
        return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFileInfo(clip).size() > 0 &&
               image.save(cover);
    }

    // The installation's deployment settings, aimed at the fakes and the relay.
    void writeDeployment() {
        const QString base = platforms->base();
        const QString path = DeploymentSettings::defaultPath();
        // The file is removed first so that no key from an earlier run lingers in the INI file.
        QFile::remove(path);
        QSettings file(path, QSettings::IniFormat);
        for (const DeploymentSettings::Key& key : DeploymentSettings::keys()) {
            // Every key under hosts/ gets the same base, so each platform's API host points at the
            // one fake server.
            if (QByteArray(key.fileKey).startsWith("hosts/")) {
                file.setValue(QString::fromLatin1(key.fileKey), base);
            }
        }
        file.setValue(QStringLiteral("relay/url"), relay.base());
        file.setValue(QStringLiteral("relay/token"), QString::fromLatin1(testing::RunningRelay::token));
        file.setValue(QStringLiteral("meta/appId"), QStringLiteral("123456789012345"));
        file.setValue(QStringLiteral("meta/appSecret"), QString::fromLatin1(testing::fake_secrets::metaAppSecret));
        file.setValue(QStringLiteral("google/clientId"), QStringLiteral("1234-abc.apps.googleusercontent.com"));
        file.setValue(QStringLiteral("google/clientSecret"),
                      QString::fromLatin1(testing::fake_secrets::googleClientSecret));
        file.setValue(QStringLiteral("linkedIn/clientId"), QStringLiteral("li-client-id"));
        file.setValue(QStringLiteral("linkedIn/clientSecret"),
                      QString::fromLatin1(testing::fake_secrets::linkedInClientSecret));
        file.sync();
        // The file holds the client secrets, so its permissions are narrowed to the owner.
        // expectNoSecretLeft also skips this file on purpose.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Each run starts with no account in the keyring.
    static void forgetAccounts() {
        std::shared_ptr<LibsecretStore> store = std::make_shared<LibsecretStore>();
        // This goes through the real libsecret store on the test's session bus. With every
        // keychain key removed, each Connect button starts from "Connect" and not "Reconnect".
        KeychainManager(store).removeAll(allKeychainKeys());
    }

    void launch() {
        AppEnvironment::Options options;
        // The scheduler is a fixture member declared before app, so it outlives the app that holds
        // this pointer.
        options.scheduler = &scheduler;
        options.polling.interval = 30ms;
        // Backend waits sleep a twentieth of the time asked for but still end early when their
        // stop token fires. The clock they are given stays real.
        options.waits = CancellableWait(
            [](std::chrono::milliseconds duration, std::stop_token stop) { interruptibleSleep(duration / 20, stop); },
            [] { return QDateTime::currentDateTimeUtc(); });
        // Port 0 lets the system choose a free loopback port for LinkedIn's redirect.
        options.linkedInLoopback.port = 0;
        app = std::make_unique<VellomarApp>(options);
        // Any deployment warning stops the launch, and the warnings are printed one per line.
        ASSERT_TRUE(app->environment().deploymentWarnings().isEmpty())
            << app->environment().deploymentWarnings().join(u'\n').toStdString();
        app->start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }

    MainWindow& window() { return app->mainWindow(); }
    ContentView& view() { return app->environment().view(); }

    // Runs the event loop until `done` holds, sampling what the windows show on the way.
    bool until(const std::function<bool()>& done, int boundMs = 20000) {
        QElapsedTimer clock;
        clock.start();
        // Starting at -1000 makes the first pass sample at once. After that the windows are
        // sampled at most every 100 ms, and once more on success.
        qint64 sampled = -1000;
        while (!done()) {
            if (clock.elapsed() - sampled >= 100) {
                watch.sampleWindows();
                sampled = clock.elapsed();
            }
            // With the default bound the wait gives up after 20 s. Each turn below processes
            // events for up to 5 ms.
            if (clock.elapsed() > boundMs) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        watch.sampleWindows();
        return true;
    }

    template <typename T = QWidget>
    T* in(QWidget* parent, const QString& name) {
        T* found = parent->findChild<T*>(name);
        // A missing widget records a non-fatal failure naming the object, and null is still
        // returned to the caller.
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    template <typename T = QWidget>
    T* find(const QString& name) {
        return in<T>(&window(), name);
    }
    QAbstractButton* button(const QString& name) { return find<QAbstractButton>(name); }
    // The side panel on screen: each opening makes its panel anew.
    QWidget* shownPanel(const QString& name) {
        QWidget* shown = nullptr;
        until([&] {
            // Only a visible widget with this name counts. If several are visible, the last one in
            // findChildren order is kept.
            for (QWidget* widget : window().findChildren<QWidget*>(name)) {
                if (widget->isVisible()) shown = widget;
            }
            return shown != nullptr;
        });
        EXPECT_TRUE(shown) << name.toStdString();
        return shown;
    }
    PlatformCard* card(Platform platform) {
        return find<PlatformCard>(QStringLiteral("platform_card_") + rawValue(platform));
    }
    static QWidget* topLevel(const QString& name) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == name && widget->isVisible()) return widget;
        }
        return nullptr;
    }

    static void click(QWidget* widget) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // The side menu opens on the saved drafts; pressing the entry shown would close it again.
    void openMenuEntry(const QString& tag) {
        // Both presses are conditional, so asking for the entry already open presses nothing. The
        // assertion catches a press that did not switch panels.
        if (!view().panels().showSidebarMenu()) click(button(QStringLiteral("menu_button")));
        if (view().panels().activePanelTag() != tag) click(button(QStringLiteral("menu_") + tag));
        ASSERT_EQ(view().panels().activePanelTag(), tag);
    }

    // Settings, then each account's tab and its Connect button, as a user signs in.
    void connectAccounts() {
        // The settings window's shortcut, pressed while the title field has focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QWidget* title = find(QStringLiteral("title_field"));
        click(title);
        QTest::keyClick(title, Qt::Key_Comma, Qt::ControlModifier);
        QWidget* settings = nullptr;
        // The settings window is its own top-level widget, found by object name once it is
        // visible.
        ASSERT_TRUE(until([&] { return (settings = topLevel(QStringLiteral("settings_window"))) != nullptr; }));
        auto* tabs = in<QTabWidget>(settings, QStringLiteral("settings_tabs"));
        for (const Platform platform : everyPlatform) {
            const QString name = displayName(platform);
            QWidget* tab = in(settings, rawValue(platform) + QStringLiteral("_tab"));
            ASSERT_TRUE(tabs && tab);
            // This clicks the tab's rectangle on the tab bar, as a user would, rather than setting
            // the current index.
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(tab)).center());
            ASSERT_EQ(tabs->currentWidget(), tab);
            auto* connect = in<QPushButton>(tab, QStringLiteral("connect_button"));
            EXPECT_EQ(connect->text(), QStringLiteral("Connect ") + name);
            click(connect);
            auto* message = in<QLabel>(tab, QStringLiteral("connect_message"));
            // Each Connect sends the scripted browser through that platform's consent page. The
            // label is then polled for up to the default 20 s.
            ASSERT_TRUE(until([&] { return message->text() == name + QStringLiteral(" connected."); }))
                << name.toStdString() << ": " << message->text().toStdString();
            EXPECT_EQ(in<QLabel>(tab, QStringLiteral("token_status"))->text(), QStringLiteral("Token valid"));
            EXPECT_EQ(connect->text(), QStringLiteral("Reconnect ") + name);
            EXPECT_TRUE(connect->isEnabled());
        }
        settings->close();
        // Every consent page was opened once and followed back to the application.
        ASSERT_TRUE(until([&] { return browser.finishedStatuses().size() == 4; }));
        EXPECT_EQ(browser.finishedStatuses(), (QList<long>{200, 200, 200, 200}));
    }

    // The clip dropped on the drop zone, the texts typed, a cover picked and YouTube's privacy set.
    void fillForm(const QString& title) {
        ASSERT_TRUE(until([&] { return window().findChild<QWidget*>(QStringLiteral("upload_form")) != nullptr; }));
        for (const Platform platform : everyPlatform) {
            // Only unselected cards are clicked, so each card ends up selected whatever state a
            // restored form left it in. Its accessible name then reads, for example, "Facebook,
            // selected".
            if (!view().vm().isSelected(platform)) click(card(platform));
            EXPECT_EQ(card(platform)->accessibleName(), displayName(platform) + QStringLiteral(", selected"));
        }

        QWidget* zone = find(QStringLiteral("video_drop_zone"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(clip)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // A drag enter is sent before the drop, as in a real drag. Both events carry the same
        // QMimeData with the clip's file URL.
        QApplication::sendEvent(zone, &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &drop);
        EXPECT_TRUE(drop.isAccepted());
        // The form has taken the file once the label shows the dropped file's name.
        ASSERT_TRUE(until([&] {
            auto* name = window().findChild<QLabel*>(QStringLiteral("video_file_name"));
            return name && name->text() == QStringLiteral("harbour.mp4");
        }));

        // keyClicks types each character into the focused field. Only title, caption and
        // description are checked against the view model afterwards.
        for (const auto& [field, text] : {std::pair{"title_field", title},
                                          {"caption_field", QStringLiteral("Lights on the water #harbour")},
                                          {"description_editor", QStringLiteral("Three seconds of harbour.")},
                                          {"tags_field", QStringLiteral("harbour, night")}}) {
            QWidget* widget = find(QString::fromLatin1(field));
            click(widget);
            QTest::keyClicks(widget, text);
        }
        EXPECT_EQ(view().vm().title(), title);
        EXPECT_EQ(view().vm().caption(), QStringLiteral("Lights on the water #harbour"));
        EXPECT_EQ(view().vm().description(), QStringLiteral("Three seconds of harbour."));

        // The picker is a modal dialog: answered once it is up.
        QTimer answer;
        // The file dialog is modal, so click below does not return until the dialog closes. A
        // timer firing every 20 ms finds the dialog, selects the cover and invokes accept through
        // the meta-object system.
        QObject::connect(&answer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QFileDialog*>(topLevel(QStringLiteral("file_picker")))) {
                dialog->selectFile(cover);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        answer.start(20);
        click(find(QStringLiteral("cover_button")));
        answer.stop();
        EXPECT_EQ(find<QLabel>(QStringLiteral("cover_name"))->toolTip(), QStringLiteral("cover.png"));

        QWidget* youtubeBox = find(QStringLiteral("youtube_box"));
        // This expands YouTube's Advanced box, where the privacy combo lives.
        click(in(youtubeBox, QStringLiteral("advanced_header")));
        auto* privacy = in<QComboBox>(youtubeBox, QStringLiteral("youtube_privacy"));
        ASSERT_TRUE(until([&] { return privacy->isVisible(); }));
        // The loop presses Down until "Unlisted" shows or the last entry is reached, so a list
        // without Unlisted ends the loop and fails the next check.
        while (privacy->currentText() != QStringLiteral("Unlisted") && privacy->currentIndex() < privacy->count() - 1) {
            QTest::keyClick(privacy, Qt::Key_Down);
        }
        EXPECT_EQ(view().vm().privacy(), PrivacyLevel::unlisted);
    }

    // Presses Upload and runs until `finished`, collecting the window titles and card faces seen.
    void upload(const std::function<bool()>& finished) {
        QAbstractButton* start = button(QStringLiteral("upload_button"));
        ASSERT_TRUE(start->isEnabled());
        click(start);
        // Each turn records the window title and every card's face, so short-lived states such as
        // uploading are caught. The bound is 40 s.
        ASSERT_TRUE(until(
            [&] {
                titles.insert(window().windowTitle());
                for (const Platform platform : everyPlatform) faces[platform].insert(card(platform)->face());
                return finished();
            },
            40000));
    }

    std::optional<UploadEvent> lastEvent() {
        const QList<UploadEvent> events = app->environment().ui().history->events();
        return events.isEmpty() ? std::nullopt : std::optional<UploadEvent>(events.first());
    }

    // Nothing secret in the logs, notifications, what the windows showed, the
    // databases' rows or any file of the run but the deployment settings.
    void expectNoSecretLeft() {
        watch.sampleWindows();
        EXPECT_EQ(testing::leaksIn(QStringLiteral("log"), watch.logs().split(u'\n'), secrets), QStringList());
        QStringList posted;
        for (const FakeNotificationServer::Call& call : notifications->calls()) {
            posted << call.summary << call.body;
        }
        // At least one notification must exist, or the leak check below would pass with nothing to
        // look at.
        EXPECT_FALSE(posted.isEmpty());
        EXPECT_EQ(testing::leaksIn(QStringLiteral("notification"), posted, secrets), QStringList());
        EXPECT_EQ(testing::leaksIn(QStringLiteral("window"), watch.shown(), secrets), QStringList());

        const QString folder = StoreDatabase::defaultFolder();
        for (const QString& file : {UploadEventTable::fileName, DraftTable::fileName}) {
            const QString path = QDir(folder).filePath(file);
            ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
            const QStringList rows = testing::databaseTexts(path);
            // Only the upload history must have rows. The drafts table may be empty, since the
            // first test deletes its draft and the second saves none.
            if (file == UploadEventTable::fileName) {
                EXPECT_FALSE(rows.isEmpty());
            }
            EXPECT_EQ(testing::leaksIn(file, rows, secrets), QStringList());
        }
        EXPECT_EQ(testing::filesHolding(folder, secrets), QStringList());
        const QString settings = QFileInfo(DeploymentSettings::defaultPath()).absolutePath();
        // Every file in the settings folder is searched except the deployment file, which is meant
        // to hold the client secrets.
        EXPECT_EQ(testing::filesHolding(settings, secrets, {DeploymentSettings::defaultPath()}), QStringList());
    }

    QTemporaryDir data;
    QTemporaryDir media;
    QString clip, cover;
    QStringList secrets;
    testing::LeakWatch watch;
    testing::RunningRelay relay;
    std::unique_ptr<FakePlatforms> platforms;
    std::unique_ptr<FakeNotificationServer> notifications;
    // The scripted browser is given the fakes' test for telling a consent page from other URLs.
    testing::ScriptedBrowser browser{[this](const QUrl& url) { return platforms->isConsentPage(url); }};
    FastScheduler scheduler;
    // Members are destroyed in reverse order, so app, declared after the scheduler, browser, fakes
    // and relay, goes before any of them.
    std::unique_ptr<VellomarApp> app;
    // These collect what upload sees: every window title, and each platform's card faces.
    QSet<QString> titles;
    QMap<Platform, QSet<PlatformCard::Face>> faces;
};

TEST_F(AcceptanceTest, ConnectUploadToAllFourBrowseTheRecordAndKeepADraft) {
    launch();
    connectAccounts();
    fillForm(QStringLiteral("Harbour lights"));

    upload([&] {
        // Finished means the title has changed at least once and is back to plain "Vellomar", the
        // run has stopped, and every card has shown its done face at some point.
        return titles.size() > 1 && window().windowTitle() == QStringLiteral("Vellomar") &&
               !view().run().isUploading() && std::all_of(everyPlatform.begin(), everyPlatform.end(), [&](Platform p) {
                   return faces[p].contains(PlatformCard::Face::done);
               });
    });
    // The title counted up while the batch ran.
    EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [](const QString& title) {
        return title.startsWith(QStringLiteral("Uploading\u2026 "));
    })) << QStringList(titles.values()).join(u'|').toStdString();
    for (const Platform platform : everyPlatform) {
        EXPECT_FALSE(faces[platform].contains(PlatformCard::Face::failed))
            << card(platform)->accessibleName().toStdString();
    }
    // The cards go back to their idle faces a moment later.
    ASSERT_TRUE(until([&] {
        return std::all_of(everyPlatform.begin(), everyPlatform.end(),
                           [&](Platform p) { return card(p)->face() == PlatformCard::Face::idle; });
    }));

    // What reached the platforms: the very file through the relay, the privacy chosen, the cover.
    QFile original(clip);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    EXPECT_EQ(platforms->facebookFetched(), bytes);
    EXPECT_EQ(platforms->instagramFetched(), bytes);
    // YouTube must receive exactly one upload-session start. Its JSON body has to carry the
    // unlisted privacy, the title and both tags.
    const auto initiated = platforms->server.requests("POST", "/upload/youtube/v3/videos");
    ASSERT_EQ(initiated.size(), 1u);
    for (const char* sent :
         {R"("privacyStatus":"unlisted")", R"("title":"Harbour lights")", R"("harbour")", R"("night")"}) {
        EXPECT_NE(initiated.front().body.find(sent), std::string::npos) << sent << " in " << initiated.front().body;
    }
    // The request is authorised with the fake YouTube access token obtained while connecting.
    EXPECT_EQ(initiated.front().header("Authorization"), std::string("Bearer ") + testing::fake_secrets::ytAccess);
    // Each cover endpoint must be hit exactly once.
    EXPECT_EQ(platforms->server.requests("PUT", "/upload/thumb").size(), 1u);
    EXPECT_EQ(platforms->server.requests("POST", "/v25.0/555/thumbnails").size(), 1u);

    // The history: one event with a link to each post, each opening the post's page.
    openMenuEntry(QStringLiteral("history"));
    QWidget* history = shownPanel(QStringLiteral("history_panel"));
    ASSERT_TRUE(
        until([&] { return history->isVisible() && history->findChildren<QWidget*>("history_card").size() == 1; }));
    const QList<QAbstractButton*> links = history->findChildren<QAbstractButton*>(QStringLiteral("history_link"));
    ASSERT_EQ(links.size(), 4);
    // Only URLs opened from here on count, because the consent pages went through the same browser
    // earlier.
    const qsizetype openedBefore = browser.opened().size();
    for (QAbstractButton* link : links) click(link);
    const QList<QUrl> opened = browser.opened().mid(openedBefore);
    QStringList addresses;
    for (const QUrl& url : opened) addresses.append(url.toString());
    const QString base = platforms->base();
    // One post address is expected per link, in the order the links were clicked.
    EXPECT_EQ(addresses, (QStringList{base + "/reel/555", base + "/reel/XYZ/", base + "/feed/update/urn:li:share:77/",
                                      base + "/watch?v=abc"}));
    const std::optional<UploadEvent> event = lastEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->platforms, (QStringList{"facebook", "instagram", "linkedin", "youtube"}));
    EXPECT_TRUE(event->failedPlatforms.isEmpty() && event->cancelledPlatforms.isEmpty());

    // The statistics count it.
    openMenuEntry(QStringLiteral("stats"));
    QWidget* stats = shownPanel(QStringLiteral("stats_panel"));
    ASSERT_TRUE(until([&] { return stats->isVisible(); }));
    QStringList statistics;
    for (QLabel* label : stats->findChildren<QLabel*>()) {
        if (label->objectName() == QStringLiteral("stat_label") ||
            label->objectName() == QStringLiteral("stat_value")) {
            statistics.append(label->text());
        }
    }
    // Label and value texts are joined with '|', so each expected line reads label|value, for
    // example "Successful uploads|1".
    const QString lines = statistics.join(u'|');
    for (const char* line :
         {"Successful uploads|1", "Cancelled / failed|0", "#1  Facebook|1 upload", "#4  YouTube|1 upload"}) {
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << " in " << lines.toStdString();
    }

    // One notice for the batch, beside each platform's own.
    QStringList posted;
    for (const FakeNotificationServer::Call& call : notifications->calls()) {
        // Each call is flattened to "summary: body" so that the batch notice can be matched as one
        // string.
        posted.append(call.summary + QStringLiteral(": ") + call.body);
    }
    EXPECT_TRUE(posted.contains(QStringLiteral("Upload complete: Posted to Facebook, Instagram, LinkedIn, YouTube")))
        << posted.join(u'|').toStdString();

    // A draft saved, opened again from the saved drafts, and deleted.
    click(button(QStringLiteral("menu_button")));
    ASSERT_TRUE(until([&] { return !view().panels().showSidebarMenu(); }));
    QWidget* title = find(QStringLiteral("title_field"));
    click(title);
    QTest::keyClicks(title, QStringLiteral("Draft for later"));
    click(button(QStringLiteral("save_draft_button")));
    // The draft store itself is checked for the saved draft, not the window.
    ASSERT_TRUE(until([&] { return app->environment().ui().drafts->drafts().size() == 1; }));
    // The saved title is read back rather than assumed, because the typed text was added to
    // whatever the field already held.
    const QString saved = view().vm().title();
    // The user clears the title and goes on with something else.
    click(title);
    // Select-all then Backspace empties the field, as a user would.
    QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(title, Qt::Key_Backspace);
    ASSERT_TRUE(view().vm().title().isEmpty());
    openMenuEntry(QStringLiteral("saved"));
    QWidget* drafts = shownPanel(QStringLiteral("saved_drafts_panel"));
    ASSERT_TRUE(until([&] { return drafts->isVisible() && drafts->findChild<QWidget*>("saved_card"); }));
    // saved_edit loads the draft into the form. The title coming back and a current draft ID both
    // show that it did.
    click(in<QAbstractButton>(drafts->findChild<QWidget*>("saved_card"), QStringLiteral("saved_edit")));
    ASSERT_TRUE(until([&] { return view().vm().title() == saved; }));
    EXPECT_TRUE(view().drafts().currentDraftID().has_value());
    openMenuEntry(QStringLiteral("saved"));
    // Opening the panel again makes a fresh one, so it is looked up again before pressing delete.
    drafts = shownPanel(QStringLiteral("saved_drafts_panel"));
    ASSERT_TRUE(until([&] { return drafts->findChild<QWidget*>("saved_card"); }));
    click(in<QAbstractButton>(drafts->findChild<QWidget*>("saved_card"), QStringLiteral("saved_delete")));
    ASSERT_TRUE(until([&] { return app->environment().ui().drafts->drafts().isEmpty(); }));
    // After the delete, the form no longer points at any draft.
    EXPECT_EQ(view().drafts().currentDraftID(), std::nullopt);

    expectNoSecretLeft();
}

TEST_F(AcceptanceTest, ARefusedPartAndACancelLeaveAPartialSuccessOnRecord) {
    // LinkedIn refuses the part; YouTube's upload session takes the start of the file and then holds.
    platforms->server.reply("PUT", FakePlatforms::linkedInPart, testing::FakeReply::error(500));
    // A second server that holds the connection once it reaches its limit, so YouTube's transfer
    // stalls midway and stays cancellable.
    const testing::DroppingServer holding(2048, testing::DroppingServer::AtLimit::hold);
    testing::FakeReply opened = testing::FakeReply::json("{}");
    // The session start replies with a Location header pointing at the holding server, so
    // YouTube's bytes are sent there.
    opened.headers.emplace("Location", holding.url("/session").toStdString());
    platforms->server.reply("POST", "/upload/youtube/v3/videos", opened);

    launch();
    connectAccounts();
    fillForm(QStringLiteral("Harbour at dusk"));

    // YouTube's card is pressed while its bytes are on the way.
    QAbstractButton* start = button(QStringLiteral("upload_button"));
    click(start);
    // The click waits until bytes have actually reached the holding server and the card shows
    // uploading, so it lands mid-transfer.
    ASSERT_TRUE(until([&] { return holding.received() > 0 && card(yt)->face() == PlatformCard::Face::uploading; }));
    click(card(yt));
    // The run is over once uploading stops and the history holds an event. The bound is 40 s.
    ASSERT_TRUE(until([&] { return !view().run().isUploading() && lastEvent().has_value(); }, 40000));

    // Two platforms done, one failed and one cancelled is expected to count as a partial success.
    EXPECT_TRUE(view().run().partialSuccess());
    const std::pair<Platform, const char*> chips[] = {{fb, "Done"}, {ig, "Done"}, {li, "Failed"}, {yt, "Cancelled"}};
    for (const auto& [platform, text] : chips) {
        EXPECT_EQ(find<QLabel>(QStringLiteral("status_chip_label_") + rawValue(platform))->text(), QLatin1String(text));
    }
    EXPECT_EQ(card(yt)->face(), PlatformCard::Face::cancelled);
    EXPECT_EQ(card(li)->face(), PlatformCard::Face::failed);
    EXPECT_EQ(card(fb)->face(), PlatformCard::Face::done);
    EXPECT_EQ(card(ig)->face(), PlatformCard::Face::done);
    const std::optional<UploadEvent> event = lastEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->failedPlatforms, QStringList{QStringLiteral("linkedin")});
    EXPECT_EQ(event->cancelledPlatforms, QStringList{QStringLiteral("youtube")});
    ASSERT_TRUE(event->linkedinError.has_value());
    EXPECT_TRUE(event->facebookURL.has_value() && event->instagramURL.has_value());
    // The notice may come after the event is recorded, so it is waited for.
    ASSERT_TRUE(until([&] {
        for (const FakeNotificationServer::Call& call : notifications->calls()) {
            if (call.summary == QStringLiteral("Upload finished with errors")) return true;
        }
        return false;
    }));
    bool told = false;
    for (const FakeNotificationServer::Call& call : notifications->calls()) {
        if (call.summary == QStringLiteral("Upload finished with errors")) {
            told = true;
            // Every notice with that summary must name LinkedIn alone; the cancelled YouTube is
            // not listed as failed.
            EXPECT_EQ(call.body, QStringLiteral("Failed: LinkedIn"));
        }
    }
    EXPECT_TRUE(told);

    // The results stay on the cards; LinkedIn's copy control hands over the raw error.
    QWidget* linkedin = card(li);
    auto* copy = in<QAbstractButton>(linkedin, QStringLiteral("card_copy_button"));
    click(copy);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral("500"))) << copied.toStdString();
    // The copied text must equal the error stored on the event, character for character.
    EXPECT_EQ(copied, *event->linkedinError);

    // The history shows the partial success with its error.
    openMenuEntry(QStringLiteral("history"));
    QWidget* history = shownPanel(QStringLiteral("history_panel"));
    ASSERT_TRUE(until([&] { return history->isVisible() && history->findChild<QWidget*>("history_card"); }));
    // Only Facebook and Instagram posted, so exactly two links remain.
    EXPECT_EQ(history->findChildren<QAbstractButton*>(QStringLiteral("history_link")).size(), 2);
    QStringList errors;
    for (QLabel* label : history->findChildren<QLabel*>(QStringLiteral("history_error"))) {
        errors.append(label->accessibleName());
    }
    // Each error label's accessible name pairs the platform with its message. YouTube's message
    // simply reads "Cancelled".
    EXPECT_EQ(errors, (QStringList{QStringLiteral("LinkedIn: ") + copied, QStringLiteral("YouTube: Cancelled")}));

    expectNoSecretLeft();
}

}  // namespace
}  // namespace vellomar
