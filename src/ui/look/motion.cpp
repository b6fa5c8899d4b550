#include "ui/look/motion.h"

#include <QPointF>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace vellomar::motion {
namespace {
std::atomic<double> currentScale{1.0};
}

void setScale(double value) { currentScale = value; }
double scale() { return currentScale; }

int duration(std::chrono::milliseconds nominal) { return int(std::lround(double(nominal.count()) * scale())); }

namespace {

// Position of a spring released from 0 towards 1, `omegaT` radians of its
// undamped swing after release.
double springPosition(double damping, double omegaT) {
    if (damping < 1.0) {
        const double swing = std::sqrt(1.0 - damping * damping);
        return 1.0 - std::exp(-damping * omegaT) *
                         (std::cos(swing * omegaT) + damping / swing * std::sin(swing * omegaT));
    }
    if (damping == 1.0) return 1.0 - std::exp(-omegaT) * (1.0 + omegaT);
    const double swing = std::sqrt(damping * damping - 1.0);
    return 1.0 - std::exp(-damping * omegaT) *
                     (std::cosh(swing * omegaT) + damping / swing * std::sinh(swing * omegaT));
}

}  // namespace

QEasingCurve springCurve(const Spring& spring) {
    // The curve runs over two responses (see duration()), that is two undamped
    // swings: by then a spring damped 0.5 or more has settled. It is sampled and
    // passed through a Catmull-Rom spline so overshoot and settling keep the
    // spring's own shape.
    const double damping = std::max(0.05, spring.damping);
    constexpr int segments = 32;
    constexpr double swings = 2.0;
    std::vector<QPointF> points;
    points.reserve(segments + 1);
    for (int i = 0; i <= segments; ++i) {
        const double progress = double(i) / segments;
        points.emplace_back(progress, springPosition(damping, 2.0 * M_PI * swings * progress));
    }
    points.back().setY(1.0);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    for (int i = 0; i < segments; ++i) {
        const QPointF before = points[std::max(0, i - 1)];
        const QPointF from = points[i];
        const QPointF to = points[i + 1];
        const QPointF after = points[std::min(segments, i + 2)];
        curve.addCubicBezierSegment(from + (to - before) / 6.0, to - (after - from) / 6.0, to);
    }
    return curve;
}

int duration(const Spring& spring) { return duration(spring.response * 2); }

}  // namespace vellomar::motion
