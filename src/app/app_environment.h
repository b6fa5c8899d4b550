#pragma once

#include "backends/frame/cancellable_wait.h"
#include "backends/loopback/loopback_config.h"
#include "core/keychain/keychain_manager.h"
#include "core/services/poll_settings.h"
#include "platform/deployment_settings.h"
#include "platform/http/http_client.h"
#include "platform/url_opener.h"
#include "ui/ui_environment.h"
#include "window/timer_scheduler.h"

#include <QStringList>

#include <memory>

namespace vellomar {

class ContentView;
class DesktopNotificationCenter;
class DialogFilePicker;
class DraftsStore;
class FacebookService;
class InstagramService;
class SecretStore;
class LinkedInService;
class NotificationManager;
class Preferences;
class Scheduler;
class UpdaterController;
class UploadAnalyticsStore;
class YouTubeService;

// The composition root: builds every long-lived object of the process once,
// hands each the collaborators it needs (so those come first) and releases
// them in reverse order. Main thread; needs the application object. It goes at
// once even while work on the thread pool (a keyring call) is under way: that
// work holds its own share of the backend, the keychain and the preferences it uses.
class AppEnvironment {
public:
    // The timing of the process. The defaults are the real ones; an acceptance
    // test shortens the waits and moves the LinkedIn listener off its fixed port.
    struct Options {
        // Every delay of the window logic and the widgets; none means real time.
        Scheduler* scheduler = nullptr;
        // How the services watch a running upload.
        PollSettings polling;
        // The backends' pauses and clock.
        CancellableWait waits;
        LoopbackConfig linkedInLoopback = LoopbackConfig::linkedIn();
        // Where the credentials live; none means the desktop's Secret Service.
        std::shared_ptr<SecretStore> secretStore;
    };

    AppEnvironment();
    explicit AppEnvironment(Options options);
    ~AppEnvironment();
    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

    // Everything the widgets reach. The application completes the settings
    // navigator, showMainWindow and quit once its windows exist.
    UiEnvironment& ui() { return ui_; }

    Preferences& preferences() { return *preferences_; }
    const DeploymentSettings& deployment() const { return deployment_; }
    // Sentences about the deployment settings and the preferences file worth
    // telling (never a value); the window's error banner shows them too.
    const QStringList& deploymentWarnings() const { return deploymentWarnings_; }
    DesktopNotificationCenter& notificationCenter() { return *notificationCenter_; }
    ContentView& view() { return *view_; }
    PlatformServices services() const;
    UpdaterController& updater() { return *updater_; }
    const UrlOpener& browser() const { return browser_; }

private:
    TimerScheduler timerScheduler_;
    std::shared_ptr<Preferences> preferences_;
    KeychainManager keychain_;
    DeploymentSettings deployment_;
    QStringList deploymentWarnings_;
    // Every request of the program goes through a copy of it, so all share one
    // pool of kept connections, DNS answers and TLS sessions.
    HttpClient http_;
    std::unique_ptr<DesktopNotificationCenter> notificationCenter_;
    std::unique_ptr<NotificationManager> notifications_;
    std::unique_ptr<UploadAnalyticsStore> history_;
    std::unique_ptr<DraftsStore> drafts_;
    UrlOpener browser_;
    std::unique_ptr<InstagramService> instagram_;
    std::unique_ptr<YouTubeService> youtube_;
    std::unique_ptr<FacebookService> facebook_;
    std::unique_ptr<LinkedInService> linkedin_;
    std::unique_ptr<DialogFilePicker> filePicker_;
    std::unique_ptr<UpdaterController> updater_;
    std::unique_ptr<ContentView> view_;
    UiEnvironment ui_;
};

}  // namespace vellomar
