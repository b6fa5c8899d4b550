#include "platform/sqlite/sqlite_database.h"

#include "platform/file_descriptor.h"
#include "platform/sqlite/sqlite_error.h"

#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>

namespace vellomar {
namespace {

// SQLite would create the file with the process's default mode; the history
// and drafts are the user's own, so a new file is made private first.
void createPrivateFileIfMissing(const QString& path) {
    const FileDescriptor created(
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
}

}  // namespace

SqliteDatabase::SqliteDatabase(sqlite3* handle, bool inMemory)
    : handle_(handle), connection_(handle), inMemory_(inMemory) {}

SqliteDatabase::~SqliteDatabase() { sqlite3_close_v2(handle_); }

std::shared_ptr<SqliteDatabase> SqliteDatabase::openFile(const QString& path, std::optional<SqliteError>* failure) {
    if (path.isEmpty()) {
        return nullptr;
    }
    createPrivateFileIfMissing(path);
    return open(path, false, failure);
}

std::shared_ptr<SqliteDatabase> SqliteDatabase::openInMemory() { return open(QStringLiteral(":memory:"), true); }

std::shared_ptr<SqliteDatabase> SqliteDatabase::open(const QString& path, bool inMemory,
                                                     std::optional<SqliteError>* failure) {
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr);
        code != SQLITE_OK) {
        if (failure) {
            failure->emplace(code, QString::fromUtf8(sqlite3_errstr(code)), handle ? sqlite3_system_errno(handle) : 0);
        }
        sqlite3_close_v2(handle);
        return nullptr;
    }
    std::shared_ptr<SqliteDatabase> database(new SqliteDatabase(handle, inMemory));
    try {
        database->connection_.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        // Opening is lazy: only a first read shows that the file is not a database.
        database->connection_.execute(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    } catch (const SqliteError& error) {
        if (failure) {
            failure->emplace(error);
        }
        return nullptr;
    }
    return database;
}

std::optional<QString> SqliteDatabase::quickCheck() {
    return read([](SqliteConnection& connection) -> std::optional<QString> {
        SqliteStatement check = connection.prepare(QStringLiteral("PRAGMA quick_check(1)"));
        const QString verdict = check.step() ? check.value(0).text().value_or(QString()) : QString();
        if (verdict == QLatin1String("ok")) {
            return std::nullopt;
        }
        return verdict;
    });
}

void SqliteDatabase::rollback() noexcept {
    // After some errors SQLite has already rolled back; a failing ROLLBACK then changes nothing.
    sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace vellomar
