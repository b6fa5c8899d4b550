#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

namespace vellomar::testing {

// The relative luminance of an opaque colour, as the web's contrast rules define it.
inline double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// How far apart two opaque colours read, from 1:1 (the same) to 21:1 (black on
// white); text wants at least 4.5:1.
inline double contrast(const QColor& a, const QColor& b) {
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

}  // namespace vellomar::testing
