/*
 * Rows mirror the store's drafts: loaded once in the constructor and reconciled through
 * followRecords on every draftsChanged.
 */
#include "window/draft_list_model.h"

#include "stores/drafts_store.h"

namespace vellomar {

DraftListModel::DraftListModel(DraftsStore& store, QObject* parent) : KeyedListModel(parent), store_(store) {
    connect(&store_, &DraftsStore::draftsChanged, this, &DraftListModel::followStore);
    followStore();
}

const Draft& DraftListModel::draft(int row) const { return drafts_.at(row); }

void DraftListModel::followStore() { followRecords(drafts_, store_.drafts(), false); }

}  // namespace vellomar
