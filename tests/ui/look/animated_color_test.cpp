/*
 * Checks AnimatedColor, a colour tween owned by a widget. The first test holds its steps to those
 * of a plain QVariantAnimation with the same ends, duration and InOutQuad curve. The second holds
 * that each moveTo restarts from the colour on screen. The third holds that with the motion scale
 * at zero it lands on the target at once and fires its step callback once. The fixture supplies an
 * owner widget and two colours, and puts the global motion scale back afterwards.
 */
#include "ui/look/animated_color.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace vellomar {
namespace {

using std::chrono::milliseconds;

struct AnimatedColorTest : ::testing::Test {
    // motion::setScale is global, so restoring 1 here stops the zero set by the last test from
    // cutting every later test's animations to nothing.
    void TearDown() override { motion::setScale(1); }

    static QColor faint() {
        QColor colour(10, 42, 53);
        // The partly transparent start colour makes every comparison cover alpha as well as red,
        // green and blue.
        colour.setAlphaF(0.3);
        return colour;
    }

    QWidget owner;
    const QColor amber{0xF5, 0xA6, 0x23};
};

// The borders it replaced were Qt's own colour animations; a step off by one
// channel value changes the pictures.
TEST_F(AnimatedColorTest, StepsThroughTheSameColoursAsQtsOwnColourAnimation) {
    AnimatedColor colour(&owner, faint());
    colour.moveTo(amber, milliseconds(150));
    QVariantAnimation reference;
    reference.setStartValue(faint());
    reference.setEndValue(amber);
    reference.setDuration(150);
    reference.setEasingCurve(QEasingCurve::InOutQuad);
    ASSERT_EQ(colour.animation().duration(), 150);
    // Besides the ends and the midpoint, 1 and 149 sit next to each end, where the eased progress
    // is smallest or closest to done.
    for (const int time : {0, 1, 37, 75, 112, 149, 150}) {
        colour.animation().setCurrentTime(time);
        reference.setCurrentTime(time);
        EXPECT_EQ(colour.value(), reference.currentValue().value<QColor>()) << time;
    }
}

TEST_F(AnimatedColorTest, EveryMoveStartsAfreshFromTheColourShown) {
    AnimatedColor colour(&owner, faint());
    colour.moveTo(amber, milliseconds(150));
    colour.animation().setCurrentTime(75);
    const QColor halfway = colour.value();
    // A second move to the same target still restarts: the clock goes back to 0 from the halfway
    // colour, so the value does not jump at the call.
    colour.moveTo(amber, milliseconds(150));
    EXPECT_EQ(colour.animation().currentTime(), 0);
    EXPECT_EQ(colour.animation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(colour.value(), halfway);
    colour.animation().setCurrentTime(150);
    EXPECT_EQ(colour.value(), amber);
}

TEST_F(AnimatedColorTest, WithNoTimeToRunItTakesTheTargetAsGivenAndSaysSo) {
    motion::setScale(0);
    AnimatedColor colour(&owner, amber);
    int steps = 0;
    colour.setOnStep([&] { ++steps; });
    colour.moveTo(faint(), milliseconds(150));
    // Exactly, not rounded through 8-bit channels.
    EXPECT_EQ(colour.value(), faint());
    // One step call for the jump shows that watchers hear of the change even though no animation
    // ran.
    EXPECT_EQ(steps, 1);
}

}  // namespace
}  // namespace vellomar
