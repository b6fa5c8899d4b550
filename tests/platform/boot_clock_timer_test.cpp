/*
 * Checks that BootClockTimer fires once after its delay, that stop cancels it, and that a new
 * start replaces the pending countdown, pumping the Qt event loop meanwhile.
 */
#include "platform/boot_clock_timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace vellomar;
using namespace std::chrono_literals;

namespace {

void spin(std::chrono::milliseconds span) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Pumps events until done holds or 5 s pass, then asks once more, so a success at the limit still
// counts.
bool spinUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

}  // namespace

TEST(BootClockTimer, FiresOnceAfterItsDelay) {
    BootClockTimer timer;
    int fired = 0;
    QObject::connect(&timer, &BootClockTimer::timeout, [&] { ++fired; });
    timer.start(0ns);
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(spinUntil([&] { return fired == 1; }));
    EXPECT_FALSE(timer.isActive());

    QElapsedTimer waited;
    waited.start();
    timer.start(200ms);
    EXPECT_TRUE(spinUntil([&] { return fired == 2; }));
    EXPECT_GE(waited.elapsed(), 200);
    // A further 20 ms without a second timeout shows the timer fires only once.
    spin(20ms);
    EXPECT_EQ(fired, 2);
}

TEST(BootClockTimer, StopAndRestartReplaceThePendingTimeout) {
    BootClockTimer timer;
    int fired = 0;
    QObject::connect(&timer, &BootClockTimer::timeout, [&] { ++fired; });
    timer.start(1ms);
    timer.stop();
    spin(20ms);
    EXPECT_EQ(fired, 0);

    timer.start(1ms);
    timer.start(1h);  // a restart drops the earlier countdown
    spin(20ms);
    EXPECT_EQ(fired, 0);
    // Still active because the one-hour countdown is pending.
    EXPECT_TRUE(timer.isActive());
}
