#pragma once

#include <QEasingCurve>

#include <chrono>

namespace vellomar {

// Durations of the window's animations. Tests set the scale to zero so every
// animation ends at once; the application keeps 1.
namespace motion {

void setScale(double scale);
double scale();
// A duration in milliseconds after scaling.
int duration(std::chrono::milliseconds nominal);

// Springs become an easing curve over a fixed time: `response` is the time the
// spring takes, `damping` below 1 overshoots a little.
struct Spring {
    std::chrono::milliseconds response;
    double damping;
};
QEasingCurve springCurve(const Spring& spring);
int duration(const Spring& spring);

}  // namespace motion
}  // namespace vellomar
