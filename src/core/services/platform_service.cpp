#include "core/services/platform_service.h"

#include "core/error_text.h"
#include "core/observable.h"
#include "core/upload_timeouts.h"
#include "platform/boot_clock_timer.h"

#include <exception>

namespace vellomar {

// One watch over one upload: its fixed deadline and time-out sentence, and the
// pause before its next read. Once cancelled it never writes progress again.
class PollTask : public QObject {
public:
    PollTask(QDateTime deadline, QString timeoutSentence, QObject* parent)
        : QObject(parent),
          deadline(std::move(deadline)),
          timeoutSentence(std::move(timeoutSentence)),
          pause(new BootClockTimer(this)) {}

    void cancel() {
        cancelled = true;
        pause->stop();
    }

    const QDateTime deadline;
    const QString timeoutSentence;
    BootClockTimer* const pause;
    bool cancelled = false;
};

namespace {

const QString monitoringStopped = QStringLiteral("Upload monitoring stopped.");

UploadProgress mapRecord(const BackendProgress& record) {
    if (record.status == QLatin1String("uploading")) {
        return UploadProgress::uploading(record.percent, record.message);
    }
    if (record.status == QLatin1String("done")) {
        const QUrl url(record.url, QUrl::StrictMode);
        return UploadProgress::done(url.isValid() && !url.isEmpty() ? std::optional<QUrl>(url) : std::nullopt);
    }
    if (record.status == QLatin1String("error")) {
        return UploadProgress::failed(record.message, record.rawError);
    }
    return UploadProgress::failed(monitoringStopped, std::nullopt);
}

}  // namespace

PlatformService::PlatformService(Platform platform, PollSettings polling, QObject* parent)
    : QObject(parent), profile_(ServiceProfile::of(platform)), polling_(std::move(polling)) {}

PlatformService::~PlatformService() = default;

void PlatformService::setProgress(const UploadProgress& progress) {
    assignIfChanged(progress_, progress, [this] { Q_EMIT progressChanged(); });
}

void PlatformService::setConfigured(bool configured) {
    assignIfChanged(configured_, configured, [this] { Q_EMIT configuredChanged(); });
    assignIfChanged(configuredKnown_, true, [this] { Q_EMIT configuredKnownChanged(); });
}

void PlatformService::setKeyringReachable(bool reachable) {
    assignIfChanged(keyringReachable_, reachable, [this] { Q_EMIT keyringReachableChanged(); });
}

void PlatformService::startUpload(const QUrl& videoURL, const std::function<void()>& callBackendUpload) {
    if (progress_.isUploading()) {
        return;
    }
    setProgress(UploadProgress::uploading(0, profile_.firstMessage));
    cancelPollTask();
    const std::int64_t size = UploadTimeouts::fileSize(videoURL);
    try {
        callBackendUpload();
    } catch (...) {
        // Nothing was started, so watching the record would only show a stale result.
        setProgress(UploadProgress::failed(
            sanitisedUploadError(std::current_exception(), profile_.startFailureFallback), std::nullopt));
        return;
    }
    startPolling(size);
}

void PlatformService::startPolling(std::int64_t fileSizeBytes) {
    const double budget =
        polling_.budgetSeconds ? polling_.budgetSeconds(fileSizeBytes) : profile_.budgetSeconds(fileSizeBytes);
    const QDateTime deadline = polling_.now().addMSecs(static_cast<qint64>(budget * 1000.0));
    auto* task = new PollTask(deadline, UploadTimeouts::timeoutMessage(budget), this);
    connect(task->pause, &BootClockTimer::timeout, task, [this, task] { runCycle(task); });
    pollTask_ = task;
    // The first read comes at once, but after the caller's own step has finished.
    task->pause->start(std::chrono::nanoseconds(0));
}

void PlatformService::cancelPollTask() {
    if (pollTask_) {
        pollTask_->cancel();
        // Deferred: a start may come from an observer while that task is still reading.
        pollTask_->deleteLater();
    }
}

void PlatformService::runCycle(PollTask* task) {
    if (task->cancelled) {
        return;
    }
    if (polling_.now() > task->deadline) {
        // The backend's upload runs on unwatched until it ends or a new upload replaces it.
        setProgress(UploadProgress::failed(task->timeoutSentence, std::nullopt));
        return;
    }
    UploadProgress next;
    try {
        const BackendProgress record = pollBackend();
        if (task->cancelled) {
            return;
        }
        next = mapRecord(record);
    } catch (...) {
        if (task->cancelled) {
            return;
        }
        next = UploadProgress::failed(monitoringStopped, std::nullopt);
    }
    setProgress(next);
    if (!next.isUploading() || task->cancelled) {
        return;
    }
    task->pause->start(polling_.interval);
}

void PlatformService::cancel() {
    if (pollTask_) {
        pollTask_->cancel();
    }
    try {
        cancelBackendUpload();
    } catch (...) {
        // The reset below still clears the record.
    }
    try {
        resetBackendProgress();
    } catch (...) {
    }
    setProgress(UploadProgress::cancelled());
}

}  // namespace vellomar
