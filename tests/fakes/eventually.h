#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace vellomar::testing {

// Waits in small steps, up to a generous real-time limit (a busy machine can
// slow a long exchange with a fake a lot), for a condition
// that the code under test makes true on its own threads.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace vellomar::testing
