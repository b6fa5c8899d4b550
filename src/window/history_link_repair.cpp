/*
 * Starts the store's legacy Facebook permalink repair from historyShown() at most once per change
 * of the store, noticed through its eventsChanged signal.
 */
#include "window/history_link_repair.h"

#include "stores/upload_analytics_store.h"

namespace vellomar {

HistoryLinkRepair::HistoryLinkRepair(UploadAnalyticsStore& store, QObject* parent) : QObject(parent), store_(store) {
    connect(&store_, &UploadAnalyticsStore::eventsChanged, this, [this] { changed_ = true; });
}

HistoryLinkRepair& HistoryLinkRepair::of(UploadAnalyticsStore& store) {
    auto* repair = store.findChild<HistoryLinkRepair*>(QString(), Qt::FindDirectChildrenOnly);
    return repair ? *repair : *new HistoryLinkRepair(store, &store);
}

void HistoryLinkRepair::historyShown() {
    if (!changed_) return;
    store_.repairLegacyFacebookPermalinks();
    // A run already going covers this state as well.
    if (store_.isRepairRunning()) changed_ = false;
}

}  // namespace vellomar
