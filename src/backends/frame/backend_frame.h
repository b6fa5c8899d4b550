#pragma once

#include "backends/frame/backend_profile.h"
#include "backends/frame/cancellable_wait.h"
#include "backends/frame/task_context.h"
#include "backends/frame/upload_run.h"
#include "core/services/backend_progress.h"
#include "core/services/sign_in_outcome.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vellomar {

// The machinery the four platform backends share: the progress record behind
// the backend's one mutex, one upload task and one sign-in task at a time, and
// the rules for how a run's reports and its ending become the record.
//
// The mutex is never held across a network call or a pause: tasks run on their
// own threads and take it only to read or write the state.
class BackendFrame {
public:
    // The platform's run. Returns the done record's message and link; ends by
    // throwing (TaskCancelled for cancellation, anything else for an error).
    using RunBody = std::function<UploadOutcome(UploadRun&)>;
    // A sign-in task. Returning means it stored what it received; an error that
    // escapes it becomes the failed outcome, TaskCancelled none at all.
    using SignInBody = std::function<void(const TaskContext&)>;

    explicit BackendFrame(const BackendProfile& profile, CancellableWait waits = CancellableWait());
    ~BackendFrame();
    BackendFrame(const BackendFrame&) = delete;
    BackendFrame& operator=(const BackendFrame&) = delete;

    // Cancels the previous run, writes "uploading", 0 and the first message, and
    // starts `run` on a new task; returns without waiting for it.
    void startUpload(RunBody run);
    BackendProgress pollProgress() const;
    // Cancels the run and writes the platform's cancel status with "Cancelled.".
    void cancelUpload();
    void resetProgress();

    // Cancels the previous sign-in task and starts `body` on a new one.
    void startSignIn(SignInBody body);
    // Cancels the waiting sign-in; from now on its ifCurrent writes nothing.
    void cancelSignIn();
    SignInOutcome signInOutcome() const;

    // Runs `access` under the backend's mutex, for the backend's own fields.
    // Neither this nor TaskContext::ifCurrent may call back into the frame.
    template <typename Access>
    decltype(auto) withLock(Access&& access) const {
        std::lock_guard lock(mutex_);
        return access();
    }

    // Stops every task and waits for them to end. An owner whose task bodies
    // use its own members calls it first thing in its destructor.
    void shutdown();

    const BackendProfile& profile() const { return profile_; }
    const CancellableWait& waits() const { return waits_; }

    // The guard on intermediate reports, on its own: done, error and cancelled
    // hold the record, any other status becomes "uploading" with the report.
    static void applyReport(BackendProgress& record, int percent, const QString& message);

private:
    struct Task {
        std::jthread thread;
        std::shared_ptr<std::atomic_bool> finished;
    };

    friend class TaskContext;
    friend class UploadRun;

    void report(std::uint64_t generation, int percent, const QString& message);
    bool writeIfCurrent(TaskContext::Kind kind, std::uint64_t generation, const std::function<void()>& write);
    BackendProgress ending(const RunBody& run, UploadRun& context) const;
    void finishRun(std::uint64_t generation, BackendProgress record);
    static Task launch(std::function<void(std::stop_token)> work);
    // Joins the threads, except the calling one, which cannot wait for itself.
    static void join(std::vector<Task> tasks);
    // With the mutex held: stops the task and keeps its thread until it has ended.
    void retire(std::optional<Task>& task);
    // With the mutex held: hands over the retired threads that have ended, to be
    // joined once the mutex is released.
    std::vector<Task> takeFinished();

    const BackendProfile profile_;
    const CancellableWait waits_;

    mutable std::mutex mutex_;
    BackendProgress progress_;
    std::uint64_t uploadGeneration_ = 0;
    std::uint64_t signInGeneration_ = 0;
    std::optional<Task> uploadTask_;
    std::optional<Task> signInTask_;
    SignInOutcome signInOutcome_;
    std::vector<Task> retired_;
    bool shutDown_ = false;
};

}  // namespace vellomar
