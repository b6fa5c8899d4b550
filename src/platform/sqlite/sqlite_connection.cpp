/*
 * Thin helpers over one sqlite3 handle that this connection never closes. Every query builds a
 * SqliteStatement on that handle, so any failure surfaces as the SqliteError the statement throws.
 */
#include "platform/sqlite/sqlite_connection.h"

#include "platform/sqlite/sqlite_identifier.h"

#include <sqlite3.h>

namespace vellomar {

void SqliteConnection::execute(const QString& sql) { prepare(sql).run(); }

SqliteStatement SqliteConnection::prepare(const QString& sql) { return SqliteStatement(handle_, sql); }

// Both read state kept per connection, so they describe only the latest statement run on this
// handle.
qint64 SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(handle_); }

int SqliteConnection::changes() const { return sqlite3_changes(handle_); }

bool SqliteConnection::tableExists(const QString& table) {
    SqliteStatement statement =
        prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?"));
    statement.bind(1, table);
    // One step is enough: any row means the table exists, and no row gives false.
    return statement.step();
}

QStringList SqliteConnection::columnNames(const QString& table) {
    SqliteStatement statement = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    statement.bind(1, table);
    QStringList names;
    while (statement.step()) {
        // Ordering by cid lists the columns in declaration order. A name that is not text becomes
        // an empty string.
        names.append(statement.value(0).text().value_or(QString()));
    }
    return names;
}

}  // namespace vellomar
