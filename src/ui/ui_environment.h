#pragma once

#include "core/services/platform_services.h"
#include "platform/url_opener.h"

#include <QDateTime>

#include <functional>

namespace vellomar {

class ContentView;
class DeploymentSettings;
class DraftsStore;
class Preferences;
class Scheduler;
class SettingsNavigator;
class UpdaterController;
class UploadAnalyticsStore;

// Everything the widgets reach beyond themselves, built once by the composition
// root (tests build their own). Widgets keep no other way to the outside world.
struct UiEnvironment {
    ContentView* view = nullptr;
    Preferences* preferences = nullptr;
    DraftsStore* drafts = nullptr;
    UploadAnalyticsStore* history = nullptr;
    PlatformServices services;
    const DeploymentSettings* deployment = nullptr;
    // None when the installation checks for no updates.
    UpdaterController* updater = nullptr;
    Scheduler* scheduler = nullptr;
    // Opens an address in the browser; only http and https reach the desktop.
    UrlOpener openUrl;
    // The wall clock; none means the system clock.
    std::function<QDateTime()> now;
    // The one way to the settings window, on a tab or on the one shown last.
    SettingsNavigator* settings = nullptr;
    // Brings the one main window forward.
    std::function<void()> showMainWindow;
    // Ends the application.
    std::function<void()> quit;
};

}  // namespace vellomar
