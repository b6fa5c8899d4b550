/*
 * Checks Color::fromHex against a table of texts and the 8-bit channels they must give, covering
 * hashes, an 0x prefix, short, long, invalid and whitespace-padded input.
 */
#include "core/color.h"

#include "core/expect_color_bytes.h"

#include <gtest/gtest.h>

using namespace vellomar;

TEST(Color, ReadsHexTextAsTheParserDoes) {
    struct Case {
        const char* text;
        int red, green, blue;
    };
    // The expected bytes are the parser's exact results; for instance #FFF gives 0, 15, 255, and a
    // leading space gives black.
    const Case cases[] = {
        {"#F5C800", 245, 200, 0},
        {"F5C800", 245, 200, 0},
        {"#F5C800#", 245, 200, 0},
        {"", 0, 0, 0},
        {"#", 0, 0, 0},
        {"zz", 0, 0, 0},
        {"#FFF", 0, 15, 255},
        {"#80FF0000", 255, 0, 0},
        {"#12GG34", 0, 0, 18},
        {" #FFFFFF", 0, 0, 0},
        {"0xff00ff", 255, 0, 255},
        {"##abcdef##", 171, 205, 239},
        {"\n 3dc8ec", 61, 200, 236},
        {"FFFFFFFFFFFFFFFFFFFF", 255, 255, 255},
    };
    for (const auto& c : cases) {
        vellomar::testing::expectColorBytes(Color::fromHex(QString::fromUtf8(c.text)), c.red, c.green, c.blue, c.text);
    }
}
