/*
 * Paints the pill switch into a transparent image of its own size and samples single pixels to see
 * where the knob rests, what colour the uncovered capsule shows and that a corner stays clear.
 */
#include "ui/controls/pill_switch.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vellomar {
namespace {

// The knob's centre sits 2.5 + 6.5 in from the capsule's end it rests at.
TEST(PillSwitchTest, TheKnobRestsAtTheLeadingEndOffAndTheTrailingEndOnOverItsFill) {
    struct Case {
        bool on;
        double knob;
        QColor fill;
        int knobX;
        int bareX;
    };
    const QColor off = theme::hex(QStringLiteral("#1a7a98"));
    // Off puts the white knob at x 9 and leaves x 23 showing the off fill; on swaps the two
    // positions, and the fill turns yellow.
    for (const Case& c : {Case{false, 0.0, off, 9, 23}, Case{true, 1.0, palette::yellow(), 23, 9}}) {
        QImage image(int(pillSwitchWidth), int(pillSwitchHeight), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintPillSwitch(painter, QRectF(0, 0, pillSwitchWidth, pillSwitchHeight), c.on, c.knob);
        painter.end();
        EXPECT_EQ(image.pixelColor(c.knobX, 8), QColor(Qt::white)) << c.on;
        EXPECT_EQ(image.pixelColor(c.bareX, 8), c.fill) << c.on;
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corners are round";
    }
}

}  // namespace
}  // namespace vellomar
