/*
 * Builds the finished-batch label from the outcome and the whole seconds from start to now.
 */
#include "window/duration_label.h"

namespace vellomar {

QString durationLabel(DurationOutcome outcome, const std::optional<QDateTime>& start, const QDateTime& now) {
    const bool done = outcome == DurationOutcome::done;
    if (!start) {
        return done ? QStringLiteral("Done!") : QStringLiteral("Failed");
    }
    const QString prefix = done ? QStringLiteral("Done \u00B7 ") : QStringLiteral("Failed \u00B7 ");
    // Whole seconds, the fraction dropped; there is no hours unit.
    const qint64 seconds = start->msecsTo(now) / 1000;
    // From 60 s on it shows minutes and leftover seconds: 65 s gives "1m 5s" and 3,725 s gives
    // "62m 5s", while 59 s stays "59s".
    if (seconds > 59) {
        return prefix + QStringLiteral("%1m %2s").arg(seconds / 60).arg(seconds % 60);
    }
    return prefix + QStringLiteral("%1s").arg(seconds);
}

}  // namespace vellomar
