/*
 * Checks that a click anywhere on a wide toggle pill flips it and emits clicked, whether on the
 * switch, the label or the gap between. A switch made from code moves the knob without reporting a
 * click.
 */
#include "ui/controls/toggle_pill.h"
#include "ui/look/motion.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vellomar {
namespace {

TEST(TogglePillTest, ClickingTheLabelOrTheGapFlipsItLikeThePill) {
    // With the motion scale at 0, the knob is read at its end straight after each switch. The
    // scale goes back to 1 at the end of the test.
    motion::setScale(0);
    TogglePill pill(QStringLiteral("Embeddable"));
    pill.resize(300, 24);
    QSignalSpy clicks(&pill, &QAbstractButton::clicked);
    for (const QPoint where : {QPoint(5, 12), QPoint(150, 12), QPoint(290, 12)}) {
        const bool before = pill.isChecked();
        QTest::mouseClick(&pill, Qt::LeftButton, {}, where);
        EXPECT_NE(pill.isChecked(), before) << where.x();
    }
    EXPECT_EQ(clicks.size(), 3);
    EXPECT_EQ(pill.knobPosition(), 1.0);

    // Switched from elsewhere: the knob follows, and no user click is reported.
    pill.setChecked(false);
    EXPECT_EQ(pill.knobPosition(), 0.0);
    EXPECT_EQ(clicks.size(), 3);
    motion::setScale(1);
}

}  // namespace
}  // namespace vellomar
