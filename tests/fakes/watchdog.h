#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace vellomar::testing {

// Runs `work` on its own thread and waits for it up to `limit`. A hang cannot be
// unwound (its threads still use what the test owns), so it ends the test
// program at once with a failure instead of waiting for the runner's time-out.
inline void finishesWithin(std::chrono::milliseconds limit, const char* what, std::function<void()> work) {
    std::packaged_task<void()> task(std::move(work));
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "HANG: %s did not finish within %lld ms\n", what, static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }
    runner.join();
    done.get();
}

}  // namespace vellomar::testing
