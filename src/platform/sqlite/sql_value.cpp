/*
 * Reads a SqlValue back out and renders it as an SQL literal. Each accessor returns a value only
 * when the variant holds that exact alternative. The one exception is real(), which also widens an
 * integer. literal() picks its SQL form from whichever alternative is held.
 */
#include "platform/sqlite/sql_value.h"

namespace vellomar {

std::optional<qint64> SqlValue::integer() const {
    if (const auto* value = std::get_if<qint64>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<double> SqlValue::real() const {
    if (const auto* value = std::get_if<double>(&storage_)) {
        return *value;
    }
    // An integer widens to double, so a value held as 3 still reads as 3.0. The reverse is never
    // done: integer() on 2.5 gives none.
    if (const auto* value = std::get_if<qint64>(&storage_)) {
        return double(*value);
    }
    return std::nullopt;
}

std::optional<QString> SqlValue::text() const {
    if (const auto* value = std::get_if<QString>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<QByteArray> SqlValue::blob() const {
    if (const auto* value = std::get_if<QByteArray>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

QString SqlValue::literal() const {
    if (const auto* value = std::get_if<qint64>(&storage_)) {
        return QString::number(*value);
    }
    if (const auto* value = std::get_if<double>(&storage_)) {
        // Seventeen significant digits let a double read back as the same number; for example, 0.1
        // is written as 0.10000000000000001.
        return QString::number(*value, 'g', 17);
    }
    if (const auto* value = std::get_if<QString>(&storage_)) {
        QString escaped = *value;
        // Each single quote is doubled, which is SQL's escape, so it's becomes 'it''s'.
        escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + escaped + QLatin1Char('\'');
    }
    if (const auto* value = std::get_if<QByteArray>(&storage_)) {
        // Bytes become a hex literal in lowercase, so 0x01 0xAB gives X'01ab'.
        return QStringLiteral("X'") + QString::fromLatin1(value->toHex()) + QLatin1Char('\'');
    }
    // Only monostate reaches this line.
    return QStringLiteral("NULL");
}

}  // namespace vellomar
