#include "app/vellomar_app.h"

#include "app/app_environment.h"
#include "app/dock_badge.h"
#include "app/launch_task.h"
#include "app/quit_guard.h"
#include "app/tray_icon.h"
#include "app/update_notice.h"
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"
#include "core/settings_navigator.h"
#include "core/updater/updater_controller.h"
#include "platform/build_info.h"
#include "platform/launcher_entry.h"
#include "platform/notifications/desktop_notification_center.h"
#include "ui/main_window/main_window.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/tray_menu.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace vellomar {
namespace {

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
    ui.openSettings = [this] { openSettings(); };
    ui.showMainWindow = [this] { showMainWindow(); };
    ui.quit = [this] { quitGuard_->requestQuit(); };

    mainWindow_ = std::make_unique<MainWindow>(ui);
    if (mainWindow_->windowTitle().isEmpty()) {
        mainWindow_->setWindowTitle(QStringLiteral("Vellomar"));
    }
    // Exposure is told to the native window, not the widget; create it now so no expose is missed.
    mainWindow_->winId();
    mainWindow_->windowHandle()->installEventFilter(this);
    settingsWindow_ = std::make_unique<SettingsWindow>(ui);
    SettingsWindow::installOpenShortcut(*mainWindow_, ui.openSettings);

    // Asking for the settings brings the application forward; the main window then opens them.
    SettingsNavigator::setApplicationActivator([this] {
        if (settingsWindow_->isVisible()) {
            bringForward(*settingsWindow_);
        } else if (mainWindow_->isVisible()) {
            bringForward(*mainWindow_);
        }
    });

    // Windows close and hide on their own terms: see QuitGuard.
    QApplication::setQuitOnLastWindowClosed(false);
    const bool hasTray = TrayIcon::isAvailable();
    quitGuard_ = std::make_unique<QuitGuard>(ui, *mainWindow_, hasTray);
    if (hasTray) {
        trayMenu_ = std::make_unique<TrayMenu>(ui);
        tray_ = std::make_unique<TrayIcon>(trayMenu_.get());
        connect(tray_.get(), &TrayIcon::activated, this, &VellomarApp::showMainWindow);
    }
    launcherEntry_ = std::make_unique<LauncherEntry>();
    badge_ = std::make_unique<DockBadge>(
        QList<PlatformService*>{&env.instagram(), &env.youtube(), &env.facebook(), &env.linkedin()},
        [this](std::optional<int> percent) { showBadge(percent); });

    launchTask_ = std::make_unique<LaunchTask>(LaunchTask::Services{
        &env.notificationCenter(), &env.instagram(), &env.youtube(), &env.facebook(), &env.linkedin()});
    updateNotice_ = std::make_unique<UpdateNotice>(env.updater(), build_info::version(), env.browser(), [this]() -> QWidget* {
        return mainWindow_->isVisible() ? mainWindow_.get() : nullptr;
    });
}

VellomarApp::~VellomarApp() {
    SettingsNavigator::setApplicationActivator({});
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
    environment_->updater().startAutomaticChecks();
    showMainWindow();
    launchTask_->run();
}

void VellomarApp::openSettings() { bringForward(*settingsWindow_); }

void VellomarApp::showMainWindow() { bringForward(*mainWindow_); }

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
