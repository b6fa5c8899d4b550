#include "core/interruptible_sleep.h"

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

}  // namespace

bool interruptibleSleep(std::chrono::milliseconds duration, std::stop_token stopToken) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Slices of at most a second on the boot clock, so time spent suspended
    // counts towards the pause; the predicate never holds, only time or a stop end it.
    const auto deadline = bootTimeNow() + duration;
    while (!stopToken.stop_requested()) {
        const auto left = deadline - bootTimeNow();
        if (left <= std::chrono::nanoseconds::zero()) {
            return true;
        }
        wake.wait_for(lock, stopToken, std::min<std::chrono::nanoseconds>(left, std::chrono::seconds(1)),
                      [] { return false; });
    }
    return false;
}

}  // namespace vellomar
