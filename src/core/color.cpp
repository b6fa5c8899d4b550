/*
 * Parses hex colour text into a Color. fromHex strips '#' from both ends, and scanHex reads the
 * number that follows. The low 24 bits are then split into red, green and blue, each divided by
 * 255, and opacity keeps its default of 1.
 */
#include "core/color.h"

#include <cstdint>
#include <limits>

namespace vellomar {
namespace {

int hexDigit(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    return -1;
}

// Skips leading white space and one optional "0x" or "0X", then reads digits up to the first
// non-hex character. For example, "  0x1fzz" gives 0x1F, and text with no digits gives 0.
std::uint64_t scanHex(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    if (i + 1 < text.size() && text.at(i) == QLatin1Char('0') &&
        (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        i += 2;
    }
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0) {
            break;
        }
        // Checked before the shift. Once it is set, the result is all ones, so every channel comes
        // out as 1.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
            overflow = true;
        }
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return overflow ? std::numeric_limits<std::uint64_t>::max() : value;
}

}  // namespace

Color Color::fromHex(const QString& hex) {
    QString text = hex;
    while (text.startsWith(QLatin1Char('#'))) {
        text.remove(0, 1);
    }
    while (text.endsWith(QLatin1Char('#'))) {
        text.chop(1);
    }
    const std::uint64_t number = scanHex(text);
    Color color;
    // For example, "#1A2B3C" gives red 0x1A = 26/255. Only the last six digits read count:
    // "FF00FF00" gives red 0, green 1, blue 0.
    color.red = static_cast<double>((number >> 16) & 0xFF) / 255.0;
    color.green = static_cast<double>((number >> 8) & 0xFF) / 255.0;
    color.blue = static_cast<double>(number & 0xFF) / 255.0;
    return color;
}

}  // namespace vellomar
