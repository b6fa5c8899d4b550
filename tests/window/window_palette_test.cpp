/*
 * Fixes the exact red, green and blue bytes of the three brand colours, so any change to the
 * palette fails here.
 */
#include "window/window_palette.h"

#include "core/expect_color_bytes.h"

#include <gtest/gtest.h>

using namespace vellomar;

TEST(WindowPalette, BrandColoursKeepTheirBytes) {
    vellomar::testing::expectColorBytes(window_palette::yellowColor(), 245, 200, 0, "yellow");
    vellomar::testing::expectColorBytes(window_palette::amberColor(), 218, 168, 0, "amber");
    vellomar::testing::expectColorBytes(window_palette::windowBlueColor(), 61, 200, 236, "blue");
}
