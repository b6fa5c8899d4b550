#pragma once

#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_migrator.h"

#include <QString>

#include <memory>

namespace vellomar::StoreDatabase {

// The user's data location followed by "Vellomar"; empty when the system names none.
QString defaultFolder();

struct Opened {
    // Null only when not even a database in memory could be opened.
    std::shared_ptr<SqliteDatabase> database;
    bool onFile = false;
};

// Opens fileName in folder (the folder and missing parents created with mode
// 0700), or a private in-memory database when that fails, and applies the
// migrations. Nothing is reported: a store carries on with what it gets.
Opened open(const QString& folder, const QString& fileName, const SqliteMigrator& migrator);

}  // namespace vellomar::StoreDatabase
