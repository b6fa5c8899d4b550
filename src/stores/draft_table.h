#pragma once

#include "platform/sqlite/record_table.h"
#include "platform/sqlite/sqlite_migrator.h"
#include "stores/draft.h"
#include "stores/store_database.h"

namespace vellomar::DraftTable {

inline const QString fileName = QStringLiteral("drafts.sqlite");
inline const QString tableName = QStringLiteral("drafts");

// The "drafts" table, newest date first. A row with a required value missing
// or unreadable does not decode, and neither does the fetch that meets it.
const RecordTable<Draft>& records();
// "v1" to "v4", in order.
SqliteMigrator migrator();
// How the store's messages name the file.
StoreDatabase::Names names();

}  // namespace vellomar::DraftTable
