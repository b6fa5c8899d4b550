#pragma once

#include "core/fake_backends.h"
#include "core/keychain/keychain_manager.h"
#include "core/notification_manager.h"
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"
#include "platform/notifications/recording_notification_center.h"
#include "platform/preferences.h"
#include "platform/secrets/memory_secret_store.h"
#include "stores/drafts_store.h"
#include "stores/upload_analytics_store.h"
#include "window/content_view.h"
#include "window/manual_scheduler.h"
#include "window/scripted_file_picker.h"
#include "window/upload_view_model.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gmock/gmock.h>

#include <memory>

namespace vellomar::testing {

// The main window over fake backends whose progress record the test writes,
// temporary preferences, a memory keychain, in-memory stores, a recording
// notification centre and hand-driven time. Nothing is built until window().
struct WindowFixture {
    WindowFixture() {
        polling.interval = std::chrono::milliseconds(1);
        for (const Platform platform : allPlatforms()) {
            records[platform] = record("idle");
        }
        ON_CALL(*instagramBackend, pollProgress()).WillByDefault([this] { return records[Platform::instagram]; });
        ON_CALL(*youtubeBackend, pollProgress()).WillByDefault([this] { return records[Platform::youtube]; });
        ON_CALL(*facebookBackend, pollProgress()).WillByDefault([this] { return records[Platform::facebook]; });
        ON_CALL(*linkedinBackend, pollProgress()).WillByDefault([this] { return records[Platform::linkedin]; });
        // A started upload is running until the test says otherwise.
        const auto running = [this](Platform platform) {
            return ::testing::InvokeWithoutArgs([this, platform] { records[platform] = record("uploading"); });
        };
        ON_CALL(*instagramBackend, upload).WillByDefault(running(Platform::instagram));
        ON_CALL(*youtubeBackend, upload).WillByDefault(running(Platform::youtube));
        ON_CALL(*facebookBackend, upload).WillByDefault(running(Platform::facebook));
        ON_CALL(*linkedinBackend, upload).WillByDefault(running(Platform::linkedin));
    }

    ~WindowFixture() {
        view.reset();
        // Refreshes still running on the pool read the keychain and backends below.
        QThreadPool::globalInstance()->waitForDone();
    }

    // Connects every account the keychain decides on, so the form preselects all four.
    void connectAll() {
        for (const KeychainKey key : {KeychainKey::igAccessToken, KeychainKey::igBusinessId, KeychainKey::fbPageToken,
                                      KeychainKey::liAccessToken, KeychainKey::liPersonId}) {
            keychain.save(QStringLiteral("value"), key);
        }
    }

    ContentView& window() {
        if (!view) {
            instagram = std::make_unique<InstagramService>(instagramBackend, DeploymentSettings{}, keychain, polling);
            youtube = std::make_unique<YouTubeService>(youtubeBackend, keychain, polling);
            facebook = std::make_unique<FacebookService>(facebookBackend, keychain, polling);
            linkedin = std::make_unique<LinkedInService>(linkedinBackend, keychain, polling);
            ContentView::Environment environment;
            environment.services = services();
            environment.preferences = &preferences;
            environment.keychain = &keychain;
            environment.drafts = draftsInUse ? draftsInUse : &drafts;
            environment.history = historyInUse ? historyInUse : &history;
            environment.notifier = &notifier;
            environment.filePicker = &picker;
            environment.scheduler = &scheduler;
            environment.now = [this] { return clockStart.addMSecs(scheduler.now().count()); };
            view = std::make_unique<ContentView>(environment);
        }
        return *view;
    }

    UploadViewModel& form() { return window().vm(); }

    // The fixture's four services; none before they are built.
    PlatformServices services() const { return {facebook.get(), instagram.get(), linkedin.get(), youtube.get()}; }

    // The service of a platform that has one.
    PlatformService& service(Platform platform) {
        window();
        return *services().forPlatform(platform);
    }

    // A small file standing in for a video.
    QUrl makeFile(const QString& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("not really a video");
        return QUrl::fromLocalFile(path);
    }

    // A form ready to upload to `platforms`.
    void fillForm(const QList<Platform>& platforms) {
        form().setSelectedPlatforms(platforms);
        form().setVideoURL(makeFile(QStringLiteral("clip.mp4")));
        form().setTitle(QStringLiteral("Title"));
        form().setCaption(QStringLiteral("Caption"));
    }

    // Has the platform's backend report `next` and waits until its service shows it.
    void report(Platform platform, const BackendProgress& next) {
        records[platform] = next;
        PlatformService& watched = service(platform);
        EXPECT_TRUE(processEventsUntil([&] { return !watched.progress().isUploading(); }))
            << "no final state for " << rawValue(platform).toStdString();
    }

    // Waits until every started platform shows its first read of the record.
    void settleStarts() { processEventsFor(20); }

    QStringList notificationTitles() const {
        QStringList titles;
        for (const NotificationRequest& request : center.posted()) {
            titles.append(request.title + QStringLiteral(": ") + request.body);
        }
        return titles;
    }

    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("preferences.ini"))};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    KeychainManager keychain{secrets, QStringLiteral("test.vellomar")};
    UploadAnalyticsStore history{UploadAnalyticsStore::Dependencies{}};
    DraftsStore drafts{QString()};
    // Stores on files the window uses instead, when set before window().
    DraftsStore* draftsInUse = nullptr;
    UploadAnalyticsStore* historyInUse = nullptr;
    RecordingNotificationCenter center;
    NotificationManager notifier{center};
    ManualScheduler scheduler;
    ScriptedFilePicker picker;
    QDateTime clockStart = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    PollSettings polling;
    QMap<Platform, BackendProgress> records;

    std::shared_ptr<::testing::NiceMock<FakeInstagramBackend>> instagramBackend =
        std::make_shared<::testing::NiceMock<FakeInstagramBackend>>();
    std::shared_ptr<::testing::NiceMock<FakeYouTubeBackend>> youtubeBackend =
        std::make_shared<::testing::NiceMock<FakeYouTubeBackend>>();
    std::shared_ptr<::testing::NiceMock<FakeFacebookBackend>> facebookBackend =
        std::make_shared<::testing::NiceMock<FakeFacebookBackend>>();
    std::shared_ptr<::testing::NiceMock<FakeLinkedInBackend>> linkedinBackend =
        std::make_shared<::testing::NiceMock<FakeLinkedInBackend>>();
    std::unique_ptr<InstagramService> instagram;
    std::unique_ptr<YouTubeService> youtube;
    std::unique_ptr<FacebookService> facebook;
    std::unique_ptr<LinkedInService> linkedin;
    std::unique_ptr<ContentView> view;
};

}  // namespace vellomar::testing
