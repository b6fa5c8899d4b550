#pragma once

#include <chrono>
#include <stop_token>

namespace vellomar {

// Waits for the duration on a clock that keeps running while the computer
// sleeps, or less when stop is requested.
// Returns false when the wait was cut short.
bool interruptibleSleep(std::chrono::milliseconds duration, std::stop_token stopToken);

}  // namespace vellomar
