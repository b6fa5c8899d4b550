#include "ui/panels/history_panel.h"

#include "stores/upload_analytics_store.h"
#include "ui/panels/card_list_view.h"
#include "ui/panels/history_event_card.h"
#include "window/history_list_model.h"
#include "ui/panels/panel_chrome.h"
#include "ui/panels/panel_confirmation.h"
#include "window/content_view.h"

#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>

namespace vellomar {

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

    list_ = new CardListView(model_,
                             {[this](int row) { return buildCard(row); },
                              [this](const QWidget* card, int row) {
                                  const auto* shown = static_cast<const HistoryEventCard*>(card);
                                  return shown->event() == model_->event(row) &&
                                         shown->isExpanded() == model_->isExpanded(row);
                              },
                              {},
                              [this](QWidget* card, int row) {
                                  const UploadEvent& event = model_->event(row);
                                  static_cast<HistoryEventCard*>(card)->showBatch(
                                      event, PanelChrome::dateText(event.date), model_->isExpanded(row));
                                  return true;
                              }},
                             this);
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

QWidget* HistoryPanel::buildCard(int row) {
    const UploadEvent& event = model_->event(row);
    auto* card = new HistoryEventCard(event, PanelChrome::dateText(event.date), links_, environment_.openUrl,
                                      model_->isExpanded(row));
    list_->keepExpansion(card);
    return card;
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
    environment_.history->repairLegacyFacebookPermalinks();
    list_->playEntrance();
}

void HistoryPanel::confirmClear() {
    PanelConfirmation::ask(this, QStringLiteral("Clear all upload history?"),
                           QStringLiteral("This permanently removes every entry from Upload History and Analytics."),
                           QStringLiteral("Clear All"), [this] { environment_.view->clearHistory(); });
}

}  // namespace vellomar
