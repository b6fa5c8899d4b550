#include "stores/legacy_history_import.h"

#include "platform/sqlite/sqlite_error.h"
#include "stores/upload_event.h"
#include "stores/upload_event_table.h"

namespace vellomar::LegacyHistoryImport {

void run(Preferences& preferences, SqliteDatabase& database, bool databaseIsFile) {
    const std::optional<QByteArray> data = preferences.dataValue(preferenceKey);
    if (!data) {
        return;
    }
    const std::optional<QList<UploadEvent>> events = UploadEvent::listFromJson(*data);
    if (!events) {
        return;
    }
    try {
        database.write([&events](SqliteConnection& connection) { UploadEventTable::records().insertAll(connection, *events); });
    } catch (const SqliteError&) {
        return;
    }
    if (databaseIsFile) {
        preferences.remove(preferenceKey);
    }
}

}  // namespace vellomar::LegacyHistoryImport
