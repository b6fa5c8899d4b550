/*
 * Builds the process's long-lived objects in dependency order and releases them in reverse.
 * Deployment settings and preferences come first, and each warning they raise is collected. The
 * notifier, both stores, the browser opener, four services each wrapping a backend, the file
 * picker and the updater follow, and every network user gets a copy of the one http_ client. The
 * window's content is then built from these pointers and told to prepare later, and the same
 * pointers fill ui_. The destructor resets the window before the services, and the services before
 * the stores and notifier.
 */
#include "app/app_environment.h"

#include "app/browser_opener.h"
#include "app/dialog_file_picker.h"
#include "backends/native_facebook_backend.h"
#include "backends/native_instagram_backend.h"
#include "backends/native_linkedin_backend.h"
#include "backends/native_youtube_backend.h"
#include "core/keychain/keychain_manager.h"
#include "core/links/facebook_permalink.h"
#include "core/notification_manager.h"
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"
#include "core/updater/updater_controller.h"
#include "platform/build_info.h"
#include "platform/notifications/desktop_notification_center.h"
#include "platform/preferences.h"
#include "platform/secrets/libsecret_store.h"
#include "stores/drafts_store.h"
#include "stores/facebook_reel_link_resolver.h"
#include "stores/store_database.h"
#include "stores/upload_analytics_store.h"
#include "window/content_view.h"
#include "window/scheduler.h"
#include "window/upload_view_model.h"

namespace vellomar {

AppEnvironment::AppEnvironment() : AppEnvironment(Options()) {}

AppEnvironment::AppEnvironment(Options options)
    : preferences_(std::make_shared<Preferences>()),
      keychain_(options.secretStore ? options.secretStore : std::make_shared<LibsecretStore>()) {
    // A scheduler passed in the options replaces the timer-based one; the window and ui_ both keep
    // the address of whichever is chosen.
    Scheduler& scheduler = options.scheduler ? *options.scheduler : timerScheduler_;

    // Read once; every backend, service and link helper gets this copy.
    deployment_ = DeploymentSettings::load(&deploymentWarnings_);
    // Problems reading or saving preferences join the settings' warnings, so the banner below
    // shows all of them together.
    if (!preferences_->warning().isEmpty()) {
        deploymentWarnings_.append(preferences_->warning());
    }
    if (!preferences_->saveProblem().isEmpty()) {
        deploymentWarnings_.append(preferences_->saveProblem());
    }

    // The window's notifier must exist before the window's state does.
    notificationCenter_ = std::make_unique<DesktopNotificationCenter>();
    // NotificationManager holds the center by reference, so the center is built first and reset
    // last.
    notifications_ = std::make_unique<NotificationManager>(*notificationCenter_);

    // The history first, then the drafts; both opened when the window's content is prepared.
    UploadAnalyticsStore::Dependencies historyDependencies;
    historyDependencies.folder = StoreDatabase::defaultFolder();
    historyDependencies.preferences = preferences_.get();
    historyDependencies.keychain = &keychain_;
    // The reel link resolver builds its permalinks from the same deployment copy and the shared
    // http_.
    historyDependencies.reelLinks =
        std::make_shared<FacebookReelLinkResolver>(FacebookPermalink(deployment_, {}, http_));
    // StoreOpening::later leaves both databases closed here; they are opened only when the
    // window's content is prepared.
    history_ = std::make_unique<UploadAnalyticsStore>(std::move(historyDependencies), StoreOpening::later);
    drafts_ = std::make_unique<DraftsStore>(StoreDatabase::defaultFolder(), StoreOpening::later);

    browser_ = desktopBrowserOpener();
    // Every backend gets the same waits, deployment and http_; only the YouTube and LinkedIn
    // backends also get the browser.
    const CancellableWait& waits = options.waits;
    instagram_ = std::make_unique<InstagramService>(
        std::make_shared<NativeInstagramBackend>(keychain_, waits, deployment_, preferences_, http_), deployment_,
        keychain_, options.polling, http_);
    youtube_ = std::make_unique<YouTubeService>(
        std::make_shared<NativeYouTubeBackend>(keychain_, waits, deployment_, browser_, YouTubeBackendOptions(), http_),
        keychain_, options.polling);
    facebook_ = std::make_unique<FacebookService>(
        std::make_shared<NativeFacebookBackend>(keychain_, waits, deployment_, http_), keychain_, options.polling);
    linkedin_ =
        std::make_unique<LinkedInService>(std::make_shared<NativeLinkedInBackend>(
                                              keychain_, waits, deployment_, browser_, options.linkedInLoopback, http_),
                                          keychain_, options.polling);

    filePicker_ = std::make_unique<DialogFilePicker>();
    UpdaterController::Options updates;
    updates.http = http_;
    updater_ = std::make_unique<UpdaterController>(QUrl(deployment_.updateFeedUrl), build_info::version(), updates);
    // An empty feed turns updates off silently; only a non-empty feed that the updater rejects
    // adds a warning.
    if (!deployment_.updateFeedUrl.isEmpty() && !updater_->isConfigured()) {
        deploymentWarnings_.append(QStringLiteral("updates/feedUrl is not an https address; update checks are off."));
    }

    ContentView::Environment window;
    window.services = services();
    window.preferences = preferences_.get();
    window.keychain = &keychain_;
    window.drafts = drafts_.get();
    window.history = history_.get();
    window.notifier = notifications_.get();
    window.filePicker = filePicker_.get();
    window.scheduler = &scheduler;
    window.deployment = &deployment_;
    // Nothing the first frame can do without waits for it: see VellomarApp::start().
    window.prepareLater = true;
    view_ = std::make_unique<ContentView>(window);
    // A launcher drops standard error: the window's error banner says it too.
    if (!deploymentWarnings_.isEmpty()) {
        // All warnings are joined with single spaces into one banner line.
        view_->vm().setAppLevelError(deploymentWarnings_.join(u' '));
    }

    ui_.view = view_.get();
    ui_.preferences = preferences_.get();
    ui_.drafts = drafts_.get();
    ui_.history = history_.get();
    ui_.services = services();
    ui_.deployment = &deployment_;
    // The widgets get no updater unless it is configured, while updater() still returns it.
    ui_.updater = updater_->isConfigured() ? updater_.get() : nullptr;
    ui_.scheduler = &scheduler;
    ui_.openUrl = browser_;
}

// The view goes first because it holds raw pointers to the services, stores, notifier and
// preferences. http_, keychain_ and preferences_ are destroyed after this body, in reverse order
// of declaration.
AppEnvironment::~AppEnvironment() {
    // The window's state and the services go before the collaborators they hold.
    view_.reset();
    updater_.reset();
    linkedin_.reset();
    facebook_.reset();
    youtube_.reset();
    instagram_.reset();
    drafts_.reset();
    history_.reset();
    notifications_.reset();
    notificationCenter_.reset();
}

// Non-owning pointers, valid until the destructor resets the services.
PlatformServices AppEnvironment::services() const {
    return {facebook_.get(), instagram_.get(), linkedin_.get(), youtube_.get()};
}

}  // namespace vellomar
