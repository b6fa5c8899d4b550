#pragma once

#include "platform/sqlite/sql_value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// How values look in both databases: dates as UTC text "yyyy-MM-dd HH:mm:ss.SSS",
// booleans as 0 or 1, lists of text as compact JSON arrays. The read functions
// give false when a value does not fit, which makes the row undecodable.
namespace vellomar::StoredValues {

QString dateText(const QDateTime& date);
// The stored form of a date; NULL for a date the text form cannot hold, so the
// NOT NULL column refuses the write instead of keeping a row no read could decode.
SqlValue dateValue(const QDateTime& date);
// Also takes the shorter forms "yyyy-MM-dd", "yyyy-MM-dd HH:mm" and "yyyy-MM-dd HH:mm:ss", and "T" for the space.
std::optional<QDateTime> dateFromText(QStringView text);

QString listText(const QStringList& list);
// None unless the text is a JSON array of strings.
std::optional<QStringList> listFromText(const QString& text);

bool readText(QString& field, const SqlValue& value);
bool readOptionalText(std::optional<QString>& field, const SqlValue& value);
bool readOptionalBlob(std::optional<QByteArray>& field, const SqlValue& value);
bool readOptionalInteger(std::optional<qint64>& field, const SqlValue& value);
bool readInteger(qint64& field, const SqlValue& value);
bool readBool(bool& field, const SqlValue& value);
bool readDate(QDateTime& field, const SqlValue& value);
bool readList(QStringList& field, const SqlValue& value);

}  // namespace vellomar::StoredValues
