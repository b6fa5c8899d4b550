/*
 * Holds a double that a widget paints from. A QVariantAnimation drives it, and each animation
 * value goes through show, which stores it, calls the step hook and asks the owner to repaint.
 */
#include "ui/look/animated_value.h"

#include <QWidget>

namespace vellomar {

AnimatedValue::AnimatedValue(QWidget* owner, double initial) : owner_(owner), value_(initial), target_(initial) {
    // The owner is the connection's context, so the connection ends when the owner is destroyed.
    QObject::connect(&animation_, &QVariantAnimation::valueChanged, owner_,
                     [this](const QVariant& value) { show(value.toDouble()); });
}

void AnimatedValue::moveTo(double target, const motion::Spring& spring) {
    if (target == target_) return;
    run(target, motion::duration(spring), motion::springCurve(spring));
}

void AnimatedValue::moveTo(double target, std::chrono::milliseconds duration, QEasingCurve::Type ease) {
    if (target == target_) return;
    run(target, motion::duration(duration), QEasingCurve(ease));
}

void AnimatedValue::jumpTo(double target) {
    animation_.stop();
    target_ = target;
    show(target);
}

void AnimatedValue::run(double target, int duration, const QEasingCurve& curve) {
    // Set before animating, so a repeated moveTo to this target returns early even while the
    // animation runs.
    target_ = target;
    motion::animate(animation_, value_, target, duration, curve);
}

void AnimatedValue::show(double value) {
    value_ = value;
    if (onStep_) onStep_(value);
    owner_->update();
}

}  // namespace vellomar
