#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vellomar {

// How long a finished batch took, as its card shows it: "Done · 1m 5s" or
// "Failed · 42s"; "Done!" or "Failed" when no start time is known.
enum class DurationOutcome { done, failed };

QString durationLabel(DurationOutcome outcome, const std::optional<QDateTime>& start, const QDateTime& now);

}  // namespace vellomar
