#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace vellomar {

// The time budget of the latest LinkedIn upload run. Each run sets it once the
// file has passed its size checks; it is never cleared.
struct LinkedInUploadBudget {
    std::optional<QDateTime> startedAt;
    double seconds = 300.0;
    std::int64_t fileSize = 0;

    // A budget for a file of this size, starting now.
    static LinkedInUploadBudget startingAt(const QDateTime& now, std::int64_t fileSize);

    // The time-out sentence once strictly more than `seconds` have passed since
    // the start; absent until then, and while no run has started.
    std::optional<QString> exceededMessage(const QDateTime& now) const;
    QString timeoutMessage() const;
};

}  // namespace vellomar
