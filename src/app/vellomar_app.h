#pragma once

#include "app/app_environment.h"

#include <QObject>

#include <memory>
#include <optional>

namespace vellomar {

class DockBadge;
class LaunchTask;
class LauncherEntry;
class MainWindow;
class QuitGuard;
class SettingsNavigator;
class SettingsWindow;
class TrayIcon;
class TrayMenu;
class UpdateNotice;

// The application: the composition root, the main window, the one settings
// window, the tray icon where the desktop has a tray, the launcher badge, the
// launch task and the update checks. How the user quits is the QuitGuard's.
class VellomarApp : public QObject {
    Q_OBJECT
public:
    explicit VellomarApp(AppEnvironment::Options options = {});
    ~VellomarApp() override;

    // Shows the main window; once its first frame is drawn, starts the update
    // checks, prepares the window's content (keychain and databases) and runs
    // the launch task, so none of them holds the window back.
    void start();

    AppEnvironment& environment() { return *environment_; }
    MainWindow& mainWindow() { return *mainWindow_; }

    // Opens the settings window, or brings it forward; the answer to the settings navigator.
    void openSettings();
    void showMainWindow();
    // What SIGTERM and SIGINT do: see QuitGuard::quitWithoutAsking().
    void quitWithoutAsking();

Q_SIGNALS:
    // The main window was first drawn on screen.
    void mainWindowExposed();
    // What start() leaves until after the first frame has been done.
    void started();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finishStart();
    void showBadge(std::optional<int> percent);

    std::unique_ptr<AppEnvironment> environment_;
    std::unique_ptr<SettingsNavigator> settingsNavigator_;
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    std::unique_ptr<TrayMenu> trayMenu_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<QuitGuard> quitGuard_;
    std::unique_ptr<LauncherEntry> launcherEntry_;
    std::unique_ptr<DockBadge> badge_;
    std::unique_ptr<LaunchTask> launchTask_;
    std::unique_ptr<UpdateNotice> updateNotice_;
    bool hasTray_ = false;
    bool exposed_ = false;
    bool finishedStart_ = false;
};

}  // namespace vellomar
