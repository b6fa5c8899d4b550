// Draft save, load and autosave of the main window.

#include "platform/file_bookmark.h"
#include "stores/drafts_store.h"
#include "window/content_view.h"
#include "window/upload_view_model.h"

namespace vellomar {

namespace {

constexpr std::chrono::milliseconds autoSaveInterval{30000};
constexpr std::chrono::milliseconds savedMarkBlink{500};

std::optional<QString> lastPathComponent(const std::optional<QUrl>& url) {
    return url ? std::optional<QString>(url->fileName()) : std::nullopt;
}

// The file a stored bookmark leads to, when it is there right now.
std::optional<QUrl> reachableFile(const std::optional<QByteArray>& bookmark) {
    if (!bookmark) {
        return std::nullopt;
    }
    const std::optional<FileBookmark::Resolved> resolved = FileBookmark::resolve(*bookmark);
    if (!resolved || resolved->stale) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(resolved->path);
}

}  // namespace

void ContentView::saveDraft(bool asNew) {
    Draft draft;
    draft.date = now();
    for (const Platform platform : vm_->selectedPlatforms()) {
        draft.platforms.append(rawValue(platform));
    }
    draft.title = vm_->title();
    draft.caption = vm_->caption();
    draft.description = vm_->description();
    draft.tags = vm_->tags();
    draft.videoFileName = lastPathComponent(vm_->videoURL());
    draft.videoBookmark = vm_->videoBookmark();
    if (!vm_->videoURL() && keptVideo_) {
        draft.videoFileName = keptVideo_->fileName;
        draft.videoBookmark = keptVideo_->bookmark;
    }
    draft.coverFileName = lastPathComponent(vm_->coverURL());
    draft.coverBookmark = vm_->coverBookmark();
    if (!vm_->coverURL() && keptCover_) {
        draft.coverFileName = keptCover_->fileName;
        draft.coverBookmark = keptCover_->bookmark;
    }
    draft.shareToFeed = vm_->shareToFeed();
    draft.category = vm_->category();
    draft.youtubePrivacy = rawValue(vm_->privacy());
    draft.youtubeLanguage = vm_->youtubeLanguage();
    draft.youtubeTitleLanguage = vm_->youtubeTitleLanguage();
    draft.youtubeLicense = vm_->youtubeLicense();
    draft.youtubeEmbeddable = vm_->youtubeEmbeddable();
    draft.youtubeMadeForKids = vm_->youtubeMadeForKids();
    draft.youtubeAgeRestricted = vm_->youtubeAgeRestricted();
    draft.youtubePaidPromo = vm_->youtubePaidPromo();
    draft.youtubeContainsAI = vm_->youtubeContainsAI();
    draft.youtubeLocation = vm_->youtubeLocation();
    draft.youtubePlaylistId = vm_->youtubePlaylistId();
    draft.facebookPostToFeed = vm_->facebookPostToFeed();
    draft.linkedinVisibility = vm_->linkedinVisibility();
    draft.linkedinDisableResharing = vm_->linkedinDisableResharing();
    if (!asNew) {
        draft.id = currentDraftID_;
    }

    // A failed write changes nothing but the banner, which says why; the next autosave tries again.
    QString failure;
    if (const std::optional<qint64> id = drafts_->save(draft, &failure)) {
        setCurrentDraftID(id);
        setDraftSavedIndicator(true);
    } else {
        tell(QStringLiteral("Could not save the draft: ") + failure + u'.');
    }
}

void ContentView::loadDraft(const Draft& draft) {
    // The file assignments below are the draft's, not the user's: they must not drop a kept reference.
    loadingDraft_ = true;
    setCurrentDraftID(draft.id);
    setDraftSavedIndicator(true);

    QList<Platform> selection;
    for (const QString& key : draft.platforms) {
        if (const std::optional<Platform> platform = platformFromRawValue(key)) {
            selection.append(*platform);
        }
    }
    vm_->setSelectedPlatforms(selection);
    vm_->setTitle(draft.title);
    vm_->setCaption(draft.caption);
    vm_->setDescription(draft.description);
    vm_->setTags(draft.tags);
    vm_->setTagsManuallyEdited(true);

    // A file that cannot be reached now loads as no file, but its stored
    // reference is saved back until the user picks or removes a file, so an
    // autosave cannot erase it from the draft.
    const std::optional<QUrl> video = reachableFile(draft.videoBookmark);
    vm_->setVideoURL(video);
    keptVideo_.reset();
    if (!video && (draft.videoBookmark || draft.videoFileName)) {
        keptVideo_ = KeptFile{draft.videoFileName, draft.videoBookmark};
    }
    const std::optional<QUrl> cover = reachableFile(draft.coverBookmark);
    vm_->setCoverURL(cover);
    keptCover_.reset();
    if (!cover && (draft.coverBookmark || draft.coverFileName)) {
        keptCover_ = KeptFile{draft.coverFileName, draft.coverBookmark};
    }

    vm_->setShareToFeed(draft.shareToFeed);
    vm_->setFacebookPostToFeed(draft.facebookPostToFeed);
    vm_->setLinkedinVisibility(draft.linkedinVisibility);
    vm_->setLinkedinDisableResharing(draft.linkedinDisableResharing);
    vm_->setCategory(draft.category);
    vm_->setPrivacy(privacyLevelFromRawValue(draft.youtubePrivacy).value_or(PrivacyLevel::isPublic));
    vm_->setYoutubeLanguage(draft.youtubeLanguage);
    vm_->setYoutubeTitleLanguage(draft.youtubeTitleLanguage);
    vm_->setYoutubeLicense(draft.youtubeLicense);
    vm_->setYoutubeEmbeddable(draft.youtubeEmbeddable);
    vm_->setYoutubeMadeForKids(draft.youtubeMadeForKids);
    vm_->setYoutubeAgeRestricted(draft.youtubeAgeRestricted);
    vm_->setYoutubePaidPromo(draft.youtubePaidPromo);
    vm_->setYoutubeContainsAI(draft.youtubeContainsAI);
    vm_->setYoutubeLocation(draft.youtubeLocation);
    vm_->setYoutubePlaylistId(draft.youtubePlaylistId);
    loadingDraft_ = false;

    setShowSidebarMenu(false);
    setActivePanelTag(QString());
}

void ContentView::deleteDraft(const Draft& draft) {
    if (!draft.id) {
        return;
    }
    const std::optional<QString> failure = drafts_->remove(*draft.id);
    tellDraftDeletion(failure);
    if (!failure && currentDraftID_ == draft.id) {
        setCurrentDraftID(std::nullopt);
    }
}

void ContentView::deleteAllDrafts() {
    const QList<Draft> drafts = drafts_->drafts();
    std::optional<QString> failure;
    for (const Draft& draft : drafts) {
        if (draft.id) {
            if (std::optional<QString> failed = drafts_->remove(*draft.id)) {
                failure = std::move(failed);
            }
        }
    }
    tellDraftDeletion(failure);
    setCurrentDraftID(std::nullopt);
}

void ContentView::tell(const QString& sentence) {
    vm_->setAppLevelError(sentence);
}

void ContentView::tellDraftDeletion(const std::optional<QString>& failure) {
    if (failure) {
        tell(QStringLiteral("Could not delete the draft: ") + *failure + u'.');
    }
}

void ContentView::tellHistoryWrite(const std::optional<QString>& failure) {
    // Said once: batches recorded while the history still cannot be written join the kept one quietly.
    if (failure && !historyFailureTold_) {
        tell(QStringLiteral("Could not add this upload to the history: ") + *failure +
             QStringLiteral(". It will be added with the next upload while Vellomar stays open."));
    }
    historyFailureTold_ = failure.has_value();
}

// The autosave loop: wait 30 s; when a draft is being edited and no upload is
// being started, blink the saved mark off for 0.5 s and save. Stopping during a
// wait ends it early: the step it waited for runs at once, then the loop ends.

void ContentView::autoSaveLoop() {
    if (autoSavePhase_ != AutoSavePhase::stopped) {
        return;
    }
    waitForAutoSave(AutoSavePhase::longWait, autoSaveInterval);
}

void ContentView::stopAutoSaveLoop() {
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
    autoSavePhase_ = AutoSavePhase::stopped;
}

void ContentView::waitForAutoSave(AutoSavePhase phase, std::chrono::milliseconds delay) {
    autoSavePhase_ = phase;
    const quint64 wait = ++autoSaveWait_;
    scheduler_->schedule(delay, this, [this, phase, wait] {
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

void ContentView::afterAutoSaveWait(bool stopping) {
    if (currentDraftID_ && !isUploading_) {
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

void ContentView::afterAutoSaveBlink(bool stopping) {
    // Both read again: they may have changed during the blink.
    if (currentDraftID_ && !isUploading_) {
        saveDraft(false);
    }
    if (!stopping) {
        waitForAutoSave(AutoSavePhase::longWait, autoSaveInterval);
    }
}

}  // namespace vellomar
