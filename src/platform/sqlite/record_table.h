#pragma once

#include "platform/sqlite/sql_value.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_identifier.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <type_traits>
#include <vector>

namespace vellomar {

// How one field of a record travels to and from its column, matched by name.
template <typename Record>
struct RecordColumn {
    QString name;
    SqlValue (*encode)(const Record&);
    // False when the value does not fit the field. A column the table lacks reads as NULL.
    bool (*decode)(Record&, const SqlValue&);
};

namespace detail {
template <typename Member>
struct MemberOf;
template <typename Record, typename Field>
struct MemberOf<Field Record::*> {
    using record = Record;
};
}  // namespace detail

// The column of one field: read turns a column value into the field, write
// (when given) turns the field into the value to store.
template <auto member, auto read, auto write = nullptr>
RecordColumn<typename detail::MemberOf<decltype(member)>::record> recordColumn(QString name) {
    using Record = typename detail::MemberOf<decltype(member)>::record;
    return {std::move(name),
            [](const Record& record) {
                if constexpr (std::is_same_v<decltype(write), std::nullptr_t>) {
                    return SqlValue(record.*member);
                } else {
                    return SqlValue(write(record.*member));
                }
            },
            [](Record& record, const SqlValue& value) { return bool(read(record.*member, value)); }};
}

// A record type bound to one table whose integer primary key is the record's
// optional id. Every statement is built from the column names given here and
// every value is bound, never spliced into the SQL.
template <typename Record>
class RecordTable {
public:
    struct Order {
        QString column;
        bool descending = false;
    };

    RecordTable(QString table, std::optional<qint64> Record::*key, QString keyColumn,
                QList<RecordColumn<Record>> columns, std::optional<Order> order = std::nullopt)
        : table_(std::move(table)), key_(key), keyColumn_(std::move(keyColumn)), columns_(std::move(columns)) {
        const QString quotedTable = sqlIdentifier(table_);
        const QString quotedKey = sqlIdentifier(keyColumn_);
        QStringList names;
        QStringList placeholders;
        QStringList assignments;
        for (const RecordColumn<Record>& column : columns_) {
            names.append(sqlIdentifier(column.name));
            placeholders.append(QStringLiteral("?"));
            if (column.name != keyColumn_) {
                assignments.append(sqlIdentifier(column.name) + QStringLiteral(" = ?"));
            }
        }
        selectAll_ = QStringLiteral("SELECT * FROM ") + quotedTable;
        if (order) {
            selectAll_ += QStringLiteral(" ORDER BY ") + sqlIdentifier(order->column) +
                          (order->descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        }
        countAll_ = QStringLiteral("SELECT count(*) FROM ") + quotedTable;
        selectOne_ = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(quotedTable, quotedKey);
        insert_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quotedTable, names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
        update_ = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(quotedTable, assignments.join(QStringLiteral(", ")), quotedKey);
        deleteOne_ = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quotedTable, quotedKey);
        deleteAll_ = QStringLiteral("DELETE FROM ") + quotedTable;
    }

    const QString& tableName() const { return table_; }
    const QList<RecordColumn<Record>>& columns() const { return columns_; }

    // Every row in the table's order. Throws SqliteError, also for a row that does not decode.
    QList<Record> fetchAll(SqliteConnection& connection) const {
        // Sized up front: growing a list of large records moves every one of them again.
        SqliteStatement count = connection.prepare(countAll_);
        count.step();
        SqliteStatement statement = connection.prepare(selectAll_);
        return decodeRows(statement, count.value(0).integer().value_or(0));
    }

    std::optional<Record> fetchOne(SqliteConnection& connection, qint64 key) const {
        SqliteStatement statement = connection.prepare(selectOne_);
        statement.bind(1, key);
        QList<Record> rows = decodeRows(statement, 1);
        if (rows.isEmpty()) {
            return std::nullopt;
        }
        return rows.takeFirst();
    }

    // Inserts every column, the key as NULL when the record has none; gives the new row id.
    qint64 insert(SqliteConnection& connection, const Record& record) const {
        SqliteStatement statement = connection.prepare(insert_);
        bindAllColumns(statement, record);
        statement.run();
        return connection.lastInsertRowId();
    }

    // Inserts many records with one prepared statement; call inside one write.
    void insertAll(SqliteConnection& connection, const QList<Record>& records) const {
        SqliteStatement statement = connection.prepare(insert_);
        for (const Record& record : records) {
            bindAllColumns(statement, record);
            statement.run();
            statement.reset();
        }
    }

    // Writes every column of the record's row; false when no row has its key.
    bool update(SqliteConnection& connection, const Record& record) const {
        const std::optional<qint64>& key = record.*key_;
        if (!key) {
            return false;
        }
        SqliteStatement statement = connection.prepare(update_);
        int index = 1;
        for (const RecordColumn<Record>& column : columns_) {
            if (column.name != keyColumn_) {
                statement.bind(index++, column.encode(record));
            }
        }
        statement.bind(index, *key);
        statement.run();
        return connection.changes() > 0;
    }

    void remove(SqliteConnection& connection, qint64 key) const {
        SqliteStatement statement = connection.prepare(deleteOne_);
        statement.bind(1, key);
        statement.run();
    }

    void removeAll(SqliteConnection& connection) const { connection.execute(deleteAll_); }

private:
    void bindAllColumns(SqliteStatement& statement, const Record& record) const {
        int index = 1;
        for (const RecordColumn<Record>& column : columns_) {
            statement.bind(index++, column.encode(record));
        }
    }

    QList<Record> decodeRows(SqliteStatement& statement, qint64 expectedRows) const {
        std::vector<int> sources;
        sources.reserve(columns_.size());
        for (const RecordColumn<Record>& column : columns_) {
            int source = -1;
            for (int i = 0; i < statement.columnCount(); ++i) {
                if (statement.columnName(i) == column.name) {
                    source = i;
                    break;
                }
            }
            sources.push_back(source);
        }
        QList<Record> records;
        records.reserve(qsizetype(expectedRows));
        while (statement.step()) {
            Record& record = records.emplaceBack();
            for (qsizetype i = 0; i < columns_.size(); ++i) {
                const SqlValue value = sources[i] >= 0 ? statement.value(sources[i]) : SqlValue();
                if (!columns_[i].decode(record, value)) {
                    throw SqliteError(SqliteError::decodeFailed,
                                      QStringLiteral("column %1 of %2 does not decode").arg(columns_[i].name, table_));
                }
            }
        }
        return records;
    }

    QString table_;
    std::optional<qint64> Record::*key_;
    QString keyColumn_;
    QList<RecordColumn<Record>> columns_;
    QString selectAll_;
    QString countAll_;
    QString selectOne_;
    QString insert_;
    QString update_;
    QString deleteOne_;
    QString deleteAll_;
};

}  // namespace vellomar
