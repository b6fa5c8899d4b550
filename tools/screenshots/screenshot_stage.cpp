/*
 * Drives the real windows over a SettingsFixture. Every public step changes the fixture, the form
 * or a widget and then calls settle, which pumps events for a fixed time and flushes deferred
 * deletions, so the next step and the final grab see a finished layout. The windows are built
 * lazily on first request and share the fixture's env. The constructor sets that env's history
 * pointer to a store in the fixture's folder, with a calendar pinned to now. Time only moves
 * through the fixture's scheduler, by passTime and saveDraftAfter.
 */
#include "screenshot_stage.h"

#include "ui/main_window/main_window.h"
#include "ui/main_window/video_drop_zone_view.h"
#include "ui/settings/settings_window.h"
#include "window/content_view.h"
#include "window/main_window_state.h"
#include "window/upload_view_model.h"
#include "window/video_drop_zone.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

namespace vellomar {

using testing::processEventsFor;
using testing::processEventsUntil;

namespace {

// Long enough for the background checks and the polls of a scene to land.
constexpr int settleMilliseconds = 150;

StatisticsCalendar fixedCalendar() {
    // The calendar's clock always answers the fixed now, in UTC, with weeks starting on Monday.
    return {[] { return ScreenshotStage::now(); }, QTimeZone::utc(), Qt::Monday};
}

}  // namespace

QDateTime ScreenshotStage::now() { return QDateTime(QDate(2026, 6, 12), QTime(10, 30), Qt::UTC); }

ScreenshotStage::ScreenshotStage(const std::optional<QString>& video) : video_(video) {
    // Drafts saved during a scene are dated from here on; the scene clock starts an hour before `now`.
    fixture_.clockStart = now().addSecs(-3600);
    // The history store lives in a history folder inside the fixture's folder.
    const QString historyFolder = fixture_.folder.filePath(QStringLiteral("history"));
    QDir().mkpath(historyFolder);
    history_ = std::make_unique<UploadAnalyticsStore>(
        UploadAnalyticsStore::Dependencies{historyFolder, nullptr, nullptr, nullptr, fixedCalendar()});
    // Set before any window is built, so the env the windows receive carries this store.
    fixture_.env.history = history_.get();
}

ScreenshotStage::~ScreenshotStage() {
    // Windows go first, settings before main, while the store and fixture they were built over
    // still exist.
    settingsWindow_.reset();
    mainWindow_.reset();
}

void ScreenshotStage::connectAccounts(bool youtubeToo) {
    fixture_.connectAll();
    fixture_.keychain.save(QStringLiteral("17841400000000001"), KeychainKey::igBusinessId);
    fixture_.keychain.save(QStringLiteral("Vellomar Studio"), KeychainKey::fbPageName);
    // Defaults for the mocks: three backends report configured, and YouTube follows youtubeToo.
    ON_CALL(*fixture_.facebookBackend, isConfigured()).WillByDefault(::testing::Return(true));
    ON_CALL(*fixture_.instagramBackend, isConfigured()).WillByDefault(::testing::Return(true));
    ON_CALL(*fixture_.linkedinBackend, isConfigured()).WillByDefault(::testing::Return(true));
    ON_CALL(*fixture_.youtubeBackend, isConfigured()).WillByDefault(::testing::Return(youtubeToo));
    fixture_.window();
    // Five refreshes, the Instagram account service and the four platform services, each awaited
    // in turn so the windows read the new configured state.
    for (PlatformService* service : {static_cast<PlatformService*>(fixture_.accounts.instagram.get()),
                                     &fixture_.service(Platform::instagram), &fixture_.service(Platform::youtube),
                                     &fixture_.service(Platform::facebook), &fixture_.service(Platform::linkedin)}) {
        const QFuture<void> refreshed = service->refreshConfigured();
        processEventsUntil([&] { return refreshed.isFinished(); });
    }
}

MainWindow& ScreenshotStage::mainWindow() {
    if (!mainWindow_) {
        fixture_.window();
        mainWindow_ = std::make_unique<MainWindow>(fixture_.env);
        mainWindow_->show();
        mainWindow_->activateWindow();
        // A window that is never exposed only warns; the stage carries on and settles anyway.
        if (!QTest::qWaitForWindowExposed(mainWindow_.get())) qWarning("the main window was never exposed");
        settle();
    }
    return *mainWindow_;
}

SettingsWindow& ScreenshotStage::settingsWindow() {
    if (!settingsWindow_) {
        settingsWindow_ = std::make_unique<SettingsWindow>(fixture_.env);
        settingsWindow_->open();
        if (!QTest::qWaitForWindowExposed(settingsWindow_.get())) qWarning("the settings window was never exposed");
        settle();
    }
    return *settingsWindow_;
}

ScreenshotStage::Post ScreenshotStage::harbourPost() {
    return {QStringLiteral("harbour-sunrise.mp4"), QStringLiteral("Sunrise over the harbour"),
            QStringLiteral("First light over the old harbour, in ninety seconds. #timelapse #sunrise"),
            QStringLiteral("A timelapse of the fishing boats heading out at dawn, filmed from the pier."),
            QStringLiteral("timelapse, sunrise, harbour, boats")};
}

void ScreenshotStage::fillForm(const QList<Platform>& platforms, const Post& post) {
    MainWindow& window = mainWindow();
    UploadViewModel& form = fixture_.form();
    form.setSelectedPlatforms(platforms);
    // The clip under the post's own name, or a small stand-in file.
    QUrl video = fixture_.makeFile(post.videoName);
    if (video_) {
        QFile::remove(video.toLocalFile());
        QFile::copy(*video_, video.toLocalFile());
    }
    form.setVideoURL(video);
    // The drop zone checks the file in the background; its thumbnail follows.
    if (auto* zone = window.findChild<VideoDropZoneView*>()) {
        bool checked = false;
        QObject::connect(&zone->zone(), &VideoDropZone::checkFinished, &window, [&checked] { checked = true; });
        processEventsUntil([&] { return checked; });
    }
    form.setTitle(post.title);
    form.setCaption(post.caption);
    form.setDescription(post.description);
    // Tags go through the content view's binding rather than the form.
    fixture_.window().setTagsBinding(post.tags);
    settle();
}

void ScreenshotStage::pressReset() { click(QStringLiteral("reset")); }

void ScreenshotStage::click(const QString& objectName) {
    // A missing button only warns, and the stage settles either way.
    if (auto* button = mainWindow().findChild<QAbstractButton*>(objectName)) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        qWarning("no button %s in the main window", qPrintable(objectName));
    }
    settle();
}

void ScreenshotStage::dragRow(Platform platform, int dy) {
    auto* row = mainWindow().findChild<QWidget*>(QStringLiteral("platform_card_") + rawValue(platform));
    if (!row) {
        qWarning("no row for %s", qPrintable(rawValue(platform)));
        return;
    }
    const QPoint start(row->width() / 2, row->height() / 2);
    const QPointF startOnScreen = row->mapToGlobal(QPointF(start));
    QTest::mousePress(row, Qt::LeftButton, {}, start);
    // In steps, as a hand moves: the drag starts after 10 points.
    for (int step = 1; step <= 4; ++step) {
        // For dy 30 the moves land 7.5, 15, 22.5 and 30 points below the start; each is mapped
        // back from screen coordinates into the row.
        const QPointF onScreen = startOnScreen + QPointF(0, dy * step / 4.0);
        // No button changes, but the left one is held, so the widget sees a drag; no release
        // follows, which leaves the row in mid-drag.
        QMouseEvent move(QEvent::MouseMove, row->mapFromGlobal(onScreen), onScreen, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(row, &move);
    }
    settle();
}

void ScreenshotStage::openAdvancedOptions() {
    ContentView& view = fixture_.window();
    for (const Platform platform : servedPlatforms()) {
        view.panels().setShowsAdvanced(platform, true);
    }
    // Settling before scrolling lets the opened boxes grow the layout, so the maximum below is the
    // new end.
    settle();
    if (auto* scroll = mainWindow().findChild<QScrollArea*>(QStringLiteral("main_panel_scroll"))) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    settle();
}

void ScreenshotStage::showError(const QString& message) {
    fixture_.form().setAppLevelError(message);
    settle();
}

void ScreenshotStage::passTime(std::chrono::seconds by) {
    fixture_.scheduler.advance(by);
    settle();
}

void ScreenshotStage::pressUpload() { click(QStringLiteral("upload_button")); }

void ScreenshotStage::report(Platform platform, const BackendProgress& record) {
    fixture_.records[platform] = record;
    const PlatformService& service = fixture_.service(platform);
    // Waits until the service shows the record's percent, or until it is no longer uploading.
    processEventsUntil([&] {
        const UploadProgress shown = service.progress();
        return !shown.isUploading() || shown.percent() == record.percent;
    });
    settle();
}

void ScreenshotStage::saveDraftAfter(int minutes) {
    // The scheduler moves first, so each draft is dated that many minutes after the previous step.
    fixture_.scheduler.advance(std::chrono::minutes(minutes));
    fixture_.window().drafts().saveDraft(true);
    settle();
}

void ScreenshotStage::recordHistory(const UploadEvent& event) {
    // record answers an error text when it fails; that only warns.
    if (const std::optional<QString> failure = history_->record(event)) {
        qWarning("the history row was not written: %s", qPrintable(*failure));
    }
}

void ScreenshotStage::openPanel(const QString& tag) {
    ContentView& view = fixture_.window();
    // The menu is toggled through the window's state, then the panel with this tag is made active.
    mainWindow().state().toggleMenu();
    view.panels().setActivePanelTag(tag);
    settle();
}

void ScreenshotStage::selectSettingsTab(const QString& tag) {
    SettingsWindow& window = settingsWindow();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("settings_tabs"));
    // Steps through the tabs from the first until selectedTab matches; with no match it ends on
    // the last tab, and with no tab widget nothing changes.
    for (int index = 0; tabs && index < tabs->count() && window.selectedTab() != tag; ++index) {
        tabs->setCurrentIndex(index);
    }
    settle();
}

void ScreenshotStage::settle() {
    // 150 milliseconds of events, then deferred deletions, then one more pass for what those
    // deletions posted.
    processEventsFor(settleMilliseconds);
    // Without a running event loop, widgets handed to deleteLater would stay on screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

}  // namespace vellomar
