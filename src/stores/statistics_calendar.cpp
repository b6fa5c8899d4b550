/*
 * Finds the start of the week or month in the calendar's own time zone, so a UTC instant counts
 * toward the local day it falls on.
 */
#include "stores/statistics_calendar.h"

#include <QLocale>

namespace vellomar {

StatisticsCalendar StatisticsCalendar::system() {
    return {[] { return QDateTime::currentDateTimeUtc(); }, QTimeZone::systemTimeZone(),
            QLocale::system().firstDayOfWeek()};
}

QDateTime StatisticsCalendar::startOfWeek(const QDateTime& at) const {
    const QDate day = at.toTimeZone(timeZone).date();
    if (!day.isValid()) {
        return QDateTime();
    }
    // Counts days back to the week's first day. With Monday first, a Sunday (7) gives (7 − 1 + 7)
    // % 7 = 6. Adding 7 keeps the result non-negative when the first day is later in the week than
    // the current day.
    const int daysBack = (day.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;
    return day.addDays(-daysBack).startOfDay(timeZone);
}

QDateTime StatisticsCalendar::startOfMonth(const QDateTime& at) const {
    const QDate day = at.toTimeZone(timeZone).date();
    if (!day.isValid()) {
        return QDateTime();
    }
    return QDate(day.year(), day.month(), 1).startOfDay(timeZone);
}

}  // namespace vellomar
