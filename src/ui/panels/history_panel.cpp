#include "ui/panels/history_panel.h"

#include "stores/upload_analytics_store.h"
#include "ui/panels/card_column.h"
#include "ui/panels/history_event_card.h"
#include "ui/panels/panel_chrome.h"
#include "ui/panels/panel_confirmation.h"

#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vellomar {

HistoryPanel::HistoryPanel(const UiEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      environment_(environment),
      links_(environment.deployment ? *environment.deployment : DeploymentSettings()) {
    setObjectName(QStringLiteral("history_panel"));
    setAccessibleName(QStringLiteral("Upload History"));
    pages_ = new QStackedLayout(this);
    empty_ = PanelChrome::emptyState(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("No uploads yet"), this);
    pages_->addWidget(empty_);

    QVBoxLayout* column = nullptr;
    list_ = PanelChrome::scroller(this, &column);
    QPushButton* clear = PanelChrome::addHeader(column, QStringLiteral("Upload History"), QStringLiteral("Clear All"));
    connect(clear, &QPushButton::clicked, this, &HistoryPanel::confirmClear);
    notice_ = PanelChrome::addNotice(column);
    column->addSpacing(20);
    cards_ = new CardColumn(list_, column->parentWidget());
    column->addWidget(cards_);
    column->addStretch(1);
    pages_->addWidget(list_);

    connect(environment_.history, &UploadAnalyticsStore::eventsChanged, this, &HistoryPanel::refresh);
    refresh();
}

QString HistoryPanel::dateText(const QDateTime& date) {
    return QLocale().toString(date.toLocalTime(), QStringLiteral("MMM d · HH:mm"));
}

bool HistoryPanel::showsEmptyState() const { return pages_->currentWidget() == empty_; }

void HistoryPanel::refresh() {
    const QList<UploadEvent>& events = environment_.history->events();
    const bool wasEmpty = showsEmptyState();
    const int n = int(events.size());
    cards_->setCards(
        n, [n](int slot) { return qint64(n - 1 - slot); },
        [this, n](int slot, QWidget* current) -> QWidget* {
            const UploadEvent& event = environment_.history->events().at(n - 1 - slot);
            auto* card = static_cast<HistoryEventCard*>(current);
            if (card && card->event() == event) return card;
            return new HistoryEventCard(event, dateText(event.date), links_, environment_.openUrl);
        });
    PanelChrome::showNotice(environment_.history->notice(), notice_, empty_, QStringLiteral("No uploads yet"));
    pages_->setCurrentWidget(events.isEmpty() ? empty_ : static_cast<QWidget*>(list_));
    if (wasEmpty && !events.isEmpty() && isVisible()) listAppeared();
}

void HistoryPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && !showsEmptyState()) listAppeared();
}

void HistoryPanel::listAppeared() {
    environment_.history->repairLegacyFacebookPermalinks();
    cards_->playEntrance();
}

void HistoryPanel::confirmClear() {
    PanelConfirmation::ask(this, QStringLiteral("Clear all upload history?"),
                           QStringLiteral("This permanently removes every entry from Upload History and Analytics."),
                           QStringLiteral("Clear All"), [this] {
                               // The store reads its table again, so rows a refused delete left are still shown.
                               environment_.history->deleteAll();
                           });
}

}  // namespace vellomar
