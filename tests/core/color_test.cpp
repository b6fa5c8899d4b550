#include "core/color.h"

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

TEST(Color, ReadsHexTextAsTheParserDoes) {
    struct Case {
        const char* text;
        int red, green, blue;
    };
    const Case cases[] = {
        {"#F5C800", 245, 200, 0}, {"F5C800", 245, 200, 0},   {"#F5C800#", 245, 200, 0}, {"", 0, 0, 0},
        {"#", 0, 0, 0},           {"zz", 0, 0, 0},           {"#FFF", 0, 15, 255},      {"#80FF0000", 255, 0, 0},
        {"#12GG34", 0, 0, 18},    {" #FFFFFF", 0, 0, 0},     {"0xff00ff", 255, 0, 255}, {"##abcdef##", 171, 205, 239},
        {"\n 3dc8ec", 61, 200, 236}, {"FFFFFFFFFFFFFFFFFFFF", 255, 255, 255},
    };
    for (const auto& c : cases) {
        expectBytes(Color::fromHex(QString::fromUtf8(c.text)), c.red, c.green, c.blue, c.text);
    }
}
