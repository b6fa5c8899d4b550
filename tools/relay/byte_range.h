#pragma once

#include <cstdint>
#include <string_view>

namespace vellomar {

// What a Range request header asks of a file of a known size. A header we do
// not serve (another unit, several ranges, bad syntax) asks for the whole file.
struct ByteRange {
    enum class Kind { whole, partial, unsatisfiable };

    Kind kind = Kind::whole;
    std::int64_t first = 0;
    std::int64_t length = 0;

    std::int64_t last() const { return first + length - 1; }

    static ByteRange parse(std::string_view header, std::int64_t size);
};

}  // namespace vellomar
