/*
 * Builds the window body: the form's view model, the upload batch, draft editing and the panels,
 * all parented to this object, and wires them to each other and to the preferences. Start-up
 * happens in two steps: prepare() preselects platforms and opens the stores, and contentShown()
 * runs the first deselect and starts autosave. Either call can come first, because the view
 * records being on screen and prepare replays the show. Platform visibility and order live in
 * preferences and are reread on every change. Error flags for the title, caption and video clear
 * as soon as their inputs change.
 */
#include "window/content_view.h"

#include "core/observable.h"
#include "core/services/facebook_service.h"
#include "core/services/instagram_service.h"
#include "core/services/linkedin_service.h"
#include "core/services/youtube_service.h"
#include "platform/preferences.h"
#include "platform/required.h"
#include "stores/drafts_store.h"
#include "stores/upload_analytics_store.h"
#include "window/window_palette.h"
#include "window/platform_order.h"
#include "window/upload_view_model.h"

#include <QFileInfo>

namespace vellomar {

namespace {

// Lets each setter emit its own signal through assignIfChanged's callback.
template <typename T>
void assign(ContentView* view, T& field, T value, void (ContentView::*changed)()) {
    assignIfChanged(field, std::move(value), [&] { Q_EMIT(view->*changed)(); });
}

// The visibility preferences: key and the value an absent key stands for.
struct VisibilityPreference {
    Platform platform;
    bool defaultValue;
};

// TikTok is hidden unless its key says otherwise. A platform missing from this table is never
// visible.
const QList<VisibilityPreference>& visibilityPreferences() {
    static const QList<VisibilityPreference> table{
        {Platform::instagram, true}, {Platform::youtube, true}, {Platform::facebook, true},
        {Platform::linkedin, true},  {Platform::tiktok, false},
    };
    return table;
}

// Each key is this prefix followed by the platform's raw value; handlePreferenceChange strips it
// off again.
const QString visibilityPrefix = QStringLiteral("platformVisible_");

}  // namespace

// prepared_ is false only when start-up is deferred, in which case prepare() does the remaining
// work.
ContentView::ContentView(const Environment& environment, QObject* parent)
    : QObject(parent),
      services_(environment.services.requireAll("the window needs the four services")),
      preferences_(&required(environment.preferences, "the window needs the preferences")),
      draftsStore_(&required(environment.drafts, "the window needs the drafts store")),
      history_(&required(environment.history, "the window needs the history store")),
      scheduler_(&required(environment.scheduler, "the window needs a scheduler")),
      now_(environment.now),
      prepared_(!environment.prepareLater) {
    // preselectLater follows prepareLater, so preselection waits for prepare() as well.
    UploadViewModel::Dependencies dependencies;
    dependencies.preferences = preferences_;
    dependencies.keychain = environment.keychain;
    dependencies.history = environment.history;
    dependencies.filePicker = environment.filePicker;
    dependencies.scheduler = scheduler_;
    dependencies.now = environment.now;
    dependencies.preselectLater = environment.prepareLater;
    if (environment.deployment) {
        // The permalink builder is set only when a deployment is given.
        dependencies.facebookPermalink = FacebookPermalink(*environment.deployment);
    }
    vm_ = new UploadViewModel(std::move(dependencies), this);
    // Routing through now() gives the batch and the drafts the same injected clock, or the same
    // UTC fallback.
    const std::function<QDateTime()> clock = [this] { return now(); };
    // The view model comes first because both later objects hold references to it; the batch comes
    // before drafts, which also take it.
    run_ = new BatchRun(
        {*vm_, required(environment.notifier, "the window needs the notifier"), *scheduler_, services_, clock}, this);
    drafts_ = new DraftEditing({*vm_, *draftsStore_, *run_, *scheduler_, clock}, this);
    panels_ = new WindowPanels(this);

    // A configuration change deselects unconfigured platforms only after the content was first
    // shown; YouTube's service is not connected here.
    for (const Platform platform : allPlatforms()) {
        PlatformService* service = serviceFor(platform);
        if (service && platform != Platform::youtube) {
            connect(service, &PlatformService::configuredChanged, this, [this] {
                if (shown_) {
                    deselectUnconfiguredPlatforms();
                }
            });
        }
    }
    // The draft that was sent is the one done with; a draft loaded meanwhile stays linked.
    connect(run_, &BatchRun::succeeded, this,
            [this] { drafts_->deleteSentDraft(run_->batch() ? run_->batch()->draftID : drafts_->currentDraftID()); });
    // A loaded draft closes the sidebar menu and any open panel.
    connect(drafts_, &DraftEditing::draftLoaded, this, [this] {
        panels_->setShowSidebarMenu(false);
        panels_->setActivePanelTag(QString());
    });
    connect(vm_, &UploadViewModel::videoURLChanged, this, &ContentView::handleVideoURLChange);
    // A missing title or caption stops being reported the moment the text changes.
    connect(vm_, &UploadViewModel::titleChanged, this, [this] { setShowTitleError(false); });
    connect(vm_, &UploadViewModel::captionChanged, this, [this] { setShowCaptionError(false); });
    connect(preferences_, &Preferences::valueChanged, this, &ContentView::handlePreferenceChange);
    // Known at start, the application says it with its other start warnings.
    connect(preferences_, &Preferences::saveProblemFound, this, [this] { tell(preferences_->saveProblem()); });
}

// Stops the loop before the children go away.
ContentView::~ContentView() {
    // The content goes away: the autosave's pending step still runs once.
    drafts_->stopAutoSaveLoop();
}

// --- The form's checks -------------------------------------------------------

void ContentView::setShowTitleError(bool value) {
    assign(this, showTitleError_, value, &ContentView::showTitleErrorChanged);
}
void ContentView::setShowCaptionError(bool value) {
    assign(this, showCaptionError_, value, &ContentView::showCaptionErrorChanged);
}
void ContentView::setShowVideoError(bool value) {
    assign(this, showVideoError_, value, &ContentView::showVideoErrorChanged);
}
void ContentView::setFocusedField(const std::optional<FormField>& value) {
    assign(this, focusedField_, value, &ContentView::focusedFieldChanged);
}

// --- Preference-bound state --------------------------------------------------

QString ContentView::visibilityKey(Platform platform) const { return visibilityPrefix + rawValue(platform); }

// A stored value wins; otherwise the table default applies. A platform not in the table reads
// false whatever is stored.
bool ContentView::visiblePref(Platform platform) const {
    for (const VisibilityPreference& row : visibilityPreferences()) {
        if (row.platform == platform) {
            return preferences_->boolValue(visibilityKey(platform)).value_or(row.defaultValue);
        }
    }
    return false;
}

void ContentView::setVisiblePref(Platform platform, bool value) {
    preferences_->setBool(visibilityKey(platform), value);
}

// An order change only notifies. A visibility key whose suffix names no platform is ignored
// without a signal.
void ContentView::handlePreferenceChange(const QString& key) {
    if (key == PlatformOrder::preferenceKey) {
        Q_EMIT platformPreferencesChanged();
        return;
    }
    if (!key.startsWith(visibilityPrefix)) {
        return;
    }
    if (const std::optional<Platform> platform = platformFromRawValue(key.mid(visibilityPrefix.size()))) {
        handleVisibilityPreferenceChange(*platform);
        Q_EMIT platformPreferencesChanged();
    }
}

// Hiding a selected platform also deselects it, so a hidden platform is never sent.
void ContentView::handleVisibilityPreferenceChange(Platform platform) {
    const bool visible = visiblePref(platform);
    vm_->setVisible(platform, visible);
    if (!visible && vm_->isSelected(platform)) {
        vm_->removePlatform(platform);
    }
}

// --- Constants ---------------------------------------------------------------

const Color& ContentView::mainBg() { return window_palette::windowBlueColor(); }

// Built once: the ink colour at 20% opacity.
const Color& ContentView::inputBg() {
    static const Color color = [] {
        Color translucent = Color::fromHex(window_palette::ink);
        translucent.opacity = 0.2;
        return translucent;
    }();
    return color;
}

const Color& ContentView::borderCol() {
    static const Color color = Color::fromHex(window_palette::mutedInk);
    return color;
}

const QStringList& ContentView::youtubeCategories() { return YouTubeChoices::categories(); }

const QList<YouTubeLanguage>& ContentView::youtubeLanguages() { return YouTubeChoices::languages(); }

// --- Platforms and the form ----------------------------------------------------------

PlatformService* ContentView::serviceFor(Platform platform) const { return services_.forPlatform(platform); }

bool ContentView::formIsUnchanged() const {
    // Default tags filled in automatically are not a change; a lone space is.
    return !vm_->videoURL() && vm_->title().isEmpty() && vm_->caption().isEmpty() && vm_->description().isEmpty() &&
           !vm_->tagsManuallyEdited() && !vm_->coverURL();
}

// When no order is stored, the default text is parsed instead.
QList<Platform> ContentView::platformOrder() const {
    return PlatformOrder::parse(
        preferences_->stringValue(PlatformOrder::preferenceKey).value_or(PlatformOrder::defaultText));
}

// Keeps the stored order and drops the platforms the view model hides.
QList<Platform> ContentView::visiblePlatforms() const {
    QList<Platform> visible;
    for (const Platform platform : platformOrder()) {
        if (vm_->isVisible(platform)) {
            visible.append(platform);
        }
    }
    return visible;
}

// When YouTube is not selected, the Facebook text is returned whether or not Facebook is selected.
QString ContentView::titleErrorMessage() const {
    if (vm_->isSelected(Platform::youtube)) {
        return vm_->isSelected(Platform::facebook) ? QStringLiteral("Title is required for YouTube and Facebook")
                                                   : QStringLiteral("Title is required for YouTube");
    }
    return QStringLiteral("Title is required for Facebook");
}

// Names the selected platforms that require a caption, falling back to Instagram. For example,
// with both selected it returns "Caption is required for Instagram and Facebook".
QString ContentView::captionErrorMessage() const {
    QStringList names;
    if (vm_->isSelected(Platform::instagram)) {
        names.append(QStringLiteral("Instagram"));
    }
    if (vm_->isSelected(Platform::facebook)) {
        names.append(QStringLiteral("Facebook"));
    }
    if (names.isEmpty()) {
        names.append(QStringLiteral("Instagram"));
    }
    return QStringLiteral("Caption is required for ") + names.join(QStringLiteral(" and "));
}

// The size is in units of 1048576 bytes (1024 × 1024); for example, 3145728 bytes gives 3.0. There
// is no value without a cover or when the path is not an existing file.
std::optional<double> ContentView::coverPhotoSizeMB() const {
    if (!vm_->coverURL()) {
        return std::nullopt;
    }
    const QFileInfo info(vm_->coverURL()->toLocalFile());
    if (!info.exists() || !info.isFile()) {
        return std::nullopt;
    }
    return static_cast<double>(info.size()) / 1048576.0;
}

// No cover counts as valid. Only the last suffix is checked, case-insensitively, so "photo.PNG"
// passes.
bool ContentView::coverPhotoValidFormat() const {
    if (!vm_->coverURL()) {
        return true;
    }
    const QString extension = QFileInfo(vm_->coverURL()->fileName()).suffix().toLower();
    return extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") || extension == QLatin1String("png");
}

// Marking the tags as edited makes formIsUnchanged report a change.
void ContentView::setTagsBinding(const QString& text) {
    vm_->setTags(text);
    vm_->setTagsManuallyEdited(true);
}

// --- Operations --------------------------------------------------------------

void ContentView::savePlatformOrder(const QList<Platform>& order) {
    preferences_->setString(PlatformOrder::preferenceKey, PlatformOrder::text(order));
}

// Platforms without a brand colour are skipped; a code that matches no platform gets the
// unknown-platform colour.
Color ContentView::platformBadgeColor(const QString& code) {
    for (const Platform platform : allPlatforms()) {
        const std::optional<QLatin1String> hex = window_palette::brandColor(platform);
        if (hex && shortCode(platform) == code) {
            return Color::fromHex(*hex);
        }
    }
    return Color::fromHex(window_palette::unknownPlatform);
}

bool ContentView::platformIsConfigured(Platform platform) const {
    const PlatformService* service = serviceFor(platform);
    return service && service->configured();
}

// There is no answer while the service's configuration is still unknown; a platform without a
// service reads false.
std::optional<bool> ContentView::platformConnection(Platform platform) const {
    const PlatformService* service = serviceFor(platform);
    if (service && !service->configuredKnown()) {
        return std::nullopt;
    }
    return platformIsConfigured(platform);
}

// A platform without a service counts as reachable, so no keyring warning is shown for it.
bool ContentView::keyringReachableFor(Platform platform) const {
    const PlatformService* service = serviceFor(platform);
    return !service || service->keyringReachable();
}

std::optional<FormField> ContentView::nextFormField(FormField after) const {
    // The namespace qualifier is needed: unqualified, the name would find this member function and
    // call it again.
    return vellomar::nextFormField(vm_->selectedPlatforms(), after);
}

QDateTime ContentView::now() const { return now_ ? now_() : QDateTime::currentDateTimeUtc(); }

// --- What the window body does on changes ------------------------------------

void ContentView::handleVideoURLChange() {
    // Only a local file clears the error; any other address leaves the error as it was.
    if (vm_->videoURL() && vm_->videoURL()->isLocalFile()) {
        setShowVideoError(false);
    }
}

// Being on screen is recorded even before preparation, so prepare() can replay this. The first
// show after preparation runs only once.
void ContentView::contentShown() {
    onScreen_ = true;
    if (!prepared_ || shown_) {
        return;
    }
    shown_ = true;
    deselectUnconfiguredPlatforms();
    drafts_->autoSaveLoop();
}

// Runs once. If the content is already on screen, it finishes the show that was held back.
void ContentView::prepare() {
    if (prepared_) {
        return;
    }
    prepared_ = true;
    vm_->preselectPlatforms();
    history_->open();
    draftsStore_->open();
    if (onScreen_) {
        contentShown();
    }
}

// A failure string from deleteAll is shown to the user; no value means the history was cleared.
void ContentView::clearHistory() {
    if (const std::optional<QString> failure = history_->deleteAll()) {
        tell(QStringLiteral("Could not clear the upload history: ") + *failure + u'.');
    }
}

// All user-facing sentences go through the view model's app-level error.
void ContentView::tell(const QString& sentence) { vm_->setAppLevelError(sentence); }

}  // namespace vellomar
