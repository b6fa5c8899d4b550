#pragma once

#include "ui/look/motion.h"

#include <QEasingCurve>
#include <QVariantAnimation>

#include <chrono>
#include <functional>

class QWidget;

namespace vellomar {

// A number a widget draws from, moved to each new target by an animation (a
// spring, or an eased run of fixed length) that repaints the widget on every
// step. With no time to run (motion scaled to zero) it jumps to the target.
class AnimatedValue {
public:
    explicit AnimatedValue(QWidget* owner, double initial = 0);
    AnimatedValue(const AnimatedValue&) = delete;
    AnimatedValue& operator=(const AnimatedValue&) = delete;

    double value() const { return value_; }
    double target() const { return target_; }
    bool running() const { return animation_.state() == QAbstractAnimation::Running; }

    // A move to the target it already heads for changes nothing.
    void moveTo(double target, const motion::Spring& spring);
    void moveTo(double target, std::chrono::milliseconds duration, QEasingCurve::Type ease = QEasingCurve::InOutQuad);
    void jumpTo(double target);
    // Runs after each step, before the repaint: for values that move more than a picture.
    void setOnStep(std::function<void(double)> onStep) { onStep_ = std::move(onStep); }
    // The motion itself, for tests that step through it.
    QVariantAnimation& animation() { return animation_; }

private:
    void run(double target, int duration, const QEasingCurve& curve);
    void show(double value);

    QWidget* owner_;
    double value_;
    double target_;
    QVariantAnimation animation_;
    std::function<void(double)> onStep_;
};

}  // namespace vellomar
