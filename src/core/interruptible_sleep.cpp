#include "core/interruptible_sleep.h"

#include <condition_variable>
#include <mutex>

namespace vellomar {

bool interruptibleSleep(std::chrono::milliseconds duration, std::stop_token stopToken) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate never holds: only the time-out or a stop request end the wait.
    wake.wait_for(lock, stopToken, duration, [] { return false; });
    return !stopToken.stop_requested();
}

}  // namespace vellomar
