#include "ui/panels/history_panel.h"

#include "stores/upload_analytics_store.h"
#include "ui/panels/card_list_view.h"
#include "ui/panels/history_event_card.h"
#include "window/history_list_model.h"
#include "ui/panels/panel_chrome.h"
#include "ui/panels/panel_confirmation.h"
#include "window/content_view.h"
#include "window/history_link_repair.h"

#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>

namespace vellomar {

// One card per batch; a card that scrolled away shows the next batch that comes into view.
class HistoryPanel::Cards final : public CardDelegateFor<HistoryEventCard> {
public:
    explicit Cards(HistoryPanel& panel) : panel_(panel) {}
    bool reusesCards() const override { return true; }

protected:
    HistoryEventCard* createCard(int) override { return panel_.createCard(); }
    bool bindCard(HistoryEventCard& card, int row, const QList<int>& roles) override {
        panel_.bindCard(card, row, roles);
        return true;
    }

private:
    HistoryPanel& panel_;
};

HistoryPanel::HistoryPanel(const UiEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      environment_(environment),
      links_(environment.deployment ? *environment.deployment : DeploymentSettings()),
      model_(new HistoryListModel(*environment.history, this)) {
    setObjectName(QStringLiteral("history_panel"));
    setAccessibleName(QStringLiteral("Upload History"));
    pages_ = new QStackedLayout(this);
    empty_ = PanelChrome::emptyState(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("No uploads yet"), this);
    pages_->addWidget(empty_);

    list_ = new CardListView(model_, std::make_unique<Cards>(*this), this);
    list_->setObjectName(QStringLiteral("history_list"));
    list_->viewport()->setAccessibleName(QStringLiteral("Upload History"));
    QPushButton* clear = nullptr;
    list_->setHeader(PanelChrome::header(QStringLiteral("Upload History"), QStringLiteral("Clear All"), &clear,
                                         &notice_, list_->viewport()));
    connect(clear, &QPushButton::clicked, this, &HistoryPanel::confirmClear);
    pages_->addWidget(list_);

    // After the model's own connection: the rows are in place when the page is chosen.
    connect(environment_.history, &UploadAnalyticsStore::eventsChanged, this, &HistoryPanel::followRows);
    followRows();
}

bool HistoryPanel::showsEmptyState() const { return pages_->currentWidget() == empty_; }

HistoryEventCard* HistoryPanel::createCard() {
    auto* card = new HistoryEventCard(links_, environment_.openUrl);
    // The model keeps whether a row is open; the card shows what it answers.
    connect(card, &HistoryEventCard::expansionRequested, this, [this, card](bool expanded) {
        if (const int row = list_->rowOf(card); row >= 0) model_->setExpanded(row, expanded);
    });
    return card;
}

void HistoryPanel::bindCard(HistoryEventCard& card, int row, const QList<int>& roles) {
    if (roles == QList<int>{KeyedListModel::ExpandedRole}) {
        card.showExpanded(model_->isExpanded(row));
        return;
    }
    const UploadEvent& event = model_->event(row);
    card.showBatch(event, PanelChrome::dateText(event.date), model_->isExpanded(row));
}

// Without rows the empty page shows; what the store says about its file shows on either page.
void HistoryPanel::followRows() {
    const bool wasEmpty = showsEmptyState();
    const bool empty = model_->rowCount() == 0;
    PanelChrome::showNotice(environment_.history->notice(), notice_, empty_);
    pages_->setCurrentWidget(empty ? empty_ : static_cast<QWidget*>(list_));
    if (wasEmpty && !empty && isVisible()) listAppeared();
}

void HistoryPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && !showsEmptyState()) listAppeared();
}

void HistoryPanel::listAppeared() {
    HistoryLinkRepair::of(*environment_.history).historyShown();
    list_->playEntrance();
}

void HistoryPanel::confirmClear() {
    PanelConfirmation::ask(this, QStringLiteral("Clear all upload history?"),
                           QStringLiteral("This permanently removes every entry from Upload History and Analytics."),
                           QStringLiteral("Clear All"), [this] { environment_.view->clearHistory(); });
}

}  // namespace vellomar
