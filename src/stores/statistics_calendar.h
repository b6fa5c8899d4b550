#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <functional>

namespace vellomar {

// The present moment and the user's calendar, as the statistics see them;
// tests fix all three.
struct StatisticsCalendar {
    std::function<QDateTime()> now;
    QTimeZone timeZone;
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;

    // The system clock, time zone and the locale's first day of the week.
    static StatisticsCalendar system();

    // First instant of the week or month that holds `at`; invalid when the
    // calendar has no such instant.
    QDateTime startOfWeek(const QDateTime& at) const;
    QDateTime startOfMonth(const QDateTime& at) const;
};

}  // namespace vellomar
