/*
 * Paints a toggle switch: a capsule whose colour blends from deep blue to yellow by `on`, and a
 * white knob with a faint shadow placed along the capsule by `knob`.
 */
#include "ui/controls/pill_switch.h"

#include "ui/look/palette.h"
#include "ui/look/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vellomar {

void paintPillSwitch(QPainter& painter, const QRectF& capsule, double on, double knob) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::blend(palette::deepBlue(), palette::yellow(), on));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const double diameter = 13;
    const double inset = 2.5;
    // The knob travels over the width minus both insets and its diameter. In a 36-wide capsule
    // that is 18, so a knob of 0.5 sits 2.5 + 9 from the left.
    const double left = capsule.left() + inset + knob * (capsule.width() - 2 * inset - diameter);
    const QRectF knobRect(left, capsule.center().y() - diameter / 2, diameter, diameter);
    // The shadow is black at 15% opacity, one pixel lower and a pixel wider than the knob.
    painter.setBrush(palette::black.alpha(int(0.15 * 255)));
    painter.drawEllipse(knobRect.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(palette::white());
    painter.drawEllipse(knobRect);
    painter.restore();
}

}  // namespace vellomar
