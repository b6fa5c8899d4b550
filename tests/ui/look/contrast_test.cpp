/*
 * Checks the contrast helper against colour pairs whose ratios are known under the WCAG luminance
 * formula, each within 0.01.
 */
#include "contrast.h"

#include <gtest/gtest.h>

namespace vellomar::testing {
namespace {

TEST(ContrastTest, ReadsKnownPairsAsTheWebsRulesDo) {
    const struct {
        const char* text;
        const char* ground;
        double ratio;
    } cases[] = {
        {"#000000", "#FFFFFF", 21.0}, {"#FFFFFF", "#000000", 21.0}, {"#777777", "#777777", 1.0},
        {"#767676", "#FFFFFF", 4.54}, {"#777777", "#FFFFFF", 4.48}, {"#FF0000", "#FFFFFF", 4.0},
        {"#0000FF", "#FFFFFF", 8.59},
    };
    // Black on white and white on black both give 21, so the order of text and ground does not
    // change the ratio.
    for (const auto& c : cases) {
        EXPECT_NEAR(contrast(QColor(QLatin1String(c.text)), QColor(QLatin1String(c.ground))), c.ratio, 0.01)
            << c.text << " on " << c.ground;
    }
}

}  // namespace
}  // namespace vellomar::testing
