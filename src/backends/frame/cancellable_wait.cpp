#include "backends/frame/cancellable_wait.h"

#include "backends/frame/task_cancelled.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <time.h>

namespace vellomar {
namespace {

std::chrono::nanoseconds bootTimeNow() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Sleeps in slices of at most a second so that time spent suspended counts
// towards the pause; a stop request wakes it at once.
void bootTimePause(std::chrono::milliseconds duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    const auto deadline = bootTimeNow() + duration;
    while (!stop.stop_requested()) {
        const auto left = deadline - bootTimeNow();
        if (left <= std::chrono::nanoseconds::zero()) {
            return;
        }
        wake.wait_for(lock, stop, std::min<std::chrono::nanoseconds>(left, std::chrono::seconds(1)),
                      [] { return false; });
    }
}

}  // namespace

CancellableWait::CancellableWait()
    : CancellableWait(bootTimePause, [] { return QDateTime::currentDateTimeUtc(); }) {}

CancellableWait::CancellableWait(Sleeper sleeper, Clock clock)
    : sleeper_(std::move(sleeper)), clock_(std::move(clock)) {}

void CancellableWait::throwIfCancelled(const std::stop_token& stop) {
    if (stop.stop_requested()) {
        throw TaskCancelled();
    }
}

void CancellableWait::pause(std::chrono::milliseconds duration, const std::stop_token& stop) const {
    throwIfCancelled(stop);
    sleeper_(duration, stop);
    throwIfCancelled(stop);
}

HttpResponse CancellableWait::send(const HttpClient& client, HttpRequest request, const std::stop_token& stop) const {
    throwIfCancelled(stop);
    request.stopToken = stop;
    try {
        return client.send(request);
    } catch (const NetworkError& error) {
        if (error.kind() == NetworkError::Kind::cancelled && stop.stop_requested()) {
            throw TaskCancelled();
        }
        throw;
    }
}

}  // namespace vellomar
