#pragma once

#include <cstdint>
#include <optional>

namespace vellomar {

// Turns the transfer's byte counts into whole percentages, each one reported
// once: a multi-gigabyte file sends thousands of chunks, the record needs 101 values.
class WholePercentProgress {
public:
    // The percentage to report, or nothing when the total is unknown (below 1)
    // or the whole percentage has not changed since the last report.
    std::optional<int> next(std::int64_t sent, std::int64_t total) {
        if (total < 1) {
            return std::nullopt;
        }
        const int percent = static_cast<int>(static_cast<double>(sent) / static_cast<double>(total) * 100.0);
        if (percent == last_) {
            return std::nullopt;
        }
        last_ = percent;
        return percent;
    }

private:
    int last_ = -1;
};

}  // namespace vellomar
