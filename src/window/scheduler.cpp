/*
 * Supplies the real Scheduler: one process-wide instance whose schedule hands each action to a
 * QTimer single shot bound to the context object.
 */
#include "window/scheduler.h"

#include <QTimer>

namespace vellomar {
namespace {

class TimerScheduler final : public Scheduler {
public:
    void schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) override {
        QTimer::singleShot(delay, context, std::move(action));
    }
};

}  // namespace

Scheduler& Scheduler::system() {
    static TimerScheduler scheduler;
    return scheduler;
}

}  // namespace vellomar
