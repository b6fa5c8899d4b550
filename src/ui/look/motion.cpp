#include "ui/look/motion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <array>
#include <utility>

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
        return 1.0 -
               std::exp(-damping * omegaT) * (std::cos(swing * omegaT) + damping / swing * std::sin(swing * omegaT));
    }
    if (damping == 1.0) return 1.0 - std::exp(-omegaT) * (1.0 + omegaT);
    const double swing = std::sqrt(damping * damping - 1.0);
    return 1.0 -
           std::exp(-damping * omegaT) * (std::cosh(swing * omegaT) + damping / swing * std::sinh(swing * omegaT));
}

// The curve runs over two responses (see duration()), that is two undamped
// swings: by then a spring damped 0.5 or more has settled.
constexpr double swings = 2.0;

template <int dampingPercent>
qreal springEase(qreal progress) {
    if (progress >= 1.0) return 1.0;
    return springPosition(dampingPercent / 100.0, 2.0 * M_PI * swings * progress);
}

// An easing function cannot carry the damping, so there is one per 0.05 step.
using Ease = qreal (*)(qreal);
template <int... steps>
constexpr std::array<Ease, sizeof...(steps)> easeTable(std::integer_sequence<int, steps...>) {
    return {&springEase<(steps + 1) * 5>...};
}
constexpr auto eases = easeTable(std::make_integer_sequence<int, 40>());

}  // namespace

QEasingCurve springCurve(const Spring& spring) {
    const long step = std::clamp(std::lround(spring.damping * 20.0), 1L, 40L);
    QEasingCurve curve;
    curve.setCustomType(eases[std::size_t(step - 1)]);
    return curve;
}

int duration(const Spring& spring) { return duration(spring.response * 2); }

void animate(QVariantAnimation& animation, double from, double to, int duration, const QEasingCurve& curve) {
    animation.stop();
    if (duration <= 0) {
        Q_EMIT animation.valueChanged(to);
        return;
    }
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.setDuration(duration);
    animation.setEasingCurve(curve);
    animation.start();
}

}  // namespace vellomar::motion
