#pragma once

#include <QObject>

namespace vellomar {

class UploadAnalyticsStore;

// Starts the history store's rewrite of old Facebook links when the history is
// looked at, once for each state of the store: looking again at a history that
// did not change since starts nothing. A rewrite that changed links is a new
// state; a look that could not start one (no Page token yet) counts for nothing.
class HistoryLinkRepair : public QObject {
    Q_OBJECT
public:
    explicit HistoryLinkRepair(UploadAnalyticsStore& store, QObject* parent = nullptr);

    // The one that goes with the store, made on first use and gone with the
    // store: it outlives the panels, which are made anew each time they open.
    static HistoryLinkRepair& of(UploadAnalyticsStore& store);

    // The history list came on screen.
    void historyShown();

private:
    UploadAnalyticsStore& store_;
    bool changed_ = true;
};

}  // namespace vellomar
