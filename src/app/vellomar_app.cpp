#include "app/vellomar_app.h"

#include "app/app_environment.h"
#include "app/dock_badge.h"
#include "app/launch_task.h"
#include "app/quit_guard.h"
#include "app/tray_icon.h"
#include "app/update_notice.h"
#include "core/settings_navigator.h"
#include "core/updater/updater_controller.h"
#include "platform/build_info.h"
#include "platform/launcher_entry.h"
#include "platform/notifications/desktop_notification_center.h"
#include "ui/look/theme.h"
#include "ui/main_window/main_window.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/tray_menu.h"
#include "window/content_view.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace vellomar {
namespace {

// Longest the content waits for the main window's first frame.
constexpr std::chrono::seconds firstFrameWait{1};

void bringForward(QWidget& window) {
    if (window.isMinimized()) {
        window.showNormal();
    } else {
        window.show();
    }
    window.raise();
    window.activateWindow();
}

}  // namespace

VellomarApp::VellomarApp(AppEnvironment::Options options)
    : environment_(std::make_unique<AppEnvironment>(std::move(options))) {
    AppEnvironment& env = *environment_;
    UiEnvironment& ui = env.ui();
    // Asking for the settings brings the application forward, then opens them.
    settingsNavigator_ = std::make_unique<SettingsNavigator>(env.preferences(), [this] {
        if (settingsWindow_ && settingsWindow_->isVisible()) {
            bringForward(*settingsWindow_);
        } else if (mainWindow_->isVisible()) {
            bringForward(*mainWindow_);
        }
    });
    connect(settingsNavigator_.get(), &SettingsNavigator::openRequested, this, &VellomarApp::openSettings);
    ui.settings = settingsNavigator_.get();
    ui.showMainWindow = [this] { showMainWindow(); };
    ui.quit = [this] { quitGuard_->requestQuit(); };

    mainWindow_ = std::make_unique<MainWindow>(ui);
    if (mainWindow_->windowTitle().isEmpty()) {
        mainWindow_->setWindowTitle(QStringLiteral("Vellomar"));
    }
    // Exposure is told to the native window, not the widget; create it now so no expose is missed.
    mainWindow_->winId();
    mainWindow_->windowHandle()->installEventFilter(this);
    // The settings window is built when first asked for.
    SettingsWindow::installOpenShortcut(*mainWindow_, *settingsNavigator_);

    // Windows close and hide on their own terms: see QuitGuard.
    QApplication::setQuitOnLastWindowClosed(false);
    // The tray icon itself comes after the first frame.
    hasTray_ = TrayIcon::isAvailable();
    quitGuard_ = std::make_unique<QuitGuard>(ui, *mainWindow_, hasTray_);
    launcherEntry_ = std::make_unique<LauncherEntry>();
    badge_ =
        std::make_unique<DockBadge>(env.services().all(), [this](std::optional<int> percent) { showBadge(percent); });

    launchTask_ = std::make_unique<LaunchTask>(LaunchTask::Services{&env.notificationCenter(), env.services()});
    updateNotice_ = std::make_unique<UpdateNotice>(
        env.updater(), build_info::version(), env.browser(),
        [this]() -> QWidget* { return mainWindow_->isVisible() ? mainWindow_.get() : nullptr; });
}

VellomarApp::~VellomarApp() {
    // The window tells its filters of its own teardown; nobody may listen by then.
    if (QWindow* handle = mainWindow_->windowHandle()) {
        handle->removeEventFilter(this);
    }
    updateNotice_.reset();
    quitGuard_.reset();
    launchTask_.reset();
    badge_.reset();
    tray_.reset();
    trayMenu_.reset();
    settingsWindow_.reset();
    mainWindow_.reset();
}

void VellomarApp::start() {
    // Right after the first frame has been drawn; a window that is never
    // exposed (started on another workspace) still gets its content soon.
    connect(this, &VellomarApp::mainWindowExposed, this, &VellomarApp::finishStart, Qt::QueuedConnection);
    QTimer::singleShot(firstFrameWait, this, &VellomarApp::finishStart);
    showMainWindow();
}

void VellomarApp::finishStart() {
    if (finishedStart_) {
        return;
    }
    finishedStart_ = true;
    AppEnvironment& env = *environment_;
    env.updater().startAutomaticChecks();
    env.view().prepare();
    launchTask_->run();
    if (hasTray_) {
        trayMenu_ = std::make_unique<TrayMenu>(env.ui());
        tray_ = std::make_unique<TrayIcon>(trayMenu_.get());
        connect(tray_.get(), &TrayIcon::activated, this, &VellomarApp::showMainWindow);
        tray_->showProgress(badge_->shown());
    }
    // Not part of the window's frame: the window takes the icon when it is set.
    theme::applyIcon(*qApp);
    Q_EMIT started();
}

void VellomarApp::openSettings() {
    if (!settingsWindow_) {
        settingsWindow_ = std::make_unique<SettingsWindow>(environment_->ui());
    }
    bringForward(*settingsWindow_);
}

void VellomarApp::showMainWindow() { bringForward(*mainWindow_); }

void VellomarApp::quitWithoutAsking() { quitGuard_->quitWithoutAsking(); }

void VellomarApp::showBadge(std::optional<int> percent) {
    launcherEntry_->show(percent);
    if (tray_) {
        tray_->showProgress(percent);
    }
}

bool VellomarApp::eventFilter(QObject* watched, QEvent* event) {
    if (!mainWindow_) {
        return QObject::eventFilter(watched, event);
    }
    if (watched == mainWindow_->windowHandle() && event->type() == QEvent::Expose && !exposed_ &&
        mainWindow_->windowHandle()->isExposed()) {
        exposed_ = true;
        Q_EMIT mainWindowExposed();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vellomar
