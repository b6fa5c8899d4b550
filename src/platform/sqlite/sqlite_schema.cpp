/*
 * Builds CREATE TABLE and ALTER TABLE statements from column definitions and runs each one on the
 * connection. Every table and column name goes through sqlIdentifier, and each default is rendered
 * as an SQL literal.
 */
#include "platform/sqlite/sqlite_schema.h"

#include "platform/sqlite/sqlite_identifier.h"

#include <QStringList>

namespace vellomar::SqliteSchema {
namespace {

QString columnSql(const ColumnDefinition& column) {
    // The type is written as given, without quoting. For example, {"title", "TEXT", true, ""}
    // gives "title" TEXT NOT NULL DEFAULT ''.
    QString sql = sqlIdentifier(column.name) + QLatin1Char(' ') + column.type;
    if (column.notNull) {
        sql += QStringLiteral(" NOT NULL");
    }
    // A null default writes no DEFAULT clause, so a NOT NULL column without one has no fallback
    // and each insert must supply it.
    if (!column.defaultValue.isNull()) {
        sql += QStringLiteral(" DEFAULT ") + column.defaultValue.literal();
    }
    return sql;
}

}  // namespace

void createTable(SqliteConnection& connection, const QString& table, const QString& keyColumn,
                 const QList<ColumnDefinition>& columns) {
    // The key column always comes first, ahead of the given columns.
    QStringList parts{sqlIdentifier(keyColumn) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const ColumnDefinition& column : columns) {
        parts.append(columnSql(column));
    }
    connection.execute(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(sqlIdentifier(table), parts.join(QStringLiteral(", "))));
}

void addColumn(SqliteConnection& connection, const QString& table, const ColumnDefinition& column) {
    // SQLite refuses to add a NOT NULL column unless it has a non-null default, so each required
    // column added this way needs one.
    connection.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(sqlIdentifier(table), columnSql(column)));
}

void dropColumn(SqliteConnection& connection, const QString& table, const QString& column) {
    connection.execute(
        QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(sqlIdentifier(table), sqlIdentifier(column)));
}

}  // namespace vellomar::SqliteSchema
