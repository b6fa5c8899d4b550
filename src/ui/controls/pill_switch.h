#pragma once

#include <QRectF>

class QPainter;

namespace vellomar {

// The on/off capsule shared by the pill toggles and the platform cards:
// 32 by 18, yellow when on and the deep blue when off, a white knob inset 2.5.
// `on` runs from 0 (off colour) to 1 (on colour), blending between, so the
// colour can move with the same spring as `knob`, which runs from 0 (leading
// end, off) to 1 (trailing end, on).
void paintPillSwitch(QPainter& painter, const QRectF& capsule, double on, double knob);

constexpr double pillSwitchWidth = 32;
constexpr double pillSwitchHeight = 18;

}  // namespace vellomar
