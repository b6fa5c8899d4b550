/*
 * Reads one Range header against a file size: parse checks the bytes= unit, splits a single spec
 * at its dash, reads each side with number and clamps the result to the file, falling back to the
 * default, the whole file, for any form it does not take.
 */
#include "relay/byte_range.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

namespace vellomar {
namespace {

// Only spaces and tabs are stripped, at both ends.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A non-empty run of ASCII digits; an overflow reads as the largest value.
std::optional<std::int64_t> number(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int digit = c - '0';
        // The value saturates instead of wrapping: a digit that would push it past the int64
        // maximum pins it there, and each later digit keeps it pinned.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            value = std::numeric_limits<std::int64_t>::max();
        } else {
            value = value * 10 + digit;
        }
    }
    return value;
}

bool startsWithBytesUnit(std::string_view text) {
    constexpr std::string_view unit = "bytes=";
    if (text.size() < unit.size()) {
        return false;
    }
    // Only the header's bytes are lowercased, so "Bytes=" and "BYTES=" match as well.
    return std::equal(unit.begin(), unit.end(), text.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

ByteRange ByteRange::parse(std::string_view header, std::int64_t size) {
    header = trimmed(header);
    if (!startsWithBytesUnit(header)) {
        return {};
    }
    const std::string_view spec = trimmed(header.substr(6));
    const auto dash = spec.find('-');
    if (spec.find(',') != std::string_view::npos || dash == std::string_view::npos) {
        return {};
    }
    const std::string_view from = trimmed(spec.substr(0, dash));
    const std::string_view to = trimmed(spec.substr(dash + 1));

    if (from.empty()) {
        // "-n": the last n bytes.
        const auto suffix = number(to);
        if (!suffix) {
            return {};
        }
        // A zero suffix or an empty file leaves nothing to send. With size 1000, "-300" gives
        // first 700 and length 300, and "-5000" is clamped to all 1000 bytes from 0.
        if (*suffix == 0 || size == 0) {
            return {Kind::unsatisfiable};
        }
        const std::int64_t length = std::min(*suffix, size);
        return {Kind::partial, size - length, length};
    }
    const auto first = number(from);
    // An open end such as "200-" reads as the largest value, so with size 1000 it is cut to 999:
    // first 200, length 800.
    const auto last = to.empty() ? std::optional<std::int64_t>(std::numeric_limits<std::int64_t>::max()) : number(to);
    if (!first || !last || *last < *first) {
        return {};
    }
    // A start at or past the end cannot be met, which for an empty file is every start.
    if (*first >= size) {
        return {Kind::unsatisfiable};
    }
    const std::int64_t end = std::min(*last, size - 1);
    return {Kind::partial, *first, end - *first + 1};
}

}  // namespace vellomar
