/*
 * Builds the upload history panel over a HistoryListModel of the store. Its card delegate reuses
 * cards and routes creating and binding them back to the panel. Each new card sends expansion
 * requests to the model. Binding either shows an expansion change alone or the whole batch with
 * its remembered open state. Store changes choose the page again, and Clear All asks before
 * clearing.
 */
#include "ui/panels/history_panel.h"

#include "stores/upload_analytics_store.h"
#include "ui/panels/card_delegate.h"
#include "ui/panels/card_list_view.h"
#include "ui/panels/history_event_card.h"
#include "window/history_list_model.h"
#include "ui/panels/panel_chrome.h"
#include "ui/panels/panel_confirmation.h"
#include "window/content_view.h"

#include <QPushButton>

namespace vellomar {

// One card per batch; a card that scrolled away shows the next batch that comes into view.
class HistoryPanel::Cards final : public CardDelegateFor<HistoryEventCard> {
public:
    explicit Cards(HistoryPanel& panel) : panel_(panel) {}
    // Cards are reused, so every bind that is not an expansion change shows the whole batch again.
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
    : ListPanel({.objectName = QStringLiteral("history_panel"),
                 .title = QStringLiteral("Upload History"),
                 .listObjectName = QStringLiteral("history_list"),
                 .emptySymbol = QStringLiteral("clock.arrow.circlepath"),
                 .emptyLine = QStringLiteral("No uploads yet"),
                 .action = QStringLiteral("Clear All")},
                parent),
      environment_(environment),
      links_(environment.deployment ? *environment.deployment : DeploymentSettings()),
      model_(new HistoryListModel(*environment.history, this)) {
    connect(addList(model_, std::make_unique<Cards>(*this)), &QPushButton::clicked, this, &HistoryPanel::confirmClear);
    // After the model's own connection: the rows are in place when the page is chosen.
    const auto followStore = [this] { followRows(environment_.history->notice()); };
    connect(environment_.history, &UploadAnalyticsStore::eventsChanged, this, followStore);
    // Called once now, so the page matches the rows already in the store.
    followStore();
}

HistoryEventCard* HistoryPanel::createCard() {
    auto* card = new HistoryEventCard(links_, environment_.openUrl);
    keepExpansionInModel(card);
    return card;
}

void HistoryPanel::bindCard(HistoryEventCard& card, int row, const QList<int>& roles) {
    // A change of the expanded role alone turns the chevron with animation; any other change
    // rebinds the batch without it.
    if (showExpansionOnly(card, row, roles)) return;
    const UploadEvent& event = model_->event(row);
    card.showBatch(event, PanelChrome::dateText(event.date), model_->isExpanded(row));
}

// Whether it opened with rows or its first row arrived while open.
void HistoryPanel::listAppeared(bool) {
    // Both the opening case and rows arriving while open run the repair and play the list's
    // entrance.
    environment_.history->repairLegacyFacebookPermalinks();
    list()->playEntrance();
}

void HistoryPanel::confirmClear() {
    PanelConfirmation::ask(this, QStringLiteral("Clear all upload history?"),
                           QStringLiteral("This permanently removes every entry from Upload History and Analytics."),
                           QStringLiteral("Clear All"), [this] { environment_.view->clearHistory(); });
}

}  // namespace vellomar
