#include "window/content_view.h"

#include "core/notification_manager.h"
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
#include "window/duration_label.h"
#include "window/tags_counter.h"
#include "window/platform_order.h"
#include "window/upload_view_model.h"

#include <QFileInfo>

namespace vellomar {

namespace {

template <typename T>
void assign(ContentView* view, T& field, T value, void (ContentView::*changed)()) {
    assignIfChanged(field, std::move(value), [&] { Q_EMIT(view->*changed)(); });
}

// The visibility preferences: key and the value an absent key stands for.
struct VisibilityPreference {
    Platform platform;
    bool defaultValue;
};

const QList<VisibilityPreference>& visibilityPreferences() {
    static const QList<VisibilityPreference> table{
        {Platform::instagram, true}, {Platform::youtube, true}, {Platform::facebook, true},
        {Platform::linkedin, true},  {Platform::tiktok, false},
    };
    return table;
}

const QString visibilityPrefix = QStringLiteral("platformVisible_");

}  // namespace

ContentView::ContentView(const Environment& environment, QObject* parent)
    : QObject(parent),
      instagram_(environment.instagram),
      youtube_(environment.youtube),
      facebook_(environment.facebook),
      linkedin_(environment.linkedin),
      preferences_(&required(environment.preferences, "the window needs the preferences")),
      drafts_(&required(environment.drafts, "the window needs the drafts store")),
      notifier_(&required(environment.notifier, "the window needs the notifier")),
      scheduler_(environment.scheduler ? environment.scheduler : &Scheduler::system()),
      now_(environment.now),
      history_(&required(environment.history, "the window needs the history store")),
      prepared_(!environment.prepareLater) {
    UploadViewModel::Dependencies dependencies;
    dependencies.preferences = preferences_;
    dependencies.keychain = environment.keychain;
    dependencies.history = environment.history;
    dependencies.filePicker = environment.filePicker;
    dependencies.scheduler = scheduler_;
    dependencies.now = environment.now;
    dependencies.preselectLater = environment.prepareLater;
    if (environment.deployment) {
        dependencies.facebookPermalink = FacebookPermalink(*environment.deployment);
    }
    vm_ = new UploadViewModel(std::move(dependencies), this);

    for (const Platform platform : allPlatforms()) {
        PlatformService* service = serviceFor(platform);
        if (!service) {
            continue;
        }
        connect(service, &PlatformService::progressChanged, this, [this, platform, service] {
            handlePlatformProgressChange(platform, service->progress());
            watchAllCancelled();
        });
        if (platform != Platform::youtube) {
            connect(service, &PlatformService::configuredChanged, this, [this] {
                if (shown_) {
                    deselectUnconfiguredPlatforms();
                }
            });
        }
    }
    connect(this, &ContentView::uploadResultsChanged, this, &ContentView::watchAllCancelled);
    connect(this, &ContentView::isUploadingChanged, this, &ContentView::watchAllCancelled);
    connect(vm_, &UploadViewModel::selectedPlatformsChanged, this, &ContentView::watchAllCancelled);
    connect(vm_, &UploadViewModel::videoURLChanged, this, [this] {
        if (!loadingDraft_) {
            keptVideo_.reset();
        }
        handleVideoURLChange();
    });
    // A missing title or caption stops being reported the moment the text changes.
    connect(vm_, &UploadViewModel::titleChanged, this, [this] { setShowTitleError(false); });
    connect(vm_, &UploadViewModel::captionChanged, this, [this] { setShowCaptionError(false); });
    connect(vm_, &UploadViewModel::coverURLChanged, this, [this] {
        if (!loadingDraft_) {
            keptCover_.reset();
        }
    });
    connect(this, &ContentView::currentDraftIDChanged, this, [this] {
        if (!currentDraftID_) {
            setDraftSavedIndicator(false);
        }
    });
    connect(preferences_, &Preferences::valueChanged, this, &ContentView::handlePreferenceChange);
    // Known at start, the application says it with its other start warnings.
    connect(preferences_, &Preferences::saveProblemFound, this, [this] { tell(preferences_->saveProblem()); });
}

ContentView::~ContentView() {
    // The content goes away: the autosave's pending step still runs once.
    stopAutoSaveLoop();
}

// --- Stored state ------------------------------------------------------------

void ContentView::setIsUploading(bool value) {
    assign(this, isUploading_, value, &ContentView::isUploadingChanged);
}
void ContentView::setShowDefaultTagsPopover(bool value) {
    assign(this, showDefaultTagsPopover_, value, &ContentView::showDefaultTagsPopoverChanged);
}
void ContentView::setShowFacebookAdvanced(bool value) {
    assign(this, showFacebookAdvanced_, value, &ContentView::showFacebookAdvancedChanged);
}
void ContentView::setShowInstagramAdvanced(bool value) {
    assign(this, showInstagramAdvanced_, value, &ContentView::showInstagramAdvancedChanged);
}
void ContentView::setShowLinkedInAdvanced(bool value) {
    assign(this, showLinkedInAdvanced_, value, &ContentView::showLinkedInAdvancedChanged);
}
void ContentView::setShowYouTubeAdvanced(bool value) {
    assign(this, showYouTubeAdvanced_, value, &ContentView::showYouTubeAdvancedChanged);
}
void ContentView::setShowTitleError(bool value) {
    assign(this, showTitleError_, value, &ContentView::showTitleErrorChanged);
}
void ContentView::setShowCaptionError(bool value) {
    assign(this, showCaptionError_, value, &ContentView::showCaptionErrorChanged);
}
void ContentView::setShowVideoError(bool value) {
    assign(this, showVideoError_, value, &ContentView::showVideoErrorChanged);
}
void ContentView::setWasCancelled(bool value) {
    assign(this, wasCancelled_, value, &ContentView::wasCancelledChanged);
}
void ContentView::setShowSidebarMenu(bool value) {
    assign(this, showSidebarMenu_, value, &ContentView::showSidebarMenuChanged);
}
void ContentView::setActivePanelTag(const QString& value) {
    assign(this, activePanelTag_, value, &ContentView::activePanelTagChanged);
}
void ContentView::setCurrentDraftID(const std::optional<qint64>& value) {
    assign(this, currentDraftID_, value, &ContentView::currentDraftIDChanged);
}
void ContentView::setDraftSavedIndicator(bool value) {
    assign(this, draftSavedIndicator_, value, &ContentView::draftSavedIndicatorChanged);
}
void ContentView::setOverallBarHovered(bool value) {
    assign(this, overallBarHovered_, value, &ContentView::overallBarHoveredChanged);
}
void ContentView::setPlatformDragOrder(const std::optional<QList<Platform>>& value) {
    assign(this, platformDragOrder_, value, &ContentView::platformDragOrderChanged);
}
void ContentView::setDraggedPlatform(const std::optional<Platform>& value) {
    assign(this, draggedPlatform_, value, &ContentView::draggedPlatformChanged);
}
void ContentView::setDragOffsetY(double value) {
    assign(this, dragOffsetY_, value, &ContentView::dragOffsetYChanged);
}
void ContentView::setDragLiveOffsetY(double value) {
    assign(this, dragLiveOffsetY_, value, &ContentView::dragLiveOffsetYChanged);
}
void ContentView::setDidDrag(bool value) {
    assign(this, didDrag_, value, &ContentView::didDragChanged);
}
void ContentView::setDisplayedProgress(int value) {
    assign(this, displayedProgress_, value, &ContentView::displayedProgressChanged);
}
void ContentView::setPeakProgress(int value) {
    assign(this, peakProgress_, value, &ContentView::peakProgressChanged);
}
void ContentView::setUploadStartTime(const std::optional<QDateTime>& value) {
    if (!value) {
        // Without a start time there is no batch left to measure or to wait for.
        closeBatch();
    }
    assign(this, uploadStartTime_, value, &ContentView::uploadStartTimeChanged);
}

void ContentView::closeBatch() {
    batch_.reset();
    uploadEndTime_.reset();
}
void ContentView::setUploadResults(const QMap<Platform, UploadProgress>& value) {
    assign(this, uploadResults_, value, &ContentView::uploadResultsChanged);
}
void ContentView::setDidFinalizeUploadBatch(bool value) {
    assign(this, didFinalizeUploadBatch_, value, &ContentView::didFinalizeUploadBatchChanged);
}
void ContentView::setFocusedField(const std::optional<FormField>& value) {
    assign(this, focusedField_, value, &ContentView::focusedFieldChanged);
}

// --- Preference-bound state --------------------------------------------------

QString ContentView::visibilityKey(Platform platform) const {
    return visibilityPrefix + rawValue(platform);
}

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

bool ContentView::instagramVisiblePref() const { return visiblePref(Platform::instagram); }
void ContentView::setInstagramVisiblePref(bool value) { setVisiblePref(Platform::instagram, value); }
bool ContentView::youtubeVisiblePref() const { return visiblePref(Platform::youtube); }
void ContentView::setYoutubeVisiblePref(bool value) { setVisiblePref(Platform::youtube, value); }
bool ContentView::facebookVisiblePref() const { return visiblePref(Platform::facebook); }
void ContentView::setFacebookVisiblePref(bool value) { setVisiblePref(Platform::facebook, value); }
bool ContentView::linkedinVisiblePref() const { return visiblePref(Platform::linkedin); }
void ContentView::setLinkedinVisiblePref(bool value) { setVisiblePref(Platform::linkedin, value); }
bool ContentView::tiktokVisiblePref() const { return visiblePref(Platform::tiktok); }
void ContentView::setTiktokVisiblePref(bool value) { setVisiblePref(Platform::tiktok, value); }

QString ContentView::platformOrderRaw() const {
    return preferences_->stringValue(PlatformOrder::preferenceKey).value_or(PlatformOrder::defaultText);
}

void ContentView::setPlatformOrderRaw(const QString& value) {
    preferences_->setString(PlatformOrder::preferenceKey, value);
}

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

void ContentView::handleVisibilityPreferenceChange(Platform platform) {
    const bool visible = visiblePref(platform);
    vm_->setVisible(platform, visible);
    if (!visible && vm_->isSelected(platform)) {
        vm_->removePlatform(platform);
    }
}

// --- Constants ---------------------------------------------------------------

const Color& ContentView::yellow() {
    return window_palette::yellowColor();
}

const Color& ContentView::mainBg() {
    return window_palette::windowBlueColor();
}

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

const QStringList& ContentView::youtubeCategories() {
    return YouTubeChoices::categories();
}

const QList<YouTubeLanguage>& ContentView::youtubeLanguages() {
    return YouTubeChoices::languages();
}

// --- Derived values ----------------------------------------------------------

PlatformService* ContentView::serviceFor(Platform platform) const {
    switch (platform) {
    case Platform::instagram:
        return instagram_;
    case Platform::youtube:
        return youtube_;
    case Platform::facebook:
        return facebook_;
    case Platform::linkedin:
        return linkedin_;
    case Platform::tiktok:
        return nullptr;
    }
    return nullptr;
}

QList<Platform> ContentView::batchPlatforms() const {
    if (batch_) {
        // Selection changes during a batch neither hold it open nor finish it early.
        return batch_->platforms;
    }
    QList<Platform> platforms;
    for (const Platform platform : vm_->selectedPlatforms()) {
        // A platform without a service is never started, so it can never hold a result.
        if (serviceFor(platform)) {
            platforms.append(platform);
        }
    }
    return platforms;
}

bool ContentView::resultIs(Platform platform, UploadProgress::Kind kind) const {
    const auto found = uploadResults_.constFind(platform);
    return found != uploadResults_.constEnd() && found->kind() == kind;
}

bool ContentView::igUploading() const {
    return vm_->isSelected(Platform::instagram) && instagram_->progress().isUploading();
}
bool ContentView::ytUploading() const {
    return vm_->isSelected(Platform::youtube) && youtube_->progress().isUploading();
}
bool ContentView::fbUploading() const {
    return vm_->isSelected(Platform::facebook) && facebook_->progress().isUploading();
}
bool ContentView::lnUploading() const {
    return vm_->isSelected(Platform::linkedin) && linkedin_->progress().isUploading();
}

bool ContentView::anyUploading() const {
    const QList<Platform> platforms = batchPlatforms();
    return std::any_of(platforms.begin(), platforms.end(),
                       [this](Platform platform) { return progressFor(platform).isUploading(); });
}

bool ContentView::allDone() const {
    const QList<Platform> platforms = batchPlatforms();
    if (platforms.isEmpty() || isUploading_ || anyUploading()) {
        return false;
    }
    return std::all_of(platforms.begin(), platforms.end(),
                       [this](Platform platform) { return uploadResults_.contains(platform); });
}

bool ContentView::allFailed() const {
    if (!allDone()) {
        return false;
    }
    const QList<Platform> platforms = batchPlatforms();
    const auto is = [this](UploadProgress::Kind kind) {
        return [this, kind](Platform platform) { return resultIs(platform, kind); };
    };
    return std::none_of(platforms.begin(), platforms.end(), is(UploadProgress::Kind::done)) &&
           std::any_of(platforms.begin(), platforms.end(), is(UploadProgress::Kind::failed));
}

bool ContentView::partialSuccess() const {
    if (!allDone()) {
        return false;
    }
    const QList<Platform> platforms = batchPlatforms();
    const bool someDone = std::any_of(platforms.begin(), platforms.end(), [this](Platform platform) {
        return resultIs(platform, UploadProgress::Kind::done);
    });
    const bool someNotDone = std::any_of(platforms.begin(), platforms.end(), [this](Platform platform) {
        return resultIs(platform, UploadProgress::Kind::failed) || resultIs(platform, UploadProgress::Kind::cancelled);
    });
    return someDone && someNotDone;
}

bool ContentView::allCancelled() const {
    if (!allDone()) {
        return false;
    }
    const QList<Platform> platforms = batchPlatforms();
    return std::all_of(platforms.begin(), platforms.end(), [this](Platform platform) {
        return resultIs(platform, UploadProgress::Kind::cancelled);
    });
}

bool ContentView::formIsUnchanged() const {
    // Default tags filled in automatically are not a change; a lone space is.
    return !vm_->videoURL() && vm_->title().isEmpty() && vm_->caption().isEmpty() && vm_->description().isEmpty() &&
           !vm_->tagsManuallyEdited() && !vm_->coverURL();
}

QList<Platform> ContentView::platformOrder() const {
    return PlatformOrder::parse(platformOrderRaw());
}

QList<Platform> ContentView::visiblePlatforms() const {
    QList<Platform> visible;
    for (const Platform platform : platformOrder()) {
        if (vm_->isVisible(platform)) {
            visible.append(platform);
        }
    }
    return visible;
}

QString ContentView::titleErrorMessage() const {
    if (vm_->isSelected(Platform::youtube)) {
        return vm_->isSelected(Platform::facebook) ? QStringLiteral("Title is required for YouTube and Facebook")
                                                    : QStringLiteral("Title is required for YouTube");
    }
    return QStringLiteral("Title is required for Facebook");
}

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

bool ContentView::coverPhotoValidFormat() const {
    if (!vm_->coverURL()) {
        return true;
    }
    const QString extension = QFileInfo(vm_->coverURL()->fileName()).suffix().toLower();
    return extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") ||
           extension == QLatin1String("png");
}

QString ContentView::uploadDurationLabel() const {
    return durationLabel(DurationOutcome::done, uploadStartTime_, uploadEndTime_.value_or(now()));
}

QString ContentView::failedDurationLabel() const {
    return durationLabel(DurationOutcome::failed, uploadStartTime_, uploadEndTime_.value_or(now()));
}

QString ContentView::tagsBinding() const {
    return vm_->tags();
}

void ContentView::setTagsBinding(const QString& text) {
    vm_->setTags(text);
    vm_->setTagsManuallyEdited(true);
}

int ContentView::tagsCharCount() const {
    return TagsCounter::count(vm_->tags());
}

// --- Operations --------------------------------------------------------------

void ContentView::savePlatformOrder(const QList<Platform>& order) {
    setPlatformOrderRaw(PlatformOrder::text(order));
}

Color ContentView::platformBadgeColor(const QString& code) {
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("YT"), window_palette::youtube},
        {QStringLiteral("IG"), window_palette::instagram},
        {QStringLiteral("FB"), window_palette::facebook},
        {QStringLiteral("in"), window_palette::linkedin},
    };
    for (const auto& [known, hex] : table) {
        if (known == code) {
            return Color::fromHex(hex);
        }
    }
    return Color::fromHex(window_palette::unknownPlatform);
}

bool ContentView::platformIsConfigured(Platform platform) const {
    const PlatformService* service = serviceFor(platform);
    return service && service->configured();
}

std::optional<bool> ContentView::platformConnection(Platform platform) const {
    const PlatformService* service = serviceFor(platform);
    if (service && !service->configuredKnown()) {
        return std::nullopt;
    }
    return platformIsConfigured(platform);
}

bool ContentView::keyringReachableFor(Platform platform) const {
    const PlatformService* service = serviceFor(platform);
    return !service || service->keyringReachable();
}

UploadProgress ContentView::progressFor(Platform platform) const {
    const PlatformService* service = serviceFor(platform);
    return service ? service->progress() : UploadProgress::idle();
}

std::optional<FormField> ContentView::nextFormField(FormField after) const {
    return vellomar::nextFormField(vm_->selectedPlatforms(), after);
}

QDateTime ContentView::now() const {
    return now_ ? now_() : QDateTime::currentDateTimeUtc();
}

// --- What the window body does on changes ------------------------------------

void ContentView::handleVideoURLChange() {
    if (vm_->videoURL() && vm_->videoURL()->isLocalFile()) {
        setShowVideoError(false);
    }
}

void ContentView::handleOverallProgressChange(int overallPercent) {
    if (anyUploading()) {
        // The bar never moves backwards during a batch.
        setPeakProgress(std::max(peakProgress_, overallPercent));
        setDisplayedProgress(peakProgress_);
    } else {
        setPeakProgress(0);
        setDisplayedProgress(0);
    }
}

void ContentView::resetUploadDisplayState() {
    setDisplayedProgress(0);
}

void ContentView::watchAllCancelled() {
    const bool cancelled = allCancelled();
    if (cancelled == lastAllCancelled_) {
        return;
    }
    lastAllCancelled_ = cancelled;
    Q_EMIT allCancelledChanged();
    handleAllCancelled();
}

void ContentView::contentShown() {
    onScreen_ = true;
    if (!prepared_ || shown_) {
        return;
    }
    shown_ = true;
    deselectUnconfiguredPlatforms();
    autoSaveLoop();
}

void ContentView::prepare() {
    if (prepared_) {
        return;
    }
    prepared_ = true;
    vm_->preselectPlatforms();
    history().open();
    drafts_->open();
    if (onScreen_) {
        contentShown();
    }
}

}  // namespace vellomar
