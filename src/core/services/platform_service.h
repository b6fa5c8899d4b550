#pragma once

#include "core/models/platform.h"
#include "core/models/upload_progress.h"
#include "core/services/backend_progress.h"
#include "core/services/poll_settings.h"
#include "core/services/service_profile.h"
#include "core/services/sign_in_outcome.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <cstdint>
#include <functional>

namespace vellomar {

class PollTask;

// The side every platform service shares: the observable upload progress and
// configured flag, the upload start, the polling of the backend's record
// within the size-based budget, and cancel. Lives on the main thread.
class PlatformService : public QObject {
    Q_OBJECT

public:
    ~PlatformService() override;

    Platform platform() const { return profile_.platform; }

    const UploadProgress& progress() const { return progress_; }
    // The main window writes idle here when it clears a result.
    void setProgress(const UploadProgress& progress);

    bool configured() const { return configured_; }
    // False when the latest refresh found the account not connected while the
    // system keyring was locked or not running: then nothing can be said about it.
    bool keyringReachable() const { return keyringReachable_; }

    // Stops watching, cancels and resets the backend's upload (failures ignored), then shows cancelled.
    void cancel();

    // Recomputes `configured`; the future ends once it has been written. Never fails.
    virtual QFuture<void> refreshConfigured() = 0;
    // Forgets the account's credentials, then refreshes; the future ends after the refresh. Never fails.
    virtual QFuture<void> disconnect() = 0;
    // What became of the latest browser sign-in the backend started; an in-memory read.
    virtual SignInOutcome signInOutcome() const = 0;

Q_SIGNALS:
    void progressChanged();
    void configuredChanged();
    void keyringReachableChanged();

protected:
    PlatformService(Platform platform, PollSettings polling, QObject* parent);

    // Runs the start with `callBackendUpload` as the backend's upload call.
    void startUpload(const QUrl& videoURL, const std::function<void()>& callBackendUpload);
    void setConfigured(bool configured);
    void setKeyringReachable(bool reachable);

    virtual BackendProgress pollBackend() = 0;
    virtual void cancelBackendUpload() = 0;
    virtual void resetBackendProgress() = 0;

private:
    void startPolling(std::int64_t fileSizeBytes);
    void cancelPollTask();
    void runCycle(PollTask* task);

    const ServiceProfile& profile_;
    PollSettings polling_;
    UploadProgress progress_;
    bool configured_ = false;
    bool keyringReachable_ = true;
    QPointer<PollTask> pollTask_;
};

}  // namespace vellomar
