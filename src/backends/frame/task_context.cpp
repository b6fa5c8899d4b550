/*
 * Binds a task to its frame: each wait goes to the frame's shared CancellableWait with this task's
 * own stop token, and each state write or progress report is tagged with the task's kind and
 * generation, so the frame can refuse one that comes from a replaced task.
 */
#include "backends/frame/task_context.h"

#include "backends/frame/backend_frame.h"
#include "backends/frame/upload_run.h"

namespace vellomar {

TaskContext::TaskContext(BackendFrame& frame, Kind kind, std::uint64_t generation, std::stop_token stop)
    : frame_(frame), kind_(kind), generation_(generation), stop_(std::move(stop)) {}

void TaskContext::throwIfCancelled() const { CancellableWait::throwIfCancelled(stop_); }

void TaskContext::pause(std::chrono::milliseconds duration) const { frame_.waits().pause(duration, stop_); }

HttpResponse TaskContext::send(const HttpClient& client, HttpRequest request) const {
    return frame_.waits().send(client, std::move(request), stop_);
}

bool TaskContext::ifCurrent(const std::function<void()>& write) const {
    return frame_.writeIfCurrent(kind_, generation_, write);
}

void UploadRun::setProgress(int percent, const QString& message) const { frame_.report(generation_, percent, message); }

}  // namespace vellomar
