#pragma once

#include "ui/panels/list_panel.h"
#include "ui/ui_environment.h"
#include "window/post_links.h"

namespace vellomar {

class HistoryEventCard;
class HistoryListModel;

// The upload history, newest batch first, one card per batch, with Clear All.
// Only the cards in view are built. When its list comes on screen it starts
// the store's repair of old Facebook links, unless one ran since the store
// last changed; rows it rewrites come back through the store. Made anew each time it is opened: at the top, every card
// collapsed.
class HistoryPanel : public ListPanel {
    Q_OBJECT
public:
    explicit HistoryPanel(const UiEnvironment& environment, QWidget* parent = nullptr);

    HistoryListModel* model() const { return model_; }

protected:
    void listAppeared(bool opening) override;

private:
    class Cards;
    HistoryEventCard* createCard();
    void bindCard(HistoryEventCard& card, int row, const QList<int>& roles);
    void confirmClear();

    UiEnvironment environment_;
    PostLinks links_;
    HistoryListModel* model_;
};

}  // namespace vellomar
