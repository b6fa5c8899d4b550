#pragma once

#include "window/scheduler.h"

namespace vellomar {

// Real time on the Qt event loop: the scheduler the program runs on.
class TimerScheduler final : public Scheduler {
public:
    void schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) override;
};

}  // namespace vellomar
