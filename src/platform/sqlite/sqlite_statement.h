#pragma once

#include "platform/sqlite/sql_value.h"

#include <QString>

#include <initializer_list>

struct sqlite3;
struct sqlite3_stmt;

namespace vellomar {

// One prepared statement. Every value reaches SQLite through bind(); the SQL
// text itself only ever comes from the program's own constants.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* database, const QString& sql);  // throws SqliteError
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters are numbered from 1, as in SQLite.
    void bind(int index, const SqlValue& value);
    void bindAll(std::initializer_list<SqlValue> values);

    // True while a row is ready; false once the statement is done. Throws SqliteError.
    bool step();
    // Steps to the end, for statements that return no rows.
    void run();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    SqlValue value(int column) const;

private:
    sqlite3* database_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace vellomar
