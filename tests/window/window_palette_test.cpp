#include "window/window_palette.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vellomar;

namespace {
void expectBytes(const Color& color, int red, int green, int blue, const char* text) {
    EXPECT_EQ(std::lround(color.red * 255), red) << text;
    EXPECT_EQ(std::lround(color.green * 255), green) << text;
    EXPECT_EQ(std::lround(color.blue * 255), blue) << text;
    EXPECT_EQ(color.opacity, 1.0) << text;
}
}  // namespace

TEST(WindowPalette, BrandColoursKeepTheirBytes) {
    expectBytes(window_palette::yellowColor(), 245, 200, 0, "yellow");
    expectBytes(window_palette::amberColor(), 218, 168, 0, "amber");
    expectBytes(window_palette::windowBlueColor(), 61, 200, 236, "blue");
}
