#pragma once

#include "core/models/platform.h"
#include "core/models/upload_progress.h"
#include "core/services/platform_services.h"
#include "window/upload_batch.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vellomar {

class NotificationManager;
class Scheduler;
class UploadViewModel;

// The main window's upload batch: it opens when the upload action dispatches
// the starts, collects each platform's final state, and finishes once every
// platform of the batch holds one — a history row, the notices, and the upload
// chrome reverted three seconds later. It also keeps the overall bar's
// percentages. It follows its services' progress by itself. Main thread only.
class BatchRun : public QObject {
    Q_OBJECT

public:
    struct Environment {
        UploadViewModel& form;
        const NotificationManager& notifier;
        Scheduler& scheduler;
        PlatformServices services;
        std::function<QDateTime()> now;
    };

    explicit BatchRun(Environment environment, QObject* parent = nullptr);

    // True only while the upload action dispatches the starts.
    bool isUploading() const { return isUploading_; }
    // Tests hold a dispatch open with it.
    void setIsUploading(bool value);
    // The platform is selected and its service is uploading.
    bool isUploading(Platform platform) const;
    bool wasCancelled() const { return wasCancelled_; }
    // Both percentages; the widget animates the bar towards `displayedProgress`.
    int displayedProgress() const { return displayedProgress_; }
    int peakProgress() const { return peakProgress_; }
    void setPeakProgress(int value);
    const std::optional<QDateTime>& uploadStartTime() const { return uploadStartTime_; }
    // What the open batch started with; none before the first start and once its results are cleared.
    const std::optional<UploadBatch>& batch() const { return batch_; }
    // The final state of each platform of the running batch.
    const QMap<Platform, UploadProgress>& uploadResults() const { return uploadResults_; }
    bool didFinalizeUploadBatch() const { return didFinalizeUploadBatch_; }

    bool anyUploading() const;
    // The batch is finished: nothing is being started or uploading and every
    // selected platform that has a service holds a result.
    bool allDone() const;
    bool allFailed() const;
    bool partialSuccess() const;
    bool allCancelled() const;
    UploadProgress progressFor(Platform platform) const;
    QString uploadDurationLabel() const;
    QString failedDurationLabel() const;

    // The upload action's dispatch: opened for the platforms it starts, with the
    // draft being edited; closed once every start is dispatched.
    void openDispatch(const QList<Platform>& selection, const std::optional<qint64>& draftID);
    void closeDispatch();

    void cancelPlatform(Platform platform);
    void resetProgress(Platform platform);
    void resetAllPlatformProgress();
    void clearUploadBatchState();
    void handleOverallProgressChange(int overallPercent);

Q_SIGNALS:
    void isUploadingChanged();
    void wasCancelledChanged();
    void displayedProgressChanged();
    void peakProgressChanged();
    void uploadStartTimeChanged();
    void uploadResultsChanged();
    void didFinalizeUploadBatchChanged();
    void allCancelledChanged();
    // The batch finished with every platform done: its draft is done with.
    void succeeded();

private:
    QList<Platform> batchPlatforms() const;
    bool resultIs(Platform platform, UploadProgress::Kind kind) const;
    QDateTime now() const;
    void setWasCancelled(bool value);
    void setDisplayedProgress(int value);
    void setUploadStartTime(const std::optional<QDateTime>& value);
    void setUploadResults(const QMap<Platform, UploadProgress>& value);
    void setDidFinalizeUploadBatch(bool value);
    void handlePlatformProgressChange(Platform platform, const UploadProgress& progress);
    void captureResultIfTerminal(Platform platform, const UploadProgress& progress);
    void finalizeUploadBatch();
    void recordHistory(const QList<Platform>& platforms, const QList<Platform>& failed,
                       const QList<Platform>& cancelled);
    void handleAllCancelled();
    void watchAllCancelled();
    void scheduleUploadChromeRevert(bool clearBatchState);
    void syncUploadBatchChrome();
    void resetUploadDisplayState();
    void tellHistoryWrite(const std::optional<QString>& failure);

    UploadViewModel& form_;
    const NotificationManager& notifier_;
    Scheduler& scheduler_;
    PlatformServices services_;
    std::function<QDateTime()> now_;

    bool isUploading_ = false;
    bool wasCancelled_ = false;
    int displayedProgress_ = 0;
    int peakProgress_ = 0;
    std::optional<QDateTime> uploadStartTime_;
    // When the running batch got its last result; the duration labels stop there.
    std::optional<QDateTime> uploadEndTime_;
    std::optional<UploadBatch> batch_;
    QMap<Platform, UploadProgress> uploadResults_;
    bool didFinalizeUploadBatch_ = false;
    // Counts opened batches, so a delayed revert can tell its batch was replaced.
    quint64 batchNumber_ = 0;
    bool lastAllCancelled_ = false;
    bool historyFailureTold_ = false;
};

}  // namespace vellomar
