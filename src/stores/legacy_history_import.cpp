/*
 * Moves the upload history kept in preferences into the events table: it reads the bytes, decodes
 * them as a JSON list of events, inserts them all in one write, and only then deletes the
 * preference entry.
 */
#include "stores/legacy_history_import.h"

#include "stores/upload_event.h"
#include "stores/upload_event_table.h"

namespace vellomar::LegacyHistoryImport {

void run(Preferences& preferences, StoreDatabase& database) {
    const std::optional<QByteArray> data = preferences.dataValue(preferenceKey);
    if (!data) {
        return;
    }
    const std::optional<QList<UploadEvent>> events = UploadEvent::listFromJson(*data);
    if (!events) {
        return;
    }
    const std::optional<QString> failure = database.write(
        [&events](SqliteConnection& connection) { UploadEventTable::records().insertAll(connection, *events); });
    // An in-memory database is lost when the run ends, so the entry is kept for a launch that has
    // a file.
    if (!failure && database.isOnFile()) {
        preferences.remove(preferenceKey);
    }
}

}  // namespace vellomar::LegacyHistoryImport
