#pragma once

#include "platform/preferences.h"
#include "stores/store_database.h"

#include <QString>

namespace vellomar::LegacyHistoryImport {

// Where an earlier version kept the upload history: the bytes of a JSON array of events.
inline const QString preferenceKey = QStringLiteral("vellomar.uploadAnalytics");

// Moves that history into the table in one transaction, keeping the ids it
// carries. The entry is removed only once the events are safely in a database
// file; an undecodable entry, a failed or refused write or a database in
// memory leave it for the next launch.
void run(Preferences& preferences, StoreDatabase& database);

}  // namespace vellomar::LegacyHistoryImport
