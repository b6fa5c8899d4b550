#pragma once

#include "core/color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vellomar::testing {

// A colour as the 8-bit channels it is drawn with, fully opaque.
inline void expectColorBytes(const Color& color, int red, int green, int blue, const char* text) {
    EXPECT_EQ(std::lround(color.red * 255), red) << text;
    EXPECT_EQ(std::lround(color.green * 255), green) << text;
    EXPECT_EQ(std::lround(color.blue * 255), blue) << text;
    EXPECT_EQ(color.opacity, 1.0) << text;
}

}  // namespace vellomar::testing
