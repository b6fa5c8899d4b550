#include "window/history_list_model.h"

#include "stores/upload_analytics_store.h"

namespace vellomar {

HistoryListModel::HistoryListModel(UploadAnalyticsStore& store, QObject* parent)
    : KeyedListModel(parent), store_(store) {
    connect(&store_, &UploadAnalyticsStore::eventsChanged, this, &HistoryListModel::followStore);
    followStore();
}

// The store keeps the oldest first.
const UploadEvent& HistoryListModel::event(int row) const { return store_.events().at(recordIndex(row, true)); }

void HistoryListModel::followStore() {
    const QList<UploadEvent>& events = store_.events();
    const qsizetype count = events.size();
    Follow how;
    how.keyAt = [&](qsizetype row) {
        const qsizetype index = count - 1 - row;
        return keyOf(events.at(index), index);
    };
    // Rows added at the end leave every kept record as it was; a list read
    // again may have changed any of them, and the old records are gone to
    // compare with, so every kept row is reported changed.
    if (store_.lastChange() == UploadAnalyticsStore::Change::replaced) {
        how.sameAt = [](qsizetype, qsizetype) { return false; };
    }
    follow(count, how);
}

}  // namespace vellomar
