/*
 * Tests the motion helpers. A spring easing curve must drive a real QVariantAnimation all the way
 * to its end value. Its shape must overshoot as far as its damping predicts, start at 0 and end at
 * 1. The global scale must stretch every duration, and a scale of zero must end animations at
 * once.
 */
#include "ui/look/motion.h"

#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace vellomar {
namespace {

// A spline-based curve once made every animation crash as it was given its start value.
TEST(MotionTest, AnAnimationOnASpringCurveRunsToItsEnd) {
    QVariantAnimation animation;
    animation.setEasingCurve(motion::springCurve({std::chrono::milliseconds(300), 0.8}));
    animation.setStartValue(0.0);
    animation.setEndValue(90.0);
    // The animation's length is its own 30 ms, apart from the spring's 300 ms, so the wait for it
    // to stop stays short.
    animation.setDuration(30);
    animation.start();
    // QTRY_COMPARE keeps processing events until the state matches or its timeout runs out.
    QTRY_COMPARE(animation.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(animation.currentValue().toDouble(), 90.0);
}

TEST(MotionTest, ASpringCurveOvershootsAsItsDampingSaysAndSettlesOnTheTarget) {
    struct Case {
        double damping;
        double minPeak;
        double maxPeak;
    };
    // An underdamped spring's first peak overshoots by exp(-pi * d / sqrt(1 - d^2)).
    for (const Case& c : {Case{0.5, 1.14, 1.19}, Case{0.7, 1.035, 1.06}, Case{1.0, 0.99, 1.0}, Case{1.5, 0.9, 1.0}}) {
        const QEasingCurve curve = motion::springCurve({std::chrono::milliseconds(220), c.damping});
        double peak = 0;
        double previous = 0;
        bool monotonic = true;
        // Sampling 401 evenly spaced points finds the peak and checks whether the curve ever falls
        // back.
        for (int step = 0; step <= 400; ++step) {
            const double value = curve.valueForProgress(step / 400.0);
            peak = std::max(peak, value);
            // The 1e-9 tolerance lets floating-point wobble near the settled value still count as
            // monotonic.
            if (value < previous - 1e-9) monotonic = false;
            previous = value;
        }
        EXPECT_NEAR(curve.valueForProgress(0), 0, 1e-9) << c.damping;
        EXPECT_NEAR(curve.valueForProgress(1), 1, 1e-9) << c.damping;
        EXPECT_GE(peak, c.minPeak) << c.damping;
        EXPECT_LE(peak, c.maxPeak + 1e-9) << c.damping;
        if (c.damping >= 1.0) {
            EXPECT_TRUE(monotonic) << c.damping;
        }
    }
}

TEST(MotionTest, TheScaleStretchesEveryDurationAndZeroEndsAnimationsAtOnce) {
    const motion::Spring spring{std::chrono::milliseconds(220), 0.7};
    // At scale 1 the 220 ms spring gives 440 ms and a plain 150 ms stays 150. At scale 0 both give
    // 0.
    EXPECT_EQ(motion::duration(spring), 440);
    motion::setScale(0);
    EXPECT_EQ(motion::duration(spring), 0);
    EXPECT_EQ(motion::duration(std::chrono::milliseconds(150)), 0);
    motion::setScale(1);
    EXPECT_EQ(motion::duration(std::chrono::milliseconds(150)), 150);
}

}  // namespace
}  // namespace vellomar
