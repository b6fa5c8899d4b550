/*
 * Converts between the application's values and SQLite column values. Dates are stored as UTC text
 * in the form "YYYY-MM-DD HH:MM:SS.mmm", string lists as compact JSON arrays, and booleans as
 * integers. Each read helper decodes one column into a field and returns false when the value has
 * the wrong type or does not parse, so a row decoder can stop at the first bad column. The
 * optional variants turn SQL NULL into an empty optional.
 */
#include "stores/stored_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace vellomar::StoredValues {
namespace {

// Reads count digits at position; -1 when they are not all ASCII digits.
int digits(QStringView text, qsizetype position, int count) {
    // The bounds check comes first, so a short text gives -1 instead of being read past its end.
    if (position + count > text.size()) {
        return -1;
    }
    int number = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[position + i].unicode();
        // Callers pass 2 or 4 digits, so the number always fits in an int, and -1 can only mean
        // failure.
        if (c < u'0' || c > u'9') {
            return -1;
        }
        number = number * 10 + (c - u'0');
    }
    return number;
}

bool isChar(QStringView text, qsizetype position, char16_t expected) {
    return position < text.size() && text[position].unicode() == expected;
}

}  // namespace

QString dateText(const QDateTime& date) {
    // Everything is converted to UTC, so stored dates compare correctly as fixed-width text.
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", day.year(), day.month(), day.day(), time.hour(),
                             time.minute(), time.second(), time.msec());
}

SqlValue dateValue(const QDateTime& date) {
    const int year = date.toUTC().date().year();
    // Years outside 0 to 9999 do not fit the four-digit field, and an invalid date has no text, so
    // both become SQL NULL.
    if (!date.isValid() || year < 0 || year > 9999) {
        return SqlValue();
    }
    return dateText(date);
}

std::optional<QDateTime> dateFromText(QStringView text) {
    // The date part has a fixed width: digits at 0–3, 5–6 and 8–9, with '-' at 4 and 7.
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0 || !isChar(text, 4, u'-') || !isChar(text, 7, u'-')) {
        return std::nullopt;
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    qsizetype position = 10;
    // Text exactly ten characters long is a date alone, read as midnight UTC.
    if (position < text.size()) {
        // A space or a 'T' may separate date and time, so both dateText's form and ISO 8601 text
        // are accepted.
        if (!isChar(text, position, u' ') && !isChar(text, position, u'T')) {
            return std::nullopt;
        }
        hour = digits(text, position + 1, 2);
        minute = digits(text, position + 4, 2);
        if (hour < 0 || minute < 0 || !isChar(text, position + 3, u':')) {
            return std::nullopt;
        }
        // After " HH:MM" the position is 16. Seconds and the fraction are optional.
        position += 6;
        if (isChar(text, position, u':')) {
            second = digits(text, position + 1, 2);
            if (second < 0) {
                return std::nullopt;
            }
            position += 3;
            if (isChar(text, position, u'.')) {
                ++position;
                // Reads the fraction digit by digit with falling weights: ".5" gives 500 ms and
                // ".123" gives 123. After three digits the weight drops to 0, so further digits
                // are consumed but add nothing.
                int scale = 100;
                const qsizetype start = position;
                while (position < text.size() && text[position].isDigit() && text[position].unicode() < 128) {
                    millisecond += scale * (text[position].unicode() - u'0');
                    scale /= 10;
                    ++position;
                }
                // A dot with no digit after it is rejected.
                if (position == start) {
                    return std::nullopt;
                }
            }
        }
        // Anything left over, such as a zone suffix like "Z", rejects the whole text.
        if (position != text.size()) {
            return std::nullopt;
        }
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    // QDate and QTime reject parts out of range, such as month 13 or hour 24.
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    // Always read as UTC, to match dateText.
    return QDateTime(date, time, Qt::UTC);
}

QString listText(const QStringList& list) {
    // The empty list is written as "[]" directly, and listFromText recognises that same text
    // without parsing it.
    if (list.isEmpty()) {
        return QStringLiteral("[]");
    }
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

std::optional<QStringList> listFromText(const QString& text) {
    if (text == QLatin1String("[]")) {
        return QStringList();
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A parse error, or a top-level object instead of an array, fails the whole list.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    QStringList list;
    for (const QJsonValue& item : document.array()) {
        // A single element that is not a string fails the whole list instead of being dropped.
        if (!item.isString()) {
            return std::nullopt;
        }
        list.append(item.toString());
    }
    return list;
}

bool readText(QString& field, const SqlValue& value) {
    std::optional<QString> text = value.text();
    if (!text) {
        return false;
    }
    field = std::move(*text);
    return true;
}

bool readOptionalText(std::optional<QString>& field, const SqlValue& value) {
    // NULL is a valid value for an optional field. Any other value of the wrong type leaves the
    // field empty and returns false.
    if (value.isNull()) {
        field.reset();
        return true;
    }
    field = value.text();
    return field.has_value();
}

bool readOptionalBlob(std::optional<QByteArray>& field, const SqlValue& value) {
    if (value.isNull()) {
        field.reset();
        return true;
    }
    field = value.blob();
    return field.has_value();
}

bool readOptionalInteger(std::optional<qint64>& field, const SqlValue& value) {
    if (value.isNull()) {
        field.reset();
        return true;
    }
    field = value.integer();
    return field.has_value();
}

bool readInteger(qint64& field, const SqlValue& value) {
    const std::optional<qint64> integer = value.integer();
    if (!integer) {
        return false;
    }
    field = *integer;
    return true;
}

bool readBool(bool& field, const SqlValue& value) {
    const std::optional<qint64> integer = value.integer();
    if (!integer) {
        return false;
    }
    // Any non-zero integer reads as true.
    field = *integer != 0;
    return true;
}

bool readDate(QDateTime& field, const SqlValue& value) {
    // A date column that is not text, or not in a form dateFromText accepts, fails the row.
    const std::optional<QString> text = value.text();
    if (!text) {
        return false;
    }
    std::optional<QDateTime> date = dateFromText(*text);
    if (!date) {
        return false;
    }
    field = std::move(*date);
    return true;
}

bool readList(QStringList& field, const SqlValue& value) {
    const std::optional<QString> text = value.text();
    if (!text) {
        return false;
    }
    std::optional<QStringList> list = listFromText(*text);
    if (!list) {
        return false;
    }
    field = std::move(*list);
    return true;
}

}  // namespace vellomar::StoredValues
