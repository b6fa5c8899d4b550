#pragma once

#include "core/color.h"
#include "core/models/platform.h"
#include "core/models/upload_progress.h"
#include "core/services/platform_services.h"
#include "stores/draft.h"
#include "window/batch_run.h"
#include "window/draft_editing.h"
#include "window/form_field.h"
#include "window/scheduler.h"
#include "window/window_panels.h"
#include "window/youtube_choices.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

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

// The main window's state and actions, without its layout. It owns the form
// model and three parts — the upload batch (run), the draft being edited
// (drafts) and what is open or dragged (panels) — and keeps the form's checks,
// the platforms' visibility and order, and the actions that span the parts.
// The widgets that draw the window bind to it and forward the user's actions.
//
// It follows by itself what the window body would otherwise watch: each
// service's progress and `allCancelled` (in the batch), the chosen video, the
// Facebook, Instagram and LinkedIn connections once the content is shown, the
// visibility preferences, and the end of editing a draft. Main thread only.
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

    // --- The parts ----------------------------------------------------------

    const PlatformServices& services() const { return services_; }
    // The form.
    UploadViewModel& vm() const { return *vm_; }
    // The upload batch: its dispatch, results, finalisation and the overall bar.
    BatchRun& run() const { return *run_; }
    // The draft being edited, saved, loaded and autosaved.
    DraftEditing& drafts() const { return *drafts_; }
    // The side menu and panel, the popover, the Advanced boxes, the row drag.
    WindowPanels& panels() const { return *panels_; }

    // --- The form's checks -------------------------------------------------

    bool showTitleError() const { return showTitleError_; }
    void setShowTitleError(bool value);
    bool showCaptionError() const { return showCaptionError_; }
    void setShowCaptionError(bool value);
    bool showVideoError() const { return showVideoError_; }
    void setShowVideoError(bool value);
    const std::optional<FormField>& focusedField() const { return focusedField_; }
    void setFocusedField(const std::optional<FormField>& value);
    std::optional<FormField> nextFormField(FormField after) const;
    QString titleErrorMessage() const;
    QString captionErrorMessage() const;
    std::optional<double> coverPhotoSizeMB() const;
    bool coverPhotoValidFormat() const;
    bool formIsUnchanged() const;
    // The tags field's edits: they mark the tags as edited by hand.
    void setTagsBinding(const QString& text);

    // --- Platforms ------------------------------------------------------------

    // Bound to the preferences: read on every call, written through.
    // Whether the user shows a platform (stored; TikTok hidden unless chosen). A change
    // comes back as platformPreferencesChanged.
    bool visiblePref(Platform platform) const;
    void setVisiblePref(Platform platform, bool value);
    QList<Platform> platformOrder() const;
    QList<Platform> visiblePlatforms() const;
    void savePlatformOrder(const QList<Platform>& order);
    bool platformIsConfigured(Platform platform) const;
    // Whether the platform is connected; none until its first refresh has found out.
    std::optional<bool> platformConnection(Platform platform) const;
    // False when the platform's latest refresh could not read the keyring (locked or not running).
    bool keyringReachableFor(Platform platform) const;

    static Color platformBadgeColor(const QString& code);
    static const Color& mainBg();
    static const Color& inputBg();
    static const Color& borderCol();
    static const QStringList& youtubeCategories();
    static const QList<YouTubeLanguage>& youtubeLanguages();

    // --- Operations ---------------------------------------------------------

    // Validates the form and starts every selected platform, one after another.
    void startUpload();
    // Refreshes the Facebook, Instagram and LinkedIn connections in turn and
    // drops from the selection each that is not connected, and TikTok.
    QFuture<void> deselectUnconfiguredPlatforms();
    // What History's Clear All and Analytics' Reset do: empties the upload
    // history; a refusal is said in the error banner, and the rows left stay listed.
    void clearHistory();
    // The window was first shown: selection upkeep and the autosave start, as
    // soon as the content is prepared.
    void contentShown();
    // What building the content reads beyond the preferences: the form's
    // preselection from the keychain, then the upload history and the drafts
    // databases opened, in that order. Done when built unless prepareLater; once only.
    void prepare();

Q_SIGNALS:
    void showTitleErrorChanged();
    void showCaptionErrorChanged();
    void showVideoErrorChanged();
    void focusedFieldChanged();
    // A visibility preference or the stored order changed.
    void platformPreferencesChanged();

private:
    PlatformService* serviceFor(Platform platform) const;
    QString visibilityKey(Platform platform) const;
    void handlePreferenceChange(const QString& key);
    void handleVisibilityPreferenceChange(Platform platform);
    void handleVideoURLChange();
    QDateTime now() const;
    // A store failure goes to the error banner, reason and all.
    void tell(const QString& sentence);

    const PlatformServices services_;
    Preferences* preferences_;
    DraftsStore* draftsStore_;
    UploadAnalyticsStore* history_;
    Scheduler* scheduler_;
    std::function<QDateTime()> now_;
    UploadViewModel* vm_;
    BatchRun* run_;
    DraftEditing* drafts_;
    WindowPanels* panels_;

    bool showTitleError_ = false;
    bool showCaptionError_ = false;
    bool showVideoError_ = false;
    std::optional<FormField> focusedField_;

    bool prepared_ = false;
    bool onScreen_ = false;
    // The start tasks run: the content is prepared and on screen.
    bool shown_ = false;
};

}  // namespace vellomar
