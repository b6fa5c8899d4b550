/*
 * Keeps an in-memory copy of the drafts table in step with the database. Each save and remove
 * first opens the database if needed, runs one write through StoreDatabase, then reads the whole
 * list again and emits draftsChanged, whether or not the write succeeded. Writes report a failure
 * as a reason in text instead of throwing. A failed read leaves the list empty.
 */
#include "stores/drafts_store.h"

#include "stores/draft_table.h"

namespace vellomar {
DraftsStore::DraftsStore(const QString& folder, QObject* parent) : DraftsStore(folder, StoreOpening::now, parent) {}

DraftsStore::DraftsStore(const QString& folder, StoreOpening opening, QObject* parent)
    : QObject(parent), database_(folder, DraftTable::names(), DraftTable::migrator(), StoreOpening::later) {
    if (opening == StoreOpening::now) {
        open();
    }
}

void DraftsStore::open() {
    // database_.open() returns true only on its first call, so the list is read once here and
    // later calls do nothing.
    if (database_.open()) {
        reload();
    }
}

DraftsStore::~DraftsStore() = default;

std::optional<qint64> DraftsStore::save(const Draft& draft, QString* failure) {
    open();
    Draft copy = draft;
    // Starts true so that an insert, which has no row to miss, never counts as missing; update
    // sets it to false when no row has the id.
    bool rowFound = true;
    std::optional<QString> refused = database_.write([&](SqliteConnection& connection) {
        if (!copy.id) {
            copy.id = DraftTable::records().insert(connection, copy);
        } else {
            rowFound = DraftTable::records().update(connection, copy);
        }
    });
    // An update that committed but matched no row is still reported as a failure.
    if (!refused && !rowFound) {
        refused = QStringLiteral("it is no longer in the drafts database");
    }
    // Reloads after a failure too, so drafts() still matches the table.
    reload();
    if (refused) {
        if (failure) {
            *failure = *refused;
        }
        return std::nullopt;
    }
    return copy.id;
}

std::optional<QString> DraftsStore::remove(qint64 id) {
    open();
    const std::optional<QString> failure =
        database_.write([id](SqliteConnection& connection) { DraftTable::records().remove(connection, id); });
    reload();
    return failure;
}

QList<Draft> DraftsStore::fetchAll() {
    // A failed read gives an empty list; StoreDatabase keeps the reason for notice().
    return database_.read([](SqliteConnection& connection) { return DraftTable::records().fetchAll(connection); })
        .value_or(QList<Draft>());
}

void DraftsStore::reload() {
    drafts_ = fetchAll();
    Q_EMIT draftsChanged();
}

}  // namespace vellomar
