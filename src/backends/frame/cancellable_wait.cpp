/*
 * Wraps pauses and HTTP sends so that a requested stop comes out as TaskCancelled. The default
 * constructor sleeps with interruptibleSleep and reads the UTC clock; the other constructor takes
 * both from the caller.
 */
#include "backends/frame/cancellable_wait.h"

#include "backends/frame/task_cancelled.h"
#include "core/interruptible_sleep.h"

namespace vellomar {

CancellableWait::CancellableWait()
    : CancellableWait([](std::chrono::milliseconds duration,
                         std::stop_token stop) { interruptibleSleep(duration, std::move(stop)); },
                      [] { return QDateTime::currentDateTimeUtc(); }) {}

CancellableWait::CancellableWait(Sleeper sleeper, Clock clock)
    : sleeper_(std::move(sleeper)), clock_(std::move(clock)) {}

void CancellableWait::throwIfCancelled(const std::stop_token& stop) {
    if (stop.stop_requested()) {
        throw TaskCancelled();
    }
}

void CancellableWait::pause(std::chrono::milliseconds duration, const std::stop_token& stop) const {
    // Checked before and after, so a stop that comes during the sleep is raised once the sleeper
    // returns.
    throwIfCancelled(stop);
    sleeper_(duration, stop);
    throwIfCancelled(stop);
}

HttpResponse CancellableWait::send(const HttpClient& client, HttpRequest request, const std::stop_token& stop) const {
    throwIfCancelled(stop);
    // The request carries the token, so the client can abort the transfer.
    request.stopToken = stop;
    try {
        return client.send(request);
    } catch (const NetworkError& error) {
        // Only a cancelled transfer with a stop requested becomes TaskCancelled; a cancellation
        // without one is rethrown as a NetworkError.
        if (error.kind() == NetworkError::Kind::cancelled && stop.stop_requested()) {
            throw TaskCancelled();
        }
        throw;
    }
}

}  // namespace vellomar
