#include "window/history_list_model.h"

#include "stores/upload_analytics_store.h"

namespace vellomar {

HistoryListModel::HistoryListModel(UploadAnalyticsStore& store, QObject* parent)
    : KeyedListModel(parent), store_(store) {
    connect(&store_, &UploadAnalyticsStore::eventsChanged, this, &HistoryListModel::followStore);
    followStore();
}

const UploadEvent& HistoryListModel::event(int row) const {
    const QList<UploadEvent>& events = store_.events();
    return events.at(events.size() - 1 - row);
}

// The store keeps the oldest first.
void HistoryListModel::followStore() { followRecords(store_.events(), true); }

}  // namespace vellomar
