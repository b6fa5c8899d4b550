#pragma once

#include "platform/sqlite/column_definition.h"
#include "platform/sqlite/sqlite_connection.h"

#include <QList>
#include <QString>

namespace vellomar::SqliteSchema {

// Creates table with an auto-incremented integer primary key named keyColumn,
// followed by columns in the given order.
void createTable(SqliteConnection& connection, const QString& table, const QString& keyColumn,
                 const QList<ColumnDefinition>& columns);
void addColumn(SqliteConnection& connection, const QString& table, const ColumnDefinition& column);
// Needs SQLite 3.35 or later.
void dropColumn(SqliteConnection& connection, const QString& table, const QString& column);

}  // namespace vellomar::SqliteSchema
