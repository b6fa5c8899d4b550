/*
 * Runs the single-shot timer on a Linux timerfd on CLOCK_BOOTTIME, watched by a QSocketNotifier
 * that calls fire when the descriptor turns readable. If that clock is refused, a precise
 * single-shot QTimer calls fire instead. Both paths share active_: start sets it, stop and fire
 * clear it, and fire emits timeout only while it is set.
 */
#include "platform/boot_clock_timer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace vellomar {

BootClockTimer::BootClockTimer(QObject* parent) : QObject(parent) {
    // Non-blocking, so the reads in fire and stop return at once when no expiration is pending.
    timer_.reset(::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC));
    if (timer_.valid()) {
        notifier_ = new QSocketNotifier(timer_.get(), QSocketNotifier::Read, this);
        // The notifier stays off until start arms the descriptor.
        notifier_->setEnabled(false);
        connect(notifier_, &QSocketNotifier::activated, this, &BootClockTimer::fire);
    } else {
        fallback_ = new QTimer(this);
        fallback_->setSingleShot(true);
        fallback_->setTimerType(Qt::PreciseTimer);
        connect(fallback_, &QTimer::timeout, this, &BootClockTimer::fire);
    }
}

BootClockTimer::~BootClockTimer() {
    // The notifier goes before the descriptor it watches.
    delete notifier_;
}

void BootClockTimer::start(std::chrono::nanoseconds delay) {
    active_ = true;
    if (fallback_) {
        // The fallback rounds up to whole milliseconds, so 1.5 ms waits 2 ms, and a negative delay
        // becomes 0.
        fallback_->start(std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, std::chrono::nanoseconds(0))));
        return;
    }
    // An all-zero value would disarm the timer, so the shortest pause is one nanosecond.
    const auto ns = std::max<std::int64_t>(delay.count(), 1);
    itimerspec due{};
    // Example: 2.5 s is 2500000000 ns, giving tv_sec 2 and tv_nsec 500000000. it_interval stays
    // zero, so the timer fires once.
    due.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    due.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    ::timerfd_settime(timer_.get(), 0, &due, nullptr);
    notifier_->setEnabled(true);
}

void BootClockTimer::stop() {
    active_ = false;
    if (fallback_) {
        fallback_->stop();
        return;
    }
    const itimerspec disarm{};
    ::timerfd_settime(timer_.get(), 0, &disarm, nullptr);
    notifier_->setEnabled(false);
    // Consumes an expiration already counted, so a descriptor left readable cannot wake the
    // notifier after a later start.
    std::uint64_t expirations = 0;
    [[maybe_unused]] const auto drained = ::read(timer_.get(), &expirations, sizeof expirations);
}

void BootClockTimer::fire() {
    if (!fallback_) {
        std::uint64_t expirations = 0;
        if (::read(timer_.get(), &expirations, sizeof expirations) != sizeof expirations) {
            return;  // disarmed or re-armed since the notifier woke up
        }
        // The notifier goes off once the expiration is read, because the timer is single-shot.
        notifier_->setEnabled(false);
    }
    // A fallback tick that lands after stop finds active_ cleared and emits nothing.
    if (!active_) {
        return;
    }
    active_ = false;
    Q_EMIT timeout();
}

}  // namespace vellomar
