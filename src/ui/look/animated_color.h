#pragma once

#include "ui/look/animated_value.h"

#include <QColor>

#include <chrono>
#include <functional>

class QWidget;

namespace vellomar {

// A colour a widget draws from, faded to each new target along an
// AnimatedValue. Each move starts afresh from the colour shown, even towards
// the target it already heads for, and steps through whole 8-bit channels as
// Qt's own colour animation does; with no time to run it takes the target as given.
class AnimatedColor {
public:
    AnimatedColor(QWidget* owner, const QColor& initial);

    QColor value() const;
    void moveTo(const QColor& target, std::chrono::milliseconds duration,
                QEasingCurve::Type ease = QEasingCurve::InOutQuad);
    // Runs after each step, before the owner's repaint.
    void setOnStep(std::function<void()> onStep);
    // The motion itself, for tests that step through it.
    QVariantAnimation& animation() { return fraction_.animation(); }

private:
    QColor from_;
    QColor to_;
    // Set when the target was taken at once: shown exactly, not stepped.
    bool jumped_ = true;
    // 0 at from_, 1 at to_.
    AnimatedValue fraction_;
};

}  // namespace vellomar
