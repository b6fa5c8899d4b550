#pragma once

#include "ui/ui_environment.h"
#include "window/post_links.h"

#include <QWidget>

class QStackedLayout;

namespace vellomar {

class CardListView;
class HistoryEventCard;
class HistoryListModel;
class StoreNotice;

// The upload history, newest batch first, one card per batch, with Clear All.
// Only the cards in view are built. When its list comes on screen it starts
// the store's repair of old Facebook links, unless one ran since the store
// last changed; rows it rewrites come back through the store. Made anew each time it is opened: at the top, every card
// collapsed.
class HistoryPanel : public QWidget {
    Q_OBJECT
public:
    explicit HistoryPanel(const UiEnvironment& environment, QWidget* parent = nullptr);

    HistoryListModel* model() const { return model_; }
    CardListView* list() const { return list_; }
    bool showsEmptyState() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Cards;
    HistoryEventCard* createCard();
    void bindCard(HistoryEventCard& card, int row, const QList<int>& roles);
    void followRows();
    void listAppeared();
    void confirmClear();

    UiEnvironment environment_;
    PostLinks links_;
    HistoryListModel* model_;
    QStackedLayout* pages_;
    QWidget* empty_;
    StoreNotice* notice_ = nullptr;
    CardListView* list_;
};

}  // namespace vellomar
