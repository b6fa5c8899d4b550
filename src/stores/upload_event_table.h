#pragma once

#include "platform/sqlite/record_table.h"
#include "platform/sqlite/sqlite_migrator.h"
#include "stores/store_database.h"
#include "stores/upload_event.h"

namespace vellomar::UploadEventTable {

inline const QString fileName = QStringLiteral("upload_analytics.sqlite");
inline const QString tableName = QStringLiteral("upload_events");

// The "upload_events" table in id order, oldest batch first. Columns added by
// later steps fall back to the record's defaults when NULL, and a list column
// that is not a JSON array of strings reads as an empty list.
const RecordTable<UploadEvent>& records();
// "v1" to "v9", in order.
SqliteMigrator migrator();
// How the store's messages name the file.
StoreDatabase::Names names();

}  // namespace vellomar::UploadEventTable
