#include "ui/look/motion.h"

#include <atomic>
#include <cmath>

namespace vellomar::motion {
namespace {
std::atomic<double> currentScale{1.0};
}

void setScale(double value) { currentScale = value; }
double scale() { return currentScale; }

int duration(std::chrono::milliseconds nominal) { return int(std::lround(double(nominal.count()) * scale())); }

QEasingCurve springCurve(const Spring& spring) {
    if (spring.damping >= 1.0) return QEasingCurve(QEasingCurve::OutCubic);
    QEasingCurve curve(QEasingCurve::OutBack);
    // Less damping, more overshoot; 0.7 gives a barely visible one.
    curve.setOvershoot(std::max(0.0, (1.0 - spring.damping) * 2.0));
    return curve;
}

int duration(const Spring& spring) { return duration(spring.response * 2); }

}  // namespace vellomar::motion
