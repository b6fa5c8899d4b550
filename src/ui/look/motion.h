#pragma once

#include <QEasingCurve>
#include <QVariantAnimation>

#include <chrono>

namespace vellomar {

// Durations of the window's animations. Tests set the scale to zero so every
// animation ends at once; the application keeps 1.
namespace motion {

void setScale(double scale);
double scale();
// A duration in milliseconds after scaling.
int duration(std::chrono::milliseconds nominal);

// A spring becomes an easing curve with the spring's own motion over a fixed
// time of two responses: `response` is the period of its undamped swing,
// `damping` the fraction of critical damping (below 1 it overshoots a little).
struct Spring {
    std::chrono::milliseconds response;
    double damping;
};
QEasingCurve springCurve(const Spring& spring);
int duration(const Spring& spring);

// Runs `animation` from `from` to `to`; with no time to run (a zero duration)
// it stops and hands `to` to the animation's listeners at once.
void animate(QVariantAnimation& animation, double from, double to, int duration, const QEasingCurve& curve);

}  // namespace motion
}  // namespace vellomar
