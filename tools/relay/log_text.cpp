/*
 * Escapes one byte at a time: graphic ASCII stays, the backslash doubles, and every other byte,
 * the space included, becomes \x and its two hex nibbles, so a newline turns into \x0a.
 */
#include "relay/log_text.h"

namespace vellomar {

std::string escapedForLog(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            escaped += "\\\\";
        } else if (byte > 0x20 && byte < 0x7f) {
            escaped += c;
        } else {
            escaped += "\\x";
            escaped += digits[byte >> 4];
            escaped += digits[byte & 0x0f];
        }
    }
    return escaped;
}

}  // namespace vellomar
