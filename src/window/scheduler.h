#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace vellomar {

// Every delay of the window logic goes through one of these, so tests can
// advance time by hand instead of waiting.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Runs `action` once on the main thread after `delay`; never once `context`
    // has been destroyed.
    virtual void schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) = 0;
};

}  // namespace vellomar
