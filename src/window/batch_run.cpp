/*
 * Keeps the state of one upload batch for the main window. openDispatch takes a snapshot of the
 * platforms the upload action starts. Each service's progress change goes to
 * handlePlatformProgressChange, which stores final states in uploadResults_. finalizeUploadBatch
 * runs once every batch platform holds a result: it writes a history row, sends the notices and
 * schedules a delayed revert of the progress cards, and batchNumber_ makes that revert a no-op if
 * a newer batch has opened. A separate watch on allCancelled handles the case where every platform
 * was cancelled. All setters go through assign, so each change reaches its own signal.
 */
#include "window/batch_run.h"

#include "core/notification_manager.h"
#include "core/observable.h"
#include "core/services/platform_service.h"
#include "window/duration_label.h"
#include "window/scheduler.h"
#include "window/upload_view_model.h"

#include <algorithm>

namespace vellomar {

namespace {

// The wait between a batch ending and its cards and results being cleared by
// scheduleUploadChromeRevert.
constexpr std::chrono::milliseconds chromeRevertDelay{3000};

// Lets each setter be one line: the member-function pointer names the signal, and the lambda emits
// it through assignIfChanged's callback.
template <typename T>
void assign(BatchRun* run, T& field, T value, void (BatchRun::*changed)()) {
    assignIfChanged(field, std::move(value), [&] { Q_EMIT(run->*changed)(); });
}

}  // namespace

// Wires the run to its services so it follows progress without the window's help. The later
// connections recheck allCancelled whenever one of its inputs moves: results, the dispatch flag,
// and the selection, which stands in for the batch when none is open.
BatchRun::BatchRun(Environment environment, QObject* parent)
    : QObject(parent),
      form_(environment.form),
      notifier_(environment.notifier),
      scheduler_(environment.scheduler),
      services_(environment.services.requireAll("the upload run needs the four services")),
      now_(std::move(environment.now)) {
    for (const Platform platform : servedPlatforms()) {
        PlatformService* service = services_.forPlatform(platform);
        // The service pointer is captured so the lambda reads the progress as it is when the
        // signal fires, not as it was when the connection was made.
        connect(service, &PlatformService::progressChanged, this, [this, platform, service] {
            handlePlatformProgressChange(platform, service->progress());
            // This runs after the handler, so a cancelled result stored just now already counts
            // toward allCancelled.
            watchAllCancelled();
        });
    }
    connect(this, &BatchRun::uploadResultsChanged, this, &BatchRun::watchAllCancelled);
    connect(this, &BatchRun::isUploadingChanged, this, &BatchRun::watchAllCancelled);
    connect(&form_, &UploadViewModel::selectedPlatformsChanged, this, &BatchRun::watchAllCancelled);
}

// --- State -------------------------------------------------------------------

void BatchRun::setIsUploading(bool value) { assign(this, isUploading_, value, &BatchRun::isUploadingChanged); }
void BatchRun::setWasCancelled(bool value) { assign(this, wasCancelled_, value, &BatchRun::wasCancelledChanged); }
void BatchRun::setDisplayedProgress(int value) {
    assign(this, displayedProgress_, value, &BatchRun::displayedProgressChanged);
}
void BatchRun::setPeakProgress(int value) { assign(this, peakProgress_, value, &BatchRun::peakProgressChanged); }
// The resets come before the assignment, so listeners of uploadStartTimeChanged already see an
// empty batch() and no end time.
void BatchRun::setUploadStartTime(const std::optional<QDateTime>& value) {
    if (!value) {
        // Without a start time there is no batch left to measure or to wait for.
        batch_.reset();
        uploadEndTime_.reset();
    }
    assign(this, uploadStartTime_, value, &BatchRun::uploadStartTimeChanged);
}
void BatchRun::setUploadResults(const QMap<Platform, UploadProgress>& value) {
    assign(this, uploadResults_, value, &BatchRun::uploadResultsChanged);
}
void BatchRun::setDidFinalizeUploadBatch(bool value) {
    assign(this, didFinalizeUploadBatch_, value, &BatchRun::didFinalizeUploadBatchChanged);
}

// Tests inject a clock through Environment::now; without one, the run uses the system clock in
// UTC.
QDateTime BatchRun::now() const { return now_ ? now_() : QDateTime::currentDateTimeUtc(); }

// --- Derived values ----------------------------------------------------------

QList<Platform> BatchRun::batchPlatforms() const {
    if (batch_) {
        // Selection changes during a batch neither hold it open nor finish it early.
        return batch_->platforms;
    }
    // This branch is used only before the first dispatch and after the batch is cleared, so the
    // live selection decides.
    QList<Platform> platforms;
    for (const Platform platform : form_.selectedPlatforms()) {
        // A platform without a service is never started, so it can never hold a result.
        if (hasService(platform)) {
            platforms.append(platform);
        }
    }
    return platforms;
}

// A platform with no stored result matches no kind, so it counts as neither done, failed nor
// cancelled.
bool BatchRun::resultIs(Platform platform, UploadProgress::Kind kind) const {
    const auto found = uploadResults_.constFind(platform);
    return found != uploadResults_.constEnd() && found->kind() == kind;
}

// Both conditions must hold: an unselected platform whose service still uploads reads as not
// uploading here.
bool BatchRun::isUploading(Platform platform) const {
    return form_.isSelected(platform) && progressFor(platform).isUploading();
}

// Only batch platforms count; a service uploading outside the batch does not hold the batch open.
bool BatchRun::anyUploading() const {
    const QList<Platform> platforms = batchPlatforms();
    return std::any_of(platforms.begin(), platforms.end(),
                       [this](Platform platform) { return progressFor(platform).isUploading(); });
}

// An empty batch is never done, so nothing finalises with zero platforms. While the dispatch flag
// is set the answer is false even with every result in, which is why closeDispatch tries to
// finalise again. For example, a batch of YouTube and Instagram with only YouTube's result stays
// not done.
bool BatchRun::allDone() const {
    const QList<Platform> platforms = batchPlatforms();
    if (platforms.isEmpty() || isUploading_ || anyUploading()) {
        return false;
    }
    return std::all_of(platforms.begin(), platforms.end(),
                       [this](Platform platform) { return uploadResults_.contains(platform); });
}

// This is true when none is done and at least one failed. Failed plus cancelled counts as all
// failed, but a batch where every platform was cancelled does not.
bool BatchRun::allFailed() const {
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

// This needs at least one done and at least one failed or cancelled. For example, done plus
// cancelled is a partial success.
bool BatchRun::partialSuccess() const {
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

// Every batch platform must hold a cancelled result; an empty batch is excluded through allDone.
bool BatchRun::allCancelled() const {
    if (!allDone()) {
        return false;
    }
    const QList<Platform> platforms = batchPlatforms();
    return std::all_of(platforms.begin(), platforms.end(),
                       [this](Platform platform) { return resultIs(platform, UploadProgress::Kind::cancelled); });
}

// This reads the service's live state, not the stored result, so it can differ from uploadResults_
// after a reset.
UploadProgress BatchRun::progressFor(Platform platform) const { return services_.progressOf(platform); }

// Once the batch has finalised, the label stops at the stored end time; before that it measures up
// to now and keeps growing.
QString BatchRun::uploadDurationLabel() const {
    return durationLabel(DurationOutcome::done, uploadStartTime_, uploadEndTime_.value_or(now()));
}

QString BatchRun::failedDurationLabel() const {
    return durationLabel(DurationOutcome::failed, uploadStartTime_, uploadEndTime_.value_or(now()));
}

// --- The dispatch ------------------------------------------------------------

void BatchRun::openDispatch(const QList<Platform>& selection, const std::optional<qint64>& draftID) {
    // The dispatch flag goes up first, so allDone stays false while the starts go out and early
    // results cannot finish the batch. A peak of 1 keeps the bar visibly started, because
    // handleOverallProgressChange takes the maximum: an overall 0 still shows 1.
    setIsUploading(true);
    setPeakProgress(1);
    // A non-empty start time leaves batch_ untouched in the setter; the old batch is replaced
    // further down.
    setUploadStartTime(now());
    // The setter clears the end time only for an empty value, so it is cleared here for the new
    // batch.
    uploadEndTime_.reset();
    UploadBatch batch;
    for (const Platform platform : selection) {
        // The same filter batchPlatforms applies to the selection: a platform without a service is
        // never part of the batch.
        if (hasService(platform)) {
            batch.platforms.append(platform);
        }
    }
    batch.draftID = draftID;
    // This is a snapshot of the form as it is sent, with no outcomes yet. recordHistory later
    // passes it to finishedBatchEvent together with the outcome.
    batch.dispatched = form_.makeHistoryEvent(batch.platforms, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                              {}, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // batch_ is set before the results are emptied, so listeners of uploadResultsChanged and
    // watchAllCancelled already judge against the new batch.
    batch_ = std::move(batch);
    setUploadResults({});
    // Reopens finalisation for this batch; without it the guard in finalizeUploadBatch would block
    // the new batch.
    setDidFinalizeUploadBatch(false);
    // Any revert still pending from an earlier batch now finds a different number and does
    // nothing.
    ++batchNumber_;
}

void BatchRun::closeDispatch() {
    setIsUploading(false);
    // Results that arrived during the dispatch were stored but could not finish
    // the batch; when they were the last ones, no later change would.
    finalizeUploadBatch();
}

// --- Results and finalisation ------------------------------------------------

void BatchRun::handlePlatformProgressChange(Platform platform, const UploadProgress& progress) {
    // Final states are stored even for platforms outside the batch; recordHistory filters them out
    // later.
    captureResultIfTerminal(platform, progress);
    // After a possible finalisation, so the batch summary comes before the last platform's own notice.
    if (progress.kind() == UploadProgress::Kind::failed) {
        notifier_.notifyUploadFailed(platform, progress.message());
    } else if (progress.kind() == UploadProgress::Kind::done) {
        notifier_.notifyUploadComplete(platform, progress.url());
    }
}

// Non-final states such as uploading or the idle reset are not stored. A later final state for the
// same platform replaces the earlier one in the copied map.
void BatchRun::captureResultIfTerminal(Platform platform, const UploadProgress& progress) {
    if (!progress.isFinal()) {
        return;
    }
    QMap<Platform, UploadProgress> results = uploadResults_;
    results.insert(platform, progress);
    setUploadResults(results);
    if (allDone()) {
        finalizeUploadBatch();
    }
}

// The flag keeps a batch from finalising twice; both closeDispatch and each new result may call
// this.
void BatchRun::finalizeUploadBatch() {
    if (!allDone() || didFinalizeUploadBatch_) {
        return;
    }
    setDidFinalizeUploadBatch(true);
    // The end time is fixed here, so the duration labels stop at the last result.
    uploadEndTime_ = now();
    if (allCancelled()) {
        // Nothing to record or announce; handleAllCancelled() takes care of the window.
        return;
    }

    // allDone guarantees that each batch platform has a result. Kinds other than these three are
    // left out of every list.
    QList<Platform> done, failed, cancelled;
    const QList<Platform> batch = batchPlatforms();
    for (const Platform platform : batch) {
        switch (uploadResults_.value(platform).kind()) {
        case UploadProgress::Kind::done:
            done.append(platform);
            break;
        case UploadProgress::Kind::failed:
            failed.append(platform);
            break;
        case UploadProgress::Kind::cancelled:
            cancelled.append(platform);
            break;
        default:
            break;
        }
    }
    recordHistory(batch, failed, cancelled);
    notifier_.notifyAllComplete(done, failed);
    // The peak goes to zero before the display resets, so the bar falls back without a later
    // overall change.
    setPeakProgress(0);
    resetUploadDisplayState();

    if (allFailed() || partialSuccess()) {
        // The results stay on the cards until the user clears them.
        return;
    }
    // Both failure branches return above, so only a batch that neither failed entirely nor partly
    // succeeds gets here. It is the only path that reports success and clears the cards.
    Q_EMIT succeeded();
    scheduleUploadChromeRevert(true);
}

void BatchRun::recordHistory(const QList<Platform>& platforms, const QList<Platform>& failed,
                             const QList<Platform>& cancelled) {
    // Only the batch's own results count, whatever else reported meanwhile.
    const auto resultOf = [&](Platform platform, UploadProgress::Kind kind) {
        // Limits links and raw errors to the batch's own platforms, even if an unrelated platform
        // stored a result meanwhile.
        return platforms.contains(platform) && resultIs(platform, kind);
    };
    const auto link = [&](Platform platform) -> std::optional<QUrl> {
        return resultOf(platform, UploadProgress::Kind::done) ? uploadResults_.value(platform).url() : std::nullopt;
    };
    const auto rawError = [&](Platform platform) -> std::optional<QString> {
        return resultOf(platform, UploadProgress::Kind::failed) ? uploadResults_.value(platform).rawError()
                                                                : std::nullopt;
    };
    const UploadEvent outcome =
        form_.makeHistoryEvent(platforms, link(Platform::youtube), link(Platform::instagram), link(Platform::facebook),
                               link(Platform::linkedin), failed, cancelled, rawError(Platform::instagram),
                               rawError(Platform::youtube), rawError(Platform::facebook), rawError(Platform::linkedin));
    // The record describes the form that was sent, not what it was edited into meanwhile.
    tellHistoryWrite(form_.recordEvent(batch_ ? finishedBatchEvent(batch_->dispatched, outcome) : outcome));
}

// The flag follows the last write. A success resets it, so a later failure is told again: fail
// (told), fail (silent), success, fail (told).
void BatchRun::tellHistoryWrite(const std::optional<QString>& failure) {
    // Said once: batches recorded while the history still cannot be written join the kept one quietly.
    if (failure && !historyFailureTold_) {
        form_.setAppLevelError(QStringLiteral("Could not add this upload to the history: ") + *failure +
                               QStringLiteral(". It will be added with the next upload while Vellomar stays open."));
    }
    historyFailureTold_ = failure.has_value();
}

// Reached from watchAllCancelled on every flip; it acts only when the batch has turned fully
// cancelled.
void BatchRun::handleAllCancelled() {
    if (!allCancelled()) {
        return;
    }
    setWasCancelled(true);
    setPeakProgress(0);
    resetUploadDisplayState();
    scheduleUploadChromeRevert(true);
}

// Edge detection: the signal and handler run only when allCancelled flips, not on each of the many
// changes that recheck it.
void BatchRun::watchAllCancelled() {
    const bool cancelled = allCancelled();
    if (cancelled == lastAllCancelled_) {
        return;
    }
    lastAllCancelled_ = cancelled;
    Q_EMIT allCancelledChanged();
    handleAllCancelled();
}

// --- Upload chrome -----------------------------------------------------------

void BatchRun::scheduleUploadChromeRevert(bool clearBatchState) {
    // The number is captured now, so the delayed work can tell whether its batch is still current.
    const quint64 batch = batchNumber_;
    scheduler_.schedule(chromeRevertDelay, this, [this, batch, clearBatchState] {
        // A batch started meanwhile is not this revert's to clear.
        if (batch != batchNumber_) {
            return;
        }
        // Resets every service, including ones outside the batch; idle is not final, so no result
        // is stored back.
        resetAllPlatformProgress();
        if (clearBatchState) {
            clearUploadBatchState();
        }
    });
}

void BatchRun::cancelPlatform(Platform platform) {
    // A platform without a service has nothing to cancel and is ignored.
    if (hasService(platform)) {
        services_.forPlatform(platform)->cancel();
    }
}

// Setting the service to idle fires its progress signal, but idle is not final and stores nothing.
// Removing the platform from batch_ as well keeps allDone and recordHistory from waiting on it.
void BatchRun::resetProgress(Platform platform) {
    if (hasService(platform)) {
        services_.forPlatform(platform)->setProgress(UploadProgress::idle());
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

// The upload chrome resets only once the last result is dismissed. Unlike clearUploadBatchState,
// this also reopens finalisation.
void BatchRun::syncUploadBatchChrome() {
    if (!uploadResults_.isEmpty()) {
        return;
    }
    setUploadStartTime(std::nullopt);
    setWasCancelled(false);
    setDidFinalizeUploadBatch(false);
    setPeakProgress(0);
    resetUploadDisplayState();
}

void BatchRun::resetAllPlatformProgress() {
    for (PlatformService* service : services_.all()) {
        service->setProgress(UploadProgress::idle());
    }
}

// An empty start time also drops batch_ inside its setter, so the batch is gone after this.
void BatchRun::clearUploadBatchState() {
    // didFinalizeUploadBatch stays: the next upload action clears it.
    setUploadResults({});
    setUploadStartTime(std::nullopt);
    setWasCancelled(false);
    setPeakProgress(0);
    resetUploadDisplayState();
}

// For example, with a peak of 40 an overall 30 still shows 40, and a later 55 shows 55. When no
// batch platform uploads, both values drop to zero.
void BatchRun::handleOverallProgressChange(int overallPercent) {
    if (anyUploading()) {
        // The bar never moves backwards during a batch.
        setPeakProgress(std::max(peakProgress_, overallPercent));
        setDisplayedProgress(peakProgress_);
    } else {
        setPeakProgress(0);
        setDisplayedProgress(0);
    }
}

// Only the displayed value is reset; each caller sets the peak itself.
void BatchRun::resetUploadDisplayState() { setDisplayedProgress(0); }

}  // namespace vellomar
