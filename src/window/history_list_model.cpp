#include "window/history_list_model.h"

#include "stores/upload_analytics_store.h"

namespace vellomar {

HistoryListModel::HistoryListModel(UploadAnalyticsStore& store, QObject* parent)
    : KeyedListModel(parent), store_(store) {
    connect(&store_, &UploadAnalyticsStore::eventsChanged, this, &HistoryListModel::followStore);
    followStore();
}

const UploadEvent& HistoryListModel::event(int row) const { return events_.at(events_.size() - 1 - row); }

// The store keeps the oldest first.
void HistoryListModel::followStore() { followRecords(events_, store_.events(), true); }

}  // namespace vellomar
