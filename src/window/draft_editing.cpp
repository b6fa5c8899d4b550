/*
 * Keeps the upload form and the drafts store in step. saveDraft copies the form into a Draft and
 * writes it, loadDraft writes a draft back into the form, and the delete methods remove drafts and
 * unlink the current one. File references that could not be resolved on load are held in
 * keptVideo_ and keptCover_ and saved back, with loadingDraft_ telling a load's own form changes
 * apart from the user's. The autosave is a chain of scheduled steps, a 30 s wait and then a 0.5 s
 * blink, each tagged with a counter so that a superseded step does nothing. Store failures reach
 * the form's error banner through tell.
 */
#include "window/draft_editing.h"

#include "core/observable.h"
#include "platform/file_bookmark.h"
#include "stores/drafts_store.h"
#include "window/batch_run.h"
#include "window/scheduler.h"
#include "window/upload_view_model.h"

namespace vellomar {

namespace {

// Time between the end of one autosave step and the next check.
constexpr std::chrono::milliseconds autoSaveInterval{30000};
// How long the saved mark stays off before the save that follows turns it back on.
constexpr std::chrono::milliseconds savedMarkBlink{500};

// Just the URL's file name, or none when there is no URL, so a draft stores a name it can show
// even when the bookmark no longer resolves.
std::optional<QString> lastPathComponent(const std::optional<QUrl>& url) {
    return url ? std::optional<QString>(url->fileName()) : std::nullopt;
}

// The file a stored bookmark leads to, when it is there right now.
std::optional<QUrl> reachableFile(const std::optional<QByteArray>& bookmark) {
    // No stored bookmark means no file, without asking FileBookmark.
    if (!bookmark) {
        return std::nullopt;
    }
    const std::optional<FileBookmark::Resolved> resolved = FileBookmark::resolve(*bookmark);
    // A stale bookmark counts as unreachable even though resolve returned a path, so the draft
    // keeps its original reference rather than one that may point elsewhere.
    if (!resolved || resolved->stale) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(resolved->path);
}

}  // namespace

DraftEditing::DraftEditing(Environment environment, QObject* parent)
    : QObject(parent),
      form_(environment.form),
      store_(environment.store),
      run_(environment.run),
      scheduler_(environment.scheduler),
      now_(std::move(environment.now)) {
    // A file the user picks or removes replaces the reference kept from a draft.
    connect(&form_, &UploadViewModel::videoURLChanged, this, [this] {
        // Ignored while loadDraft runs, so only a change made outside a draft load drops the kept
        // reference.
        if (!loadingDraft_) {
            keptVideo_.reset();
        }
    });
    connect(&form_, &UploadViewModel::coverURLChanged, this, [this] {
        if (!loadingDraft_) {
            keptCover_.reset();
        }
    });
    connect(this, &DraftEditing::currentDraftIDChanged, this, [this] {
        // Unlinking from a draft turns the saved mark off; linking to one leaves the mark as it
        // is.
        if (!currentDraftID_) {
            setDraftSavedIndicator(false);
        }
    });
}

void DraftEditing::setCurrentDraftID(const std::optional<qint64>& value) {
    assignIfChanged(currentDraftID_, value, [this] { Q_EMIT currentDraftIDChanged(); });
}

void DraftEditing::setDraftSavedIndicator(bool value) {
    assignIfChanged(draftSavedIndicator_, value, [this] { Q_EMIT draftSavedIndicatorChanged(); });
}

// Uses the injected clock when one is set, otherwise the current UTC time.
QDateTime DraftEditing::now() const { return now_ ? now_() : QDateTime::currentDateTimeUtc(); }

void DraftEditing::saveDraft(bool asNew) {
    Draft draft;
    draft.date = now();
    // Platforms are stored as raw values in selection order; loadDraft maps them back.
    for (const Platform platform : form_.selectedPlatforms()) {
        draft.platforms.append(rawValue(platform));
    }
    draft.title = form_.title();
    draft.caption = form_.caption();
    draft.description = form_.description();
    draft.tags = form_.tags();
    draft.videoFileName = lastPathComponent(form_.videoURL());
    draft.videoBookmark = form_.videoBookmark();
    // With no video in the form but a kept reference, the kept name and bookmark replace the empty
    // ones. An autosave after loading a draft whose file was missing therefore writes the old
    // reference again instead of erasing it.
    if (!form_.videoURL() && keptVideo_) {
        draft.videoFileName = keptVideo_->fileName;
        draft.videoBookmark = keptVideo_->bookmark;
    }
    draft.coverFileName = lastPathComponent(form_.coverURL());
    draft.coverBookmark = form_.coverBookmark();
    // The same rule as for the video, applied to the cover.
    if (!form_.coverURL() && keptCover_) {
        draft.coverFileName = keptCover_->fileName;
        draft.coverBookmark = keptCover_->bookmark;
    }
    draft.shareToFeed = form_.shareToFeed();
    draft.category = form_.category();
    // Stored as a raw value; loadDraft falls back to public for one it cannot parse.
    draft.youtubePrivacy = rawValue(form_.privacy());
    draft.youtubeLanguage = form_.youtubeLanguage();
    draft.youtubeTitleLanguage = form_.youtubeTitleLanguage();
    draft.youtubeLicense = form_.youtubeLicense();
    draft.youtubeEmbeddable = form_.youtubeEmbeddable();
    draft.youtubeMadeForKids = form_.youtubeMadeForKids();
    draft.youtubeAgeRestricted = form_.youtubeAgeRestricted();
    draft.youtubePaidPromo = form_.youtubePaidPromo();
    draft.youtubeContainsAI = form_.youtubeContainsAI();
    draft.youtubeLocation = form_.youtubeLocation();
    draft.youtubePlaylistId = form_.youtubePlaylistId();
    draft.facebookPostToFeed = form_.facebookPostToFeed();
    draft.linkedinVisibility = form_.linkedinVisibility();
    draft.linkedinDisableResharing = form_.linkedinDisableResharing();
    // With asNew the id stays unset, so the save is not tied to the draft being edited; the id the
    // store returns then becomes the current draft.
    if (!asNew) {
        draft.id = currentDraftID_;
    }

    // A failed write changes nothing but the banner, which says why; the next autosave tries again.
    QString failure;
    // On failure the current id and the saved mark are left exactly as they were.
    if (const std::optional<qint64> id = store_.save(draft, &failure)) {
        setCurrentDraftID(id);
        setDraftSavedIndicator(true);
    } else {
        tell(QStringLiteral("Could not save the draft: ") + failure + u'.');
    }
}

void DraftEditing::loadDraft(const Draft& draft) {
    // The file assignments below are the draft's, not the user's: they must not drop a kept reference.
    loadingDraft_ = true;
    setCurrentDraftID(draft.id);
    // A draft just loaded counts as saved.
    setDraftSavedIndicator(true);

    QList<Platform> selection;
    for (const QString& key : draft.platforms) {
        // A raw value that names no known platform is skipped, so the rest of the draft still
        // loads.
        if (const std::optional<Platform> platform = platformFromRawValue(key)) {
            selection.append(*platform);
        }
    }
    form_.setSelectedPlatforms(selection);
    form_.setTitle(draft.title);
    form_.setCaption(draft.caption);
    form_.setDescription(draft.description);
    form_.setTags(draft.tags);
    // Marked as edited by hand, the opposite of resetForm, which sets it false alongside the
    // default tags.
    form_.setTagsManuallyEdited(true);

    // A file that cannot be reached now loads as no file, but its stored
    // reference is saved back until the user picks or removes a file, so an
    // autosave cannot erase it from the draft.
    const std::optional<QUrl> video = reachableFile(draft.videoBookmark);
    form_.setVideoURL(video);
    // Any reference kept from an earlier draft is dropped first, so one draft's missing file never
    // carries into another.
    keptVideo_.reset();
    // Kept only when the draft had something to keep. Example: a stale bookmark leaves the form
    // with no video while keptVideo_ holds the draft's name and bookmark; a draft with neither
    // keeps nothing.
    if (!video && (draft.videoBookmark || draft.videoFileName)) {
        keptVideo_ = KeptFile{draft.videoFileName, draft.videoBookmark};
    }
    const std::optional<QUrl> cover = reachableFile(draft.coverBookmark);
    form_.setCoverURL(cover);
    keptCover_.reset();
    if (!cover && (draft.coverBookmark || draft.coverFileName)) {
        keptCover_ = KeptFile{draft.coverFileName, draft.coverBookmark};
    }

    form_.setShareToFeed(draft.shareToFeed);
    form_.setFacebookPostToFeed(draft.facebookPostToFeed);
    form_.setLinkedinVisibility(draft.linkedinVisibility);
    form_.setLinkedinDisableResharing(draft.linkedinDisableResharing);
    form_.setCategory(draft.category);
    // An unparsable privacy value loads as public.
    form_.setPrivacy(privacyLevelFromRawValue(draft.youtubePrivacy).value_or(PrivacyLevel::isPublic));
    form_.setYoutubeLanguage(draft.youtubeLanguage);
    form_.setYoutubeTitleLanguage(draft.youtubeTitleLanguage);
    form_.setYoutubeLicense(draft.youtubeLicense);
    form_.setYoutubeEmbeddable(draft.youtubeEmbeddable);
    form_.setYoutubeMadeForKids(draft.youtubeMadeForKids);
    form_.setYoutubeAgeRestricted(draft.youtubeAgeRestricted);
    form_.setYoutubePaidPromo(draft.youtubePaidPromo);
    form_.setYoutubeContainsAI(draft.youtubeContainsAI);
    form_.setYoutubeLocation(draft.youtubeLocation);
    form_.setYoutubePlaylistId(draft.youtubePlaylistId);
    loadingDraft_ = false;
    // Emitted after the flag is cleared, so the form is in its final state for any handler.
    Q_EMIT draftLoaded();
}

void DraftEditing::deleteDraft(const Draft& draft) {
    // A draft without an id was never stored, so there is nothing to remove.
    if (!draft.id) {
        return;
    }
    const std::optional<QString> failure = store_.remove(*draft.id);
    tellDraftDeletion(failure);
    // The link to the current draft is cleared only when the removal worked and the deleted draft
    // is the one being edited.
    if (!failure && currentDraftID_ == draft.id) {
        setCurrentDraftID(std::nullopt);
    }
}

void DraftEditing::deleteAllDrafts() {
    const QList<Draft> drafts = store_.drafts();
    std::optional<QString> failure;
    // Every draft is tried even after one fails, and only the last failure reason reaches the
    // banner.
    for (const Draft& draft : drafts) {
        if (draft.id) {
            if (std::optional<QString> failed = store_.remove(*draft.id)) {
                failure = std::move(failed);
            }
        }
    }
    tellDraftDeletion(failure);
    // Unlinks unconditionally, even when some removals failed.
    setCurrentDraftID(std::nullopt);
}

void DraftEditing::deleteSentDraft(const std::optional<qint64>& sentDraft) {
    if (!sentDraft) {
        return;
    }
    // Unlike deleteDraft, the current link below is cleared even when the removal failed.
    tellDraftDeletion(store_.remove(*sentDraft));
    if (currentDraftID_ == sentDraft) {
        setCurrentDraftID(std::nullopt);
    }
}

void DraftEditing::tell(const QString& sentence) { form_.setAppLevelError(sentence); }

void DraftEditing::tellDraftDeletion(const std::optional<QString>& failure) {
    // Success shows nothing and leaves any earlier banner as it is.
    if (failure) {
        tell(QStringLiteral("Could not delete the draft: ") + *failure + u'.');
    }
}

// The autosave loop: wait 30 s; when a draft is being edited and no upload is
// being started, blink the saved mark off for 0.5 s and save. Stopping during a
// wait ends it early: the step it waited for runs at once, then the loop ends.

void DraftEditing::autoSaveLoop() {
    // A second call while the chain runs does nothing, so only one chain ever exists.
    if (autoSavePhase_ != AutoSavePhase::stopped) {
        return;
    }
    waitForAutoSave(AutoSavePhase::longWait, autoSaveInterval);
}

// Bumps the counter so the scheduled step turns into a no-op, then runs that step at once with
// stopping set, which schedules nothing further. Example: a stop during the blink saves
// immediately if a draft is still being edited.
void DraftEditing::stopAutoSaveLoop() {
    const AutoSavePhase phase = autoSavePhase_;
    if (phase == AutoSavePhase::stopped) {
        return;
    }
    ++autoSaveWait_;
    if (phase == AutoSavePhase::longWait) {
        afterAutoSaveWait(true);
    } else {
        afterAutoSaveBlink(true);
    }
    // Set to stopped only after the step has run; the stopping paths never call waitForAutoSave,
    // so nothing sets the phase again.
    autoSavePhase_ = AutoSavePhase::stopped;
}

void DraftEditing::waitForAutoSave(AutoSavePhase phase, std::chrono::milliseconds delay) {
    autoSavePhase_ = phase;
    // Each wait gets a fresh number, and the callback runs only if no later wait or stop has
    // changed it since.
    const quint64 wait = ++autoSaveWait_;
    scheduler_.schedule(delay, this, [this, phase, wait] {
        if (wait != autoSaveWait_) {
            return;
        }
        if (phase == AutoSavePhase::longWait) {
            afterAutoSaveWait(false);
        } else {
            afterAutoSaveBlink(false);
        }
    });
}

// Both read again at each step: they may have changed during a wait.
bool DraftEditing::autoSaveApplies() const { return currentDraftID_ && !run_.isUploading(); }

// When a save applies, the saved mark goes off and a blink is scheduled (or, when stopping, the
// save runs at once); otherwise another full interval follows. Example: at 30 s the mark goes off,
// at 30.5 s the draft saves, and the next check comes 30 s after that.
void DraftEditing::afterAutoSaveWait(bool stopping) {
    if (autoSaveApplies()) {
        setDraftSavedIndicator(false);
        if (stopping) {
            afterAutoSaveBlink(true);
        } else {
            waitForAutoSave(AutoSavePhase::blink, savedMarkBlink);
        }
        return;
    }
    if (!stopping) {
        waitForAutoSave(AutoSavePhase::longWait, autoSaveInterval);
    }
}

void DraftEditing::afterAutoSaveBlink(bool stopping) {
    if (autoSaveApplies()) {
        // Checked again after the blink, so an upload starting during it skips the save; a failed
        // save does not end the loop.
        saveDraft(false);
    }
    if (!stopping) {
        waitForAutoSave(AutoSavePhase::longWait, autoSaveInterval);
    }
}

}  // namespace vellomar
