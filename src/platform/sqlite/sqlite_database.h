#pragma once

#include "platform/sqlite/sqlite_connection.h"

#include <QString>

#include "platform/sqlite/sqlite_error.h"

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

struct sqlite3;

namespace vellomar {

// One serialized connection to a database file (or to private memory): every
// read and write block holds the connection alone, so the main thread and a
// background task can share it. Blocks throw SqliteError; a write block that
// throws is rolled back whole.
class SqliteDatabase {
public:
    // Opens (creating with mode 0600 when missing) the database at path, with
    // foreign keys enforced. None when the file cannot be opened or is not a
    // database, with the reason in `failure`; such a file is left as it is.
    static std::shared_ptr<SqliteDatabase> openFile(const QString& path, std::optional<SqliteError>* failure = nullptr);
    // A private, unnamed database in memory with the same settings; none if even that fails.
    static std::shared_ptr<SqliteDatabase> openInMemory();

    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    bool isInMemory() const { return inMemory_; }

    // SQLite's own quick look at the file's structure: none when it is sound,
    // else what it found first. Throws SqliteError when the file cannot be read at all.
    [[nodiscard]] std::optional<QString> quickCheck();

    // Runs block inside one transaction that takes the write lock at once.
    template <typename Block>
    auto write(Block&& block) {
        std::lock_guard lock(mutex_);
        return inTransaction(QStringLiteral("BEGIN IMMEDIATE"), std::forward<Block>(block));
    }

    // Runs block inside one read transaction, so it sees one consistent state.
    template <typename Block>
    auto read(Block&& block) {
        std::lock_guard lock(mutex_);
        return inTransaction(QStringLiteral("BEGIN DEFERRED"), std::forward<Block>(block));
    }

    // Runs block with the connection and no transaction of its own (migrations manage theirs).
    template <typename Block>
    auto withConnection(Block&& block) {
        std::lock_guard lock(mutex_);
        return block(connection_);
    }

private:
    SqliteDatabase(sqlite3* handle, bool inMemory);
    static std::shared_ptr<SqliteDatabase> open(const QString& path, bool inMemory,
                                                std::optional<SqliteError>* failure = nullptr);

    template <typename Block>
    auto inTransaction(const QString& begin, Block&& block) {
        connection_.execute(begin);
        try {
            if constexpr (std::is_void_v<decltype(block(connection_))>) {
                block(connection_);
                connection_.execute(QStringLiteral("COMMIT"));
            } else {
                auto result = block(connection_);
                connection_.execute(QStringLiteral("COMMIT"));
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
    void rollback() noexcept;

    std::mutex mutex_;
    sqlite3* handle_;
    SqliteConnection connection_;
    bool inMemory_;
};

}  // namespace vellomar
