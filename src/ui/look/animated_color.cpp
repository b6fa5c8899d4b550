/*
 * Blends a colour channel by channel along an AnimatedValue that runs from 0 to 1; moveTo restarts
 * from whatever colour is currently shown.
 */
#include "ui/look/animated_color.h"

#include <algorithm>

namespace vellomar {
namespace {

// Truncates toward zero and then clamps to 0..255, so a curve that overshoots cannot leave the
// channel range; from 0 to 200 at 0.5 gives 100.
int channel(int from, int to, double fraction) { return std::clamp(int(from + (to - from) * fraction), 0, 255); }

}  // namespace

AnimatedColor::AnimatedColor(QWidget* owner, const QColor& initial)
    : from_(initial), to_(initial), fraction_(owner, 1.0) {}

QColor AnimatedColor::value() const {
    if (jumped_) return to_;
    const double t = fraction_.value();
    return QColor(channel(from_.red(), to_.red(), t), channel(from_.green(), to_.green(), t),
                  channel(from_.blue(), to_.blue(), t), channel(from_.alpha(), to_.alpha(), t));
}

void AnimatedColor::moveTo(const QColor& target, std::chrono::milliseconds duration, QEasingCurve::Type ease) {
    from_ = value();
    to_ = target;
    jumped_ = motion::duration(duration) <= 0;
    if (jumped_) {
        fraction_.jumpTo(1.0);
        return;
    }
    fraction_.jumpTo(0.0);
    fraction_.moveTo(1.0, duration, ease);
}

void AnimatedColor::setOnStep(std::function<void()> onStep) {
    fraction_.setOnStep([onStep = std::move(onStep)](double) { onStep(); });
}

}  // namespace vellomar
