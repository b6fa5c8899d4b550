#pragma once

#include "stores/draft.h"
#include "window/keyed_list_model.h"

namespace vellomar {

class DraftsStore;

// The store's saved drafts as rows, in the store's order (newest first).
// Follows the store: a deleted draft is one row removed.
class DraftListModel : public KeyedListModel {
    Q_OBJECT
public:
    explicit DraftListModel(DraftsStore& store, QObject* parent = nullptr);

    const Draft& draft(int row) const;

private:
    void followStore();

    DraftsStore& store_;
    // The drafts the rows show.
    QList<Draft> drafts_;
};

}  // namespace vellomar
