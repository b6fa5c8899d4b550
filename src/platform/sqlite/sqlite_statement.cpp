/*
 * Wraps one sqlite3_stmt. The constructor prepares it, bind passes each SqlValue alternative to
 * its matching SQLite binder, and step and run drive execution. value reads a column back as the
 * alternative SQLite reports for it. Every failing code becomes a SqliteError carrying the
 * connection's message and system errno. The statement is finalized on destruction, and a
 * moved-from one holds null.
 */
#include "platform/sqlite/sqlite_statement.h"

#include "platform/sqlite/sqlite_error.h"

#include <sqlite3.h>

namespace vellomar {
namespace {

// The message is read from the connection, so this must run right after the failing call, before a
// later call replaces it.
[[noreturn]] void fail(sqlite3* database, int code) {
    throw SqliteError(code, QString::fromUtf8(sqlite3_errmsg(database)), sqlite3_system_errno(database));
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* database, const QString& sql) : database_(database) {
    const QByteArray text = sql.toUtf8();
    // The byte length is passed explicitly, so SQLite does not scan for a terminator.
    const int code = sqlite3_prepare_v2(database_, text.constData(), int(text.size()), &statement_, nullptr);
    if (code != SQLITE_OK) {
        // A constructor that throws gets no destructor call, so whatever prepare left is released
        // here.
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        fail(database_, code);
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : database_(other.database_), statement_(other.statement_) {
    // The moved-from destructor then finalizes null, which sqlite3_finalize treats as a no-op.
    other.statement_ = nullptr;
}

void SqliteStatement::bind(int index, const SqlValue& value) {
    int code = SQLITE_OK;
    const SqlValue::Storage& storage = value.storage();
    if (const auto* integer = std::get_if<qint64>(&storage)) {
        code = sqlite3_bind_int64(statement_, index, *integer);
    } else if (const auto* real = std::get_if<double>(&storage)) {
        code = sqlite3_bind_double(statement_, index, *real);
    } else if (const auto* text = std::get_if<QString>(&storage)) {
        const QByteArray utf8 = text->toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this branch
        // ends.
        code = sqlite3_bind_text64(statement_, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    } else if (const auto* blob = std::get_if<QByteArray>(&storage)) {
        // A null data pointer would bind NULL; an empty blob must stay an empty blob.
        code = blob->isEmpty() ? sqlite3_bind_zeroblob(statement_, index, 0)
                               : sqlite3_bind_blob64(statement_, index, blob->constData(), sqlite3_uint64(blob->size()),
                                                     SQLITE_TRANSIENT);
    } else {
        // monostate binds NULL.
        code = sqlite3_bind_null(statement_, index);
    }
    if (code != SQLITE_OK) {
        fail(database_, code);
    }
}

void SqliteStatement::bindAll(std::initializer_list<SqlValue> values) {
    // Placeholders start at 1, so bindAll({a, b}) binds a to ?1 and b to ?2.
    int index = 1;
    for (const SqlValue& value : values) {
        bind(index++, value);
    }
}

bool SqliteStatement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    // Any other code, such as SQLITE_BUSY or a constraint failure, throws. fail never returns, so
    // nothing follows it.
    fail(database_, code);
}

void SqliteStatement::run() {
    // Any rows produced are discarded.
    while (step()) {
    }
}

void SqliteStatement::reset() {
    // Reset comes first so the statement can run again; clearing then leaves every parameter NULL
    // until it is bound anew.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(statement_); }

QString SqliteStatement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(statement_, column));
}

SqlValue SqliteStatement::value(int column) const {
    // The stored type picks the alternative, so a boolean written as 1 comes back as qint64 1.
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_column_int64(statement_, column)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(statement_, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(statement_, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        const int size = sqlite3_column_bytes(statement_, column);
        // A zero-length blob may come back as a null pointer. QByteArray("") keeps it an empty
        // blob rather than a null QByteArray.
        return SqlValue(size > 0 ? QByteArray(data, size) : QByteArray(""));
    }
    default:
        // SQLITE_NULL and any other type give a null SqlValue.
        return SqlValue();
    }
}

}  // namespace vellomar
