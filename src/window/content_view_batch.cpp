// Result collection and batch finalisation of the main window.

#include "core/notification_manager.h"
#include "core/services/platform_service.h"
#include "stores/drafts_store.h"
#include "stores/upload_analytics_store.h"
#include "window/content_view.h"
#include "window/upload_view_model.h"

namespace vellomar {

namespace {

constexpr std::chrono::milliseconds chromeRevertDelay{3000};

}  // namespace

// Runs on each progress change of a platform's service. Only states for which isFinal holds are
// stored as results, and only done and failed ones get a notice of their own.
void ContentView::handlePlatformProgressChange(Platform platform, const UploadProgress& progress) {
    captureResultIfTerminal(platform, progress);
    // After a possible finalisation, so the batch summary comes before the last platform's own notice.
    if (progress.kind() == UploadProgress::Kind::failed) {
        notifier_->notifyUploadFailed(platform, progress.message());
    } else if (progress.kind() == UploadProgress::Kind::done) {
        notifier_->notifyUploadComplete(platform, progress.url());
    }
}

void ContentView::captureResultIfTerminal(Platform platform, const UploadProgress& progress) {
    if (!progress.isFinal()) {
        return;
    }
    // The map is copied, changed and set back whole, so the change goes through setUploadResults.
    // A platform that reports again replaces its earlier result.
    QMap<Platform, UploadProgress> results = uploadResults_;
    results.insert(platform, progress);
    setUploadResults(results);
    // Checked after every stored result, so the result that completes the batch is the one that
    // finalises it.
    if (allDone()) {
        finalizeUploadBatch();
    }
}

void ContentView::finalizeUploadBatch() {
    // The flag keeps this to once per batch. A result arriving again after all are done would
    // otherwise write a second history event and send the summary twice.
    if (!allDone() || didFinalizeUploadBatch_) {
        return;
    }
    setDidFinalizeUploadBatch(true);
    // Taken before the all-cancelled return, so a batch cancelled throughout still gets an end
    // time.
    uploadEndTime_ = now();
    if (allCancelled()) {
        // Nothing to record or announce; handleAllCancelled() takes care of the window.
        return;
    }

    QList<Platform> done, failed, cancelled;
    QMap<Platform, QUrl> links;
    QMap<Platform, QString> rawErrors;
    const QList<Platform> batch = batchPlatforms();
    // Only the batch's platforms are sorted. Kinds other than done, failed and cancelled are
    // counted nowhere.
    for (const Platform platform : batch) {
        const UploadProgress result = uploadResults_.value(platform);
        switch (result.kind()) {
        case UploadProgress::Kind::done:
            done.append(platform);
            if (result.url()) {
                links.insert(platform, *result.url());
            }
            break;
        case UploadProgress::Kind::failed:
            failed.append(platform);
            if (result.rawError()) {
                rawErrors.insert(platform, *result.rawError());
            }
            break;
        case UploadProgress::Kind::cancelled:
            cancelled.append(platform);
            break;
        default:
            break;
        }
    }
    // Absence turns into nullopt here. A done platform without a URL and a platform outside the
    // batch both pass no link.
    const auto link = [&](Platform platform) {
        return links.contains(platform) ? std::optional<QUrl>(links.value(platform)) : std::nullopt;
    };
    const auto rawError = [&](Platform platform) {
        return rawErrors.contains(platform) ? std::optional<QString>(rawErrors.value(platform)) : std::nullopt;
    };
    const UploadEvent outcome = vm_->makeHistoryEvent(
        batch, link(Platform::youtube), link(Platform::instagram), link(Platform::facebook), link(Platform::linkedin),
        failed, cancelled, rawError(Platform::instagram), rawError(Platform::youtube), rawError(Platform::facebook),
        rawError(Platform::linkedin));
    // The record describes the form that was sent, not what it was edited into meanwhile.
    tellHistoryWrite(vm_->recordEvent(batch_ ? finishedBatchEvent(batch_->dispatched, outcome) : outcome));
    notifier_->notifyAllComplete(done, failed);
    setPeakProgress(0);
    resetUploadDisplayState();

    // For example, if YouTube is done and Instagram failed, the history is recorded and the
    // notices are sent. The draft is kept, and no revert is scheduled.
    if (allFailed() || partialSuccess()) {
        // The results stay on the cards until the user clears them.
        return;
    }
    // The draft that was sent is the one done with; a draft loaded meanwhile stays linked.
    const std::optional<qint64> sentDraft = batch_ ? batch_->draftID : currentDraftID_;
    if (sentDraft) {
        tellDraftDeletion(drafts_->remove(*sentDraft));
        if (currentDraftID_ == sentDraft) {
            setCurrentDraftID(std::nullopt);
        }
    }
    scheduleUploadChromeRevert(true);
}

void ContentView::handleAllCancelled() {
    if (!allCancelled()) {
        return;
    }
    setWasCancelled(true);
    setPeakProgress(0);
    resetUploadDisplayState();
    scheduleUploadChromeRevert(true);
}

void ContentView::scheduleUploadChromeRevert(bool clearBatchState) {
    // The batch number is captured now. If batch 4 finishes and the user starts batch 5 within the
    // 3 s, the callback sees 5 ≠ 4 and leaves batch 5's progress alone.
    const quint64 batch = batchNumber_;
    scheduler_->schedule(chromeRevertDelay, this, [this, batch, clearBatchState] {
        // A batch started meanwhile is not this revert's to clear.
        if (batch != batchNumber_) {
            return;
        }
        resetAllPlatformProgress();
        if (clearBatchState) {
            clearUploadBatchState();
        }
    });
}

void ContentView::clearHistory() {
    // deleteAll yields a reason only when it fails. On success nothing is said.
    if (const std::optional<QString> failure = history().deleteAll()) {
        tell(QStringLiteral("Could not clear the upload history: ") + *failure + u'.');
    }
}

UploadAnalyticsStore& ContentView::history() const {
    return *history_;
}

void ContentView::cancelPlatform(Platform platform) {
    if (PlatformService* service = serviceFor(platform)) {
        service->cancel();
    }
}

// Dismisses one platform's card. Its service goes back to idle, and the platform leaves the batch
// and the results; syncUploadBatchChrome then resets the rest once nothing is left.
void ContentView::resetProgress(Platform platform) {
    if (PlatformService* service = serviceFor(platform)) {
        service->setProgress(UploadProgress::idle());
    }
    // A dismissed platform no longer belongs to the batch it ran in.
    if (batch_) {
        batch_->platforms.removeAll(platform);
    }
    QMap<Platform, UploadProgress> results = uploadResults_;
    results.remove(platform);
    setUploadResults(results);
    syncUploadBatchChrome();
}

void ContentView::syncUploadBatchChrome() {
    // With two results, dismissing one leaves one, so the start time, flags and bar stay.
    // Dismissing the second empties the map and resets them.
    if (!uploadResults_.isEmpty()) {
        return;
    }
    setUploadStartTime(std::nullopt);
    setWasCancelled(false);
    setDidFinalizeUploadBatch(false);
    setPeakProgress(0);
    resetUploadDisplayState();
}

void ContentView::resetAllPlatformProgress() {
    // TikTok is not in this list, so its service's progress is left as it is.
    for (const Platform platform : {Platform::instagram, Platform::youtube, Platform::facebook, Platform::linkedin}) {
        serviceFor(platform)->setProgress(UploadProgress::idle());
    }
}

void ContentView::clearUploadBatchState() {
    // didFinalizeUploadBatch stays: the next upload action clears it.
    setUploadResults({});
    setUploadStartTime(std::nullopt);
    setWasCancelled(false);
    setPeakProgress(0);
    resetUploadDisplayState();
}

}  // namespace vellomar
