#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <variant>

namespace vellomar {

// One SQLite value: a bound parameter or a column read back. Conversions are
// strict: reading an integer from text gives none, so a record can tell a
// value of the wrong kind from a missing one.
class SqlValue {
public:
    using Storage = std::variant<std::monostate, qint64, double, QString, QByteArray>;

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(qint64 value) : storage_(value) {}
    SqlValue(int value) : storage_(qint64(value)) {}
    SqlValue(bool value) : storage_(qint64(value ? 1 : 0)) {}
    SqlValue(double value) : storage_(value) {}
    SqlValue(QString value) : storage_(std::move(value)) {}
    // Without this a string literal would convert to bool.
    SqlValue(const char* text) : storage_(QString::fromUtf8(text)) {}
    SqlValue(QByteArray value) : storage_(std::move(value)) {}
    template <typename T>
    SqlValue(const std::optional<T>& value) {
        if (value) {
            *this = SqlValue(*value);
        }
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }
    const Storage& storage() const { return storage_; }

    std::optional<qint64> integer() const;
    std::optional<double> real() const;
    std::optional<QString> text() const;
    std::optional<QByteArray> blob() const;

    // The value as an SQL literal, for schema defaults written by the program itself.
    QString literal() const;

    bool operator==(const SqlValue&) const = default;

private:
    Storage storage_;
};

}  // namespace vellomar
