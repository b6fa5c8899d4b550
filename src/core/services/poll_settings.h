#pragma once

#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <functional>

namespace vellomar {

// How a service watches a running upload. The defaults are the real ones;
// tests shorten the interval, move the clock and shrink the budget.
struct PollSettings {
    std::chrono::milliseconds interval{std::chrono::seconds(3)};
    // Wall clock of the deadline.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // Monitoring budget in seconds for a file size; empty means the platform's own.
    std::function<double(std::int64_t fileSizeBytes)> budgetSeconds;
};

}  // namespace vellomar
