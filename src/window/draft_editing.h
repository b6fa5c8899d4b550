#pragma once

#include "stores/draft.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace vellomar {

class BatchRun;
class DraftsStore;
class Scheduler;
class UploadViewModel;

// The draft the main window edits: saving the form as a draft, loading one
// into the form, deleting drafts, and the autosave that re-saves the draft
// being edited. A store failure goes to the form's error banner, reason and
// all. Main thread only.
class DraftEditing : public QObject {
    Q_OBJECT

public:
    struct Environment {
        UploadViewModel& form;
        DraftsStore& store;
        // The autosave skips its save while an upload's starts are dispatched.
        const BatchRun& run;
        Scheduler& scheduler;
        std::function<QDateTime()> now;
    };

    explicit DraftEditing(Environment environment, QObject* parent = nullptr);

    const std::optional<qint64>& currentDraftID() const { return currentDraftID_; }
    void setCurrentDraftID(const std::optional<qint64>& value);
    bool draftSavedIndicator() const { return draftSavedIndicator_; }
    void setDraftSavedIndicator(bool value);

    void saveDraft(bool asNew);
    // Fills the form from the draft; draftLoaded follows.
    void loadDraft(const Draft& draft);
    // What the saved-drafts panel does to delete one draft.
    void deleteDraft(const Draft& draft);
    void deleteAllDrafts();
    // A batch finished well: the draft it sent is done with.
    void deleteSentDraft(const std::optional<qint64>& sentDraft);

    // Re-saves the draft being edited every 30 seconds until stopped. Stopping
    // during a wait runs the pending step at once, a save included.
    void autoSaveLoop();
    void stopAutoSaveLoop();
    // Tests see with it that a stop ends the loop.
    bool isAutoSaveLoopRunning() const { return autoSavePhase_ != AutoSavePhase::stopped; }

Q_SIGNALS:
    void currentDraftIDChanged();
    void draftSavedIndicatorChanged();
    // A draft was loaded into the form: the window closes its side panel.
    void draftLoaded();

private:
    enum class AutoSavePhase { stopped, longWait, blink };

    void afterAutoSaveWait(bool stopping);
    void afterAutoSaveBlink(bool stopping);
    void waitForAutoSave(AutoSavePhase phase, std::chrono::milliseconds delay);
    bool autoSaveApplies() const;
    void tell(const QString& sentence);
    void tellDraftDeletion(const std::optional<QString>& failure);
    QDateTime now() const;

    UploadViewModel& form_;
    DraftsStore& store_;
    const BatchRun& run_;
    Scheduler& scheduler_;
    std::function<QDateTime()> now_;

    std::optional<qint64> currentDraftID_;
    bool draftSavedIndicator_ = false;

    // A draft's file reference that could not be resolved when it was loaded:
    // saved back unchanged until the user picks or removes a file.
    struct KeptFile {
        std::optional<QString> fileName;
        std::optional<QByteArray> bookmark;
    };
    std::optional<KeptFile> keptVideo_;
    std::optional<KeptFile> keptCover_;
    bool loadingDraft_ = false;

    AutoSavePhase autoSavePhase_ = AutoSavePhase::stopped;
    // Bumped by every wait and by a stop, so a superseded wait does nothing when it fires.
    quint64 autoSaveWait_ = 0;
};

}  // namespace vellomar
