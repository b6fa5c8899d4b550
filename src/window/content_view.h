#pragma once

#include "core/color.h"
#include "core/models/platform.h"
#include "core/models/upload_progress.h"
#include "core/services/platform_services.h"
#include "stores/draft.h"
#include "window/form_field.h"
#include "window/scheduler.h"
#include "window/upload_batch.h"
#include "window/youtube_choices.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace vellomar {

class DeploymentSettings;
class DraftsStore;
class FilePicker;
class KeychainManager;
class NotificationManager;
class PlatformService;
class Preferences;
class UploadAnalyticsStore;
class UploadViewModel;

// The main window's state and actions, without its layout: the form model,
// the running upload batch, the side-panel and drag state, drafts. The widgets
// that draw the window bind to it and forward the user's actions.
//
// It follows by itself what the window body would otherwise watch: each
// service's progress (handlePlatformProgressChange), `allCancelled`
// (handleAllCancelled), the chosen video, the Facebook, Instagram and LinkedIn
// connections once the content is shown, the visibility preferences, and the
// end of editing a draft. Widgets must not call those handlers again.
// Main thread only.
class ContentView : public QObject {
    Q_OBJECT

public:
    // What the composition root hands the window.
    // The services, preferences, keychain, both stores and the notifier are required.
    struct Environment {
        PlatformServices services;
        Preferences* preferences = nullptr;
        const KeychainManager* keychain = nullptr;
        DraftsStore* drafts = nullptr;
        UploadAnalyticsStore* history = nullptr;
        const NotificationManager* notifier = nullptr;
        FilePicker* filePicker = nullptr;
        Scheduler* scheduler = nullptr;
        // The wall clock of batch start times, saved drafts and history events; none means the system clock.
        std::function<QDateTime()> now;
        // The hosts the history's post links are written for; none means the real ones.
        const DeploymentSettings* deployment = nullptr;
        // The form's preselection from the keychain and the opening of the two
        // databases wait for prepare(), which the application calls after its
        // window's first frame; the start tasks wait for it too.
        bool prepareLater = false;
    };

    explicit ContentView(const Environment& environment, QObject* parent = nullptr);
    ~ContentView() override;

    // --- Stored state -------------------------------------------------------

    const PlatformServices& services() const { return services_; }
    UploadViewModel& vm() const { return *vm_; }

    bool isUploading() const { return isUploading_; }
    void setIsUploading(bool value);
    bool showDefaultTagsPopover() const { return showDefaultTagsPopover_; }
    void setShowDefaultTagsPopover(bool value);
    bool showFacebookAdvanced() const { return showFacebookAdvanced_; }
    void setShowFacebookAdvanced(bool value);
    bool showInstagramAdvanced() const { return showInstagramAdvanced_; }
    void setShowInstagramAdvanced(bool value);
    bool showLinkedInAdvanced() const { return showLinkedInAdvanced_; }
    void setShowLinkedInAdvanced(bool value);
    bool showYouTubeAdvanced() const { return showYouTubeAdvanced_; }
    void setShowYouTubeAdvanced(bool value);
    bool showTitleError() const { return showTitleError_; }
    void setShowTitleError(bool value);
    bool showCaptionError() const { return showCaptionError_; }
    void setShowCaptionError(bool value);
    bool showVideoError() const { return showVideoError_; }
    void setShowVideoError(bool value);
    bool wasCancelled() const { return wasCancelled_; }
    void setWasCancelled(bool value);
    bool showSidebarMenu() const { return showSidebarMenu_; }
    void setShowSidebarMenu(bool value);
    // "saved", "stats", "history", "whatsnew", or empty for none.
    const QString& activePanelTag() const { return activePanelTag_; }
    void setActivePanelTag(const QString& value);
    const std::optional<qint64>& currentDraftID() const { return currentDraftID_; }
    void setCurrentDraftID(const std::optional<qint64>& value);
    bool draftSavedIndicator() const { return draftSavedIndicator_; }
    void setDraftSavedIndicator(bool value);
    bool overallBarHovered() const { return overallBarHovered_; }
    void setOverallBarHovered(bool value);
    const std::optional<QList<Platform>>& platformDragOrder() const { return platformDragOrder_; }
    void setPlatformDragOrder(const std::optional<QList<Platform>>& value);
    const std::optional<Platform>& draggedPlatform() const { return draggedPlatform_; }
    void setDraggedPlatform(const std::optional<Platform>& value);
    double dragOffsetY() const { return dragOffsetY_; }
    void setDragOffsetY(double value);
    double dragLiveOffsetY() const { return dragLiveOffsetY_; }
    void setDragLiveOffsetY(double value);
    bool didDrag() const { return didDrag_; }
    void setDidDrag(bool value);
    // Both percentages; the widget animates the bar towards `displayedProgress`.
    int displayedProgress() const { return displayedProgress_; }
    void setDisplayedProgress(int value);
    int peakProgress() const { return peakProgress_; }
    void setPeakProgress(int value);
    const std::optional<QDateTime>& uploadStartTime() const { return uploadStartTime_; }
    void setUploadStartTime(const std::optional<QDateTime>& value);
    // When the running batch got its last result; the duration labels stop there.
    const std::optional<QDateTime>& uploadEndTime() const { return uploadEndTime_; }
    // What the open batch started with; none before the first start and once its results are cleared.
    const std::optional<UploadBatch>& batch() const { return batch_; }
    // The final state of each platform of the running batch.
    const QMap<Platform, UploadProgress>& uploadResults() const { return uploadResults_; }
    void setUploadResults(const QMap<Platform, UploadProgress>& value);
    bool didFinalizeUploadBatch() const { return didFinalizeUploadBatch_; }
    void setDidFinalizeUploadBatch(bool value);
    const std::optional<FormField>& focusedField() const { return focusedField_; }
    void setFocusedField(const std::optional<FormField>& value);

    // Bound to the preferences: read on every call, written through.
    // Whether the user shows a platform (stored; TikTok hidden unless chosen). A change
    // comes back as platformPreferencesChanged.
    bool visiblePref(Platform platform) const;
    void setVisiblePref(Platform platform, bool value);
    bool instagramVisiblePref() const;
    void setInstagramVisiblePref(bool value);
    bool youtubeVisiblePref() const;
    void setYoutubeVisiblePref(bool value);
    bool facebookVisiblePref() const;
    void setFacebookVisiblePref(bool value);
    bool linkedinVisiblePref() const;
    void setLinkedinVisiblePref(bool value);
    bool tiktokVisiblePref() const;
    void setTiktokVisiblePref(bool value);
    QString platformOrderRaw() const;
    void setPlatformOrderRaw(const QString& value);

    static const Color& yellow();
    static const Color& mainBg();
    static const Color& inputBg();
    static const Color& borderCol();
    static const QStringList& youtubeCategories();
    static const QList<YouTubeLanguage>& youtubeLanguages();

    // --- Derived values -----------------------------------------------------

    bool igUploading() const;
    bool ytUploading() const;
    bool fbUploading() const;
    bool lnUploading() const;
    bool anyUploading() const;
    // The batch is finished: nothing is being started or uploading and every
    // selected platform that has a service holds a result.
    bool allDone() const;
    bool allFailed() const;
    bool partialSuccess() const;
    bool allCancelled() const;
    bool formIsUnchanged() const;
    QList<Platform> platformOrder() const;
    QList<Platform> visiblePlatforms() const;
    QString titleErrorMessage() const;
    QString captionErrorMessage() const;
    std::optional<double> coverPhotoSizeMB() const;
    bool coverPhotoValidFormat() const;
    QString uploadDurationLabel() const;
    QString failedDurationLabel() const;
    // The tags field: reads the form's tags; writing marks them as edited by hand.
    QString tagsBinding() const;
    void setTagsBinding(const QString& text);
    int tagsCharCount() const;

    // --- Operations ---------------------------------------------------------

    void savePlatformOrder(const QList<Platform>& order);
    static Color platformBadgeColor(const QString& code);
    bool platformIsConfigured(Platform platform) const;
    // Whether the platform is connected; none until its first refresh has found out.
    std::optional<bool> platformConnection(Platform platform) const;
    // False when the platform's latest refresh could not read the keyring (locked or not running).
    bool keyringReachableFor(Platform platform) const;
    UploadProgress progressFor(Platform platform) const;

    // Validates the form and starts every selected platform, one after another.
    void startUpload();

    void handlePlatformProgressChange(Platform platform, const UploadProgress& progress);
    void captureResultIfTerminal(Platform platform, const UploadProgress& progress);
    void finalizeUploadBatch();
    void handleAllCancelled();
    void scheduleUploadChromeRevert(bool clearBatchState);
    void cancelPlatform(Platform platform);
    void resetProgress(Platform platform);
    void syncUploadBatchChrome();
    void resetAllPlatformProgress();
    void clearUploadBatchState();

    // Refreshes the Facebook, Instagram and LinkedIn connections in turn and
    // drops from the selection each that is not connected, and TikTok.
    QFuture<void> deselectUnconfiguredPlatforms();
    std::optional<FormField> nextFormField(FormField after) const;

    void saveDraft(bool asNew);
    void loadDraft(const Draft& draft);
    // What the saved-drafts panel does to delete one draft.
    void deleteDraft(const Draft& draft);
    void deleteAllDrafts();
    // What History's Clear All and Analytics' Reset do: empties the upload
    // history; a refusal is said in the error banner, and the rows left stay listed.
    void clearHistory();
    // Re-saves the draft being edited every 30 seconds until stopped. Stopping
    // during a wait runs the pending step at once, a save included.
    void autoSaveLoop();
    void stopAutoSaveLoop();
    bool isAutoSaveLoopRunning() const { return autoSavePhase_ != AutoSavePhase::stopped; }

    // What the window body does when it changes.
    void handleVideoURLChange();
    void handleOverallProgressChange(int overallPercent);
    void resetUploadDisplayState();
    // The window was first shown: selection upkeep and the autosave start, as
    // soon as the content is prepared.
    void contentShown();
    // What building the content reads beyond the preferences: the form's
    // preselection from the keychain, then the upload history and the drafts
    // databases opened, in that order. Done when built unless prepareLater; once only.
    void prepare();

Q_SIGNALS:
    void isUploadingChanged();
    void showDefaultTagsPopoverChanged();
    void showFacebookAdvancedChanged();
    void showInstagramAdvancedChanged();
    void showLinkedInAdvancedChanged();
    void showYouTubeAdvancedChanged();
    void showTitleErrorChanged();
    void showCaptionErrorChanged();
    void showVideoErrorChanged();
    void wasCancelledChanged();
    void showSidebarMenuChanged();
    void activePanelTagChanged();
    void currentDraftIDChanged();
    void draftSavedIndicatorChanged();
    void overallBarHoveredChanged();
    void platformDragOrderChanged();
    void draggedPlatformChanged();
    void dragOffsetYChanged();
    void dragLiveOffsetYChanged();
    void didDragChanged();
    void displayedProgressChanged();
    void peakProgressChanged();
    void uploadStartTimeChanged();
    void uploadResultsChanged();
    void didFinalizeUploadBatchChanged();
    void focusedFieldChanged();
    // A visibility preference or the stored order changed.
    void platformPreferencesChanged();
    void allCancelledChanged();

private:
    enum class AutoSavePhase { stopped, longWait, blink };

    PlatformService* serviceFor(Platform platform) const;
    QList<Platform> batchPlatforms() const;
    bool resultIs(Platform platform, UploadProgress::Kind kind) const;
    void watchAllCancelled();
    QString visibilityKey(Platform platform) const;
    void handlePreferenceChange(const QString& key);
    void handleVisibilityPreferenceChange(Platform platform);
    QDateTime now() const;
    void openBatch(const QList<Platform>& started);
    void closeBatch();
    void afterAutoSaveWait(bool cancelled);
    void afterAutoSaveBlink(bool cancelled);
    void waitForAutoSave(AutoSavePhase phase, std::chrono::milliseconds delay);
    // A store failure goes to the error banner, reason and all.
    void tell(const QString& sentence);
    void tellDraftDeletion(const std::optional<QString>& failure);
    void tellHistoryWrite(const std::optional<QString>& failure);
    UploadAnalyticsStore& history() const;

    const PlatformServices services_;
    Preferences* preferences_;
    DraftsStore* drafts_;
    const NotificationManager* notifier_;
    Scheduler* scheduler_;
    std::function<QDateTime()> now_;
    UploadViewModel* vm_;

    bool isUploading_ = false;
    bool showDefaultTagsPopover_ = false;
    bool showFacebookAdvanced_ = false;
    bool showInstagramAdvanced_ = false;
    bool showLinkedInAdvanced_ = false;
    bool showYouTubeAdvanced_ = false;
    bool showTitleError_ = false;
    bool showCaptionError_ = false;
    bool showVideoError_ = false;
    bool wasCancelled_ = false;
    bool showSidebarMenu_ = false;
    QString activePanelTag_;
    std::optional<qint64> currentDraftID_;
    bool draftSavedIndicator_ = false;
    bool overallBarHovered_ = false;
    std::optional<QList<Platform>> platformDragOrder_;
    std::optional<Platform> draggedPlatform_;
    double dragOffsetY_ = 0;
    double dragLiveOffsetY_ = 0;
    bool didDrag_ = false;
    int displayedProgress_ = 0;
    int peakProgress_ = 0;
    std::optional<QDateTime> uploadStartTime_;
    std::optional<QDateTime> uploadEndTime_;
    std::optional<UploadBatch> batch_;
    QMap<Platform, UploadProgress> uploadResults_;
    bool didFinalizeUploadBatch_ = false;
    std::optional<FormField> focusedField_;

    // Counts opened batches, so a delayed revert can tell its batch was replaced.
    quint64 batchNumber_ = 0;
    bool lastAllCancelled_ = false;
    UploadAnalyticsStore* history_;
    bool prepared_ = false;
    bool onScreen_ = false;
    // The start tasks run: the content is prepared and on screen.
    bool shown_ = false;

    // A draft's file reference that could not be resolved when it was loaded:
    // saved back unchanged until the user picks or removes a file.
    struct KeptFile {
        std::optional<QString> fileName;
        std::optional<QByteArray> bookmark;
    };
    std::optional<KeptFile> keptVideo_;
    std::optional<KeptFile> keptCover_;
    bool loadingDraft_ = false;
    bool historyFailureTold_ = false;

    AutoSavePhase autoSavePhase_ = AutoSavePhase::stopped;
    // Bumped by every wait and by a stop, so a superseded wait does nothing when it fires.
    quint64 autoSaveWait_ = 0;
};

}  // namespace vellomar
