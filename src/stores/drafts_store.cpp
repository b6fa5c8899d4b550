#include "stores/drafts_store.h"

#include "platform/sqlite/sqlite_error.h"
#include "stores/draft_table.h"
#include "stores/store_database.h"

namespace vellomar {
namespace {

DraftsStore* sharedInstance = nullptr;

}  // namespace

DraftsStore::DraftsStore(const QString& folder, QObject* parent) : DraftsStore(folder, StoreOpening::now, parent) {}

DraftsStore::DraftsStore(const QString& folder, StoreOpening opening, QObject* parent)
    : QObject(parent), folder_(folder) {
    if (opening == StoreOpening::now) {
        open();
    }
}

void DraftsStore::open() {
    if (opened_) {
        return;
    }
    opened_ = true;
    StoreDatabase::Opened opened = StoreDatabase::open(folder_, DraftTable::fileName, DraftTable::migrator());
    database_ = std::move(opened.database);
    onFile_ = opened.onFile;
    reload();
}

DraftsStore::~DraftsStore() {
    if (sharedInstance == this) {
        sharedInstance = nullptr;
    }
}

DraftsStore& DraftsStore::shared() {
    if (!sharedInstance) {
        sharedInstance = new DraftsStore(StoreDatabase::defaultFolder());
    }
    return *sharedInstance;
}

void DraftsStore::setShared(DraftsStore* store) {
    sharedInstance = store;
}

std::optional<qint64> DraftsStore::save(const Draft& draft) {
    open();
    std::optional<qint64> result;
    if (database_) {
        Draft copy = draft;
        try {
            database_->write([&](SqliteConnection& connection) {
                if (!copy.id) {
                    copy.id = DraftTable::records().insert(connection, copy);
                    result = copy.id;
                } else if (DraftTable::records().update(connection, copy)) {
                    result = copy.id;
                }
            });
        } catch (const SqliteError&) {
            result.reset();  // the caller learns of it through the result; the re-read shows the table
        }
    }
    reload();
    return result;
}

void DraftsStore::remove(qint64 id) {
    open();
    if (database_) {
        try {
            database_->write([id](SqliteConnection& connection) { DraftTable::records().remove(connection, id); });
        } catch (const SqliteError&) {
            // Dropped: the re-read shows the row that remains.
        }
    }
    reload();
}

QList<Draft> DraftsStore::fetchAll() {
    if (!database_) {
        return {};
    }
    try {
        return database_->read([](SqliteConnection& connection) { return DraftTable::records().fetchAll(connection); });
    } catch (const SqliteError&) {
        return {};
    }
}

void DraftsStore::reload() {
    drafts_ = fetchAll();
    Q_EMIT draftsChanged();
}

}  // namespace vellomar
