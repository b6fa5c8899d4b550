#pragma once

#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_migrator.h"
#include "stores/store_opening.h"

#include <QString>

#include <memory>
#include <optional>
#include <type_traits>

namespace vellomar {

// The database file of one store, and what this run may do with it. A store
// never loses a failure: a write that failed or was refused says why, and a
// file that could not be read, failed SQLite's check or was written by a newer
// version is never written into this run (the first two not even migrated).
// Main thread, apart from blocks a store hands to a background task itself.
class StoreDatabase {
public:
    // How the sentences name the store.
    struct Names {
        QString fileName;        // "drafts.sqlite"
        QString database;        // "the drafts database", inside a reason
        QString couldNotBeRead;  // "The saved drafts could not be read: ", before a reason
        QString newerVersion;    // the whole sentence for a file of a newer version
    };

    // The user's data location followed by "Vellomar"; empty when the system names none.
    static QString defaultFolder();

    // Opens names.fileName in folder (the folder and missing parents created
    // with mode 0700), checks it and applies the migrations. An empty folder
    // means a private database in memory, which lives as long as this object.
    // Opened later, it does all that at open(); until then it holds nothing.
    StoreDatabase(const QString& folder, Names names, const SqliteMigrator& migrator,
                  StoreOpening opening = StoreOpening::now);

    // Opens the file as described above; false when that was done already.
    bool open();

    // None when the file could not be opened.
    const std::shared_ptr<SqliteDatabase>& connection() const { return database_; }
    bool isOnFile() const { return database_ && !database_->isInMemory(); }
    bool isWritable() const { return database_ && !refusal_; }

    // What the store's panel says about the file; empty when the table was read
    // and may be written.
    QString notice() const;

    // Runs `block` in one write transaction. None when it committed, else the
    // reason, such as "the drafts database is read-only (/…/drafts.sqlite)".
    template <typename Block>
    [[nodiscard]] std::optional<QString> write(Block&& block) {
        if (!database_) {
            return cannotOpen_.value_or(names_.database + QStringLiteral(" cannot be opened"));
        }
        if (refusal_) {
            return refusal_;
        }
        try {
            database_->write(std::forward<Block>(block));
            return std::nullopt;
        } catch (const SqliteError& error) {
            return reasonFor(error);
        }
    }

    // Runs `block` in one read transaction. None when it failed, or when the
    // file already could not be read: from then on the notice says why and
    // nothing is read from or written into the file this run.
    template <typename Block>
    auto read(Block&& block) -> std::optional<std::invoke_result_t<Block&, SqliteConnection&>> {
        if (!database_ || (refusal_ && !newerVersion_)) {
            return std::nullopt;
        }
        try {
            return database_->read(std::forward<Block>(block));
        } catch (const SqliteError& error) {
            unreadable(reasonFor(error));
            return std::nullopt;
        }
    }

    // The sentence after "Could not …: " for a failure of this store's file.
    QString reasonFor(const SqliteError& error) const;

private:
    void openFile();
    void unreadable(const QString& reason);

    Names names_;
    QString folder_;
    SqliteMigrator migrator_;
    bool opened_ = false;
    QString path_;
    std::shared_ptr<SqliteDatabase> database_;
    // Why the file could not be opened, when it could not.
    std::optional<QString> cannotOpen_;
    // Why nothing is written into the file this run.
    std::optional<QString> refusal_;
    bool newerVersion_ = false;
};

}  // namespace vellomar
