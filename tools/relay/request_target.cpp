/*
 * Decodes percent escapes and splits a request target at its first '?' into a decoded path and a
 * raw query, which parameter() searches pair by pair, decoding names and values only after
 * splitting.
 */
#include "relay/request_target.h"

namespace vellomar {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentDecoded(std::string_view text, bool plusIsSpace) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Needs two characters after the '%': "%4G" and a trailing "%4" fall through and are
        // copied as they stand.
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += (plusIsSpace && c == '+') ? ' ' : c;
    }
    return decoded;
}

RequestTarget RequestTarget::split(std::string_view target) {
    const auto mark = target.find('?');
    RequestTarget split;
    // The path keeps '+' as it is, and "%2F" becomes a real '/'; "/a%20b?x=1" gives path "/a b"
    // and query "x=1".
    split.path = percentDecoded(target.substr(0, mark), false);
    if (mark != std::string_view::npos) {
        split.query.assign(target.substr(mark + 1));
    }
    return split;
}

std::string RequestTarget::parameter(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const auto equals = pair.find('=');
        // Split on raw '&' and '=' first, so an escaped %26 stays inside its value; a name with no
        // '=' yields an empty string, the same as an absent one.
        if (percentDecoded(pair.substr(0, equals), true) == name) {
            return equals == std::string_view::npos ? std::string() : percentDecoded(pair.substr(equals + 1), true);
        }
    }
    return {};
}

}  // namespace vellomar
