#pragma once

#include "stores/upload_event.h"
#include "window/keyed_list_model.h"

namespace vellomar {

class UploadAnalyticsStore;

// The store's upload history as rows, newest batch first. Follows the store:
// a recorded batch is one row inserted at the top, a clear removes the rows
// that went. It reads the store's list in place and keeps no copy of it, so a
// recorded batch costs no copy of the history and no comparison of its rows.
class HistoryListModel : public KeyedListModel {
    Q_OBJECT
public:
    explicit HistoryListModel(UploadAnalyticsStore& store, QObject* parent = nullptr);

    const UploadEvent& event(int row) const;

private:
    void followStore();

    UploadAnalyticsStore& store_;
};

}  // namespace vellomar
