/*
 * Runs one upload and one sign-in, each on its own jthread, with all shared state behind mutex_.
 * Each start bumps a generation counter, and the task keeps that number. Its reports and its
 * ending are written only while the number is still current, so a replaced task that ends late
 * cannot touch the newer state. Replaced tasks are asked to stop and parked in retired_. Every
 * later entry takes the ones that have ended and joins them, and shutdown joins all of them.
 */
#include "backends/frame/backend_frame.h"

#include "backends/frame/task_cancelled.h"
#include "core/described_error.h"
#include "core/error_text.h"

#include <algorithm>

namespace vellomar {
namespace {

const QString uploadingStatus = QStringLiteral("uploading");
const QString cancelledMessage = QStringLiteral("Cancelled.");

BackendProgress cancelledRecord(const QString& status) {
    return {status, 0, cancelledMessage, QString(), std::nullopt};
}

}  // namespace

BackendFrame::BackendFrame(const BackendProfile& profile, CancellableWait waits)
    : profile_(profile), waits_(std::move(waits)) {}

BackendFrame::~BackendFrame() { shutdown(); }

void BackendFrame::startUpload(RunBody run) {
    // Declared before the lock, so this vector is destroyed after the lock is released, and its
    // jthreads join without the mutex held.
    std::vector<Task> finished;
    std::lock_guard lock(mutex_);
    finished = takeFinished();
    retire(uploadTask_);
    const std::uint64_t generation = ++uploadGeneration_;
    progress_ = {uploadingStatus, 0, profile_.firstMessage, QString(), std::nullopt};
    // After shutdown the record is still reset and the generation bumped, but no task is launched.
    if (shutDown_) {
        return;
    }
    uploadTask_ = launch([this, generation, run = std::move(run)](std::stop_token stop) {
        UploadRun context(*this, generation, std::move(stop));
        // finishRun drops this ending when a newer startUpload has bumped uploadGeneration_ in the
        // meantime.
        finishRun(generation, ending(run, context));
    });
}

BackendProgress BackendFrame::pollProgress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

void BackendFrame::cancelUpload() {
    std::vector<Task> finished;
    std::lock_guard lock(mutex_);
    finished = takeFinished();
    retire(uploadTask_);
    progress_ = cancelledRecord(profile_.cancelStatus);
}

void BackendFrame::resetProgress() {
    std::lock_guard lock(mutex_);
    progress_ = BackendProgress::initial();
}

void BackendFrame::startSignIn(SignInBody body) {
    std::vector<Task> finished;
    std::lock_guard lock(mutex_);
    finished = takeFinished();
    retire(signInTask_);
    const std::uint64_t generation = ++signInGeneration_;
    // The outcome is cleared before the shutdown check, so a shut-down frame reports the empty
    // outcome.
    signInOutcome_ = {};
    if (shutDown_) {
        return;
    }
    signInOutcome_ = SignInOutcome::waitingOne();
    signInTask_ = launch([this, generation, body = std::move(body)](std::stop_token stop) {
        const TaskContext context(*this, TaskContext::Kind::signIn, generation, std::move(stop));
        // Stored is assumed unless the body throws.
        SignInOutcome outcome = SignInOutcome::storedOne();
        try {
            body(context);
        } catch (const TaskCancelled&) {
            return;  // replaced or cancelled: the newer state stands
        } catch (const std::exception& error) {
            outcome = SignInOutcome::failedWith(userText(error));
        } catch (...) {
            outcome = SignInOutcome::failedWith(QStringLiteral("The sign-in failed."));
        }
        // cancelSignIn or a newer startSignIn bumps signInGeneration_, so this write is then
        // dropped.
        writeIfCurrent(TaskContext::Kind::signIn, generation, [&] { signInOutcome_ = outcome; });
    });
}

void BackendFrame::cancelSignIn() {
    std::vector<Task> finished;
    std::lock_guard lock(mutex_);
    finished = takeFinished();
    retire(signInTask_);
    // Bumping the generation is what makes writes from the cancelled task fail in writeIfCurrent.
    ++signInGeneration_;
    signInOutcome_ = {};
}

SignInOutcome BackendFrame::signInOutcome() const {
    std::lock_guard lock(mutex_);
    return signInOutcome_;
}

void BackendFrame::shutdown() {
    std::vector<Task> tasks;
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so every writeIfCurrent from here on returns false.
        shutDown_ = true;
        retire(uploadTask_);
        retire(signInTask_);
        tasks = std::move(retired_);
        retired_.clear();
    }
    // The join happens outside the lock, because tasks take the mutex to report; joining while
    // holding it could leave both waiting.
    join(std::move(tasks));
}

void BackendFrame::applyReport(BackendProgress& record, int percent, const QString& message) {
    // For example, a late report of 40 onto "done" at 100 changes nothing, while an "idle" record
    // becomes "uploading" at 40; the link and error fields are cleared too.
    if (record.status == QLatin1String("done") || record.status == QLatin1String("error") ||
        record.status == QLatin1String("cancelled")) {
        return;
    }
    record = {uploadingStatus, percent, message, QString(), std::nullopt};
}

void BackendFrame::report(std::uint64_t generation, int percent, const QString& message) {
    std::lock_guard lock(mutex_);
    if (generation == uploadGeneration_) {
        applyReport(progress_, percent, message);
    }
}

bool BackendFrame::writeIfCurrent(TaskContext::Kind kind, std::uint64_t generation,
                                  const std::function<void()>& write) {
    std::lock_guard lock(mutex_);
    const std::uint64_t current = kind == TaskContext::Kind::upload ? uploadGeneration_ : signInGeneration_;
    if (shutDown_ || generation != current) {
        return false;
    }
    write();
    return true;
}

// Return gives "done", 100, and the outcome's message and link. TaskCancelled gives the profile's
// run-cancelled status. Other exceptions give "error" with the sanitised user text and the raw
// text, and a non-exception throw gives the profile fallback.
BackendProgress BackendFrame::ending(const RunBody& run, UploadRun& context) const {
    try {
        const UploadOutcome outcome = run(context);
        return {QStringLiteral("done"), 100, outcome.message, outcome.url, std::nullopt};
    } catch (const TaskCancelled&) {
        return cancelledRecord(profile_.runCancelledStatus);
    } catch (const std::exception& error) {
        return {QStringLiteral("error"), 0, sanitisedUploadError(error, profile_.fallback), QString(),
                rawErrorText(error)};
    } catch (...) {
        return {QStringLiteral("error"), 0, profile_.fallback, QString(), QStringLiteral("Unknown error.")};
    }
}

void BackendFrame::finishRun(std::uint64_t generation, BackendProgress record) {
    std::lock_guard lock(mutex_);
    // A run that a newer upload replaced must not overwrite that upload's record.
    if (generation == uploadGeneration_) {
        progress_ = std::move(record);
    }
}

BackendFrame::Task BackendFrame::launch(std::function<void(std::stop_token)> work) {
    // The flag is shared between the thread and its Task, so takeFinished can see that a thread
    // has ended without joining it.
    auto finished = std::make_shared<std::atomic_bool>(false);
    std::jthread thread([work = std::move(work), finished](std::stop_token stop) {
        work(std::move(stop));
        finished->store(true);
    });
    return Task{std::move(thread), std::move(finished)};
}

void BackendFrame::join(std::vector<Task> tasks) {
    for (auto& task : tasks) {
        // Every stop is requested first, so the tasks wind down together rather than one after
        // another.
        task.thread.request_stop();
    }
    for (auto& task : tasks) {
        // Joining its own thread would throw std::system_error, so that thread is detached and
        // left to run out.
        if (task.thread.get_id() == std::this_thread::get_id()) {
            task.thread.detach();
        } else if (task.thread.joinable()) {
            task.thread.join();
        }
    }
}

void BackendFrame::retire(std::optional<Task>& task) {
    if (task) {
        // The task sees the stop at its next cancellation check; its thread stays in retired_
        // until it has ended and is joined.
        task->thread.request_stop();
        retired_.push_back(std::move(*task));
        task.reset();
    }
}

std::vector<BackendFrame::Task> BackendFrame::takeFinished() {
    std::vector<Task> finished;
    // Running tasks stay at the front in their order, and ended ones move to the tail, which is
    // cut off here.
    const auto ended = std::stable_partition(retired_.begin(), retired_.end(),
                                             [](const Task& task) { return !task.finished->load(); });
    std::move(ended, retired_.end(), std::back_inserter(finished));
    retired_.erase(ended, retired_.end());
    return finished;
}

}  // namespace vellomar
