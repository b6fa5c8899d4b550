/*
 * Checks that interruptibleSleep returns true after sleeping its full time when no stop is
 * requested, and returns false long before its duration once another thread requests a stop.
 */
#include "core/interruptible_sleep.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vellomar;
using namespace std::chrono_literals;

TEST(InterruptibleSleep, WaitsItsTimeUnlessStopIsRequested) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(interruptibleSleep(20ms, {}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);

    std::stop_source stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(20ms);
        stop.request_stop();
    });
    const auto interrupted = std::chrono::steady_clock::now();
    // The stopper requests the stop after 20 ms, so a 60 s sleep ending within 10 s shows the wait
    // was cut short and did not run out.
    EXPECT_FALSE(interruptibleSleep(60s, stop.get_token()));
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 10s);
}
