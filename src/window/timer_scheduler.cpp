/*
 * Runs each action once after the delay through QTimer::singleShot; Qt skips the action if the
 * context object is destroyed first.
 */
#include "window/timer_scheduler.h"

#include <QTimer>

namespace vellomar {

void TimerScheduler::schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) {
    QTimer::singleShot(delay, context, std::move(action));
}

}  // namespace vellomar
