#pragma once

#include "platform/sqlite/sqlite_statement.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace vellomar {

// The raw connection handed to read and write blocks. Not thread-safe on its
// own: SqliteDatabase lets one block at a time use it.
class SqliteConnection {
public:
    explicit SqliteConnection(sqlite3* handle) : handle_(handle) {}
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // For fixed statements without values.
    void execute(const QString& sql);
    SqliteStatement prepare(const QString& sql);

    qint64 lastInsertRowId() const;
    // Rows changed by the latest INSERT, UPDATE or DELETE.
    int changes() const;

    bool tableExists(const QString& table);
    QStringList columnNames(const QString& table);

private:
    sqlite3* handle_;
};

}  // namespace vellomar
