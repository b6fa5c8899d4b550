/*
 * Shows upload statistics as cards in a scroll list, or an empty state when there is no card to
 * show. A stacked layout holds both pages. refresh runs at construction and whenever the history
 * store's events change. It rebuilds the card list, reusing any view that has the same title and
 * accepts the new rows through countTo, and switches between the pages. One variant animation
 * drives the staggered entrance of the cards. It replays when the panel is shown and when the list
 * replaces the empty state while the panel is visible.
 */
#include "ui/panels/stats_panel.h"

#include "stores/upload_analytics_store.h"
#include "ui/controls/plain_label.h"
#include "ui/look/palette.h"
#include "ui/look/theme.h"
#include "ui/panels/card_entrance.h"
#include "ui/panels/entrance_slot.h"
#include "ui/panels/panel_chrome.h"
#include "ui/panels/panel_confirmation.h"
#include "ui/panels/statistic_card_view.h"
#include "window/content_view.h"
#include "window/statistics_cards.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vellomar {
namespace {

// The delay handed to CardEntrance::totalDuration when working out how long the whole entrance
// runs.
constexpr std::chrono::milliseconds lastDelay{350};

// Every slot in cards_ is built in refresh around a StatisticCardView, which is what makes this
// cast hold.
const StatisticCardView* viewIn(const EntranceSlot* slot) {
    return static_cast<const StatisticCardView*>(slot->card());
}

}  // namespace

StatsPanel::StatsPanel(const UiEnvironment& environment, QWidget* parent) : QWidget(parent), environment_(environment) {
    setObjectName(QStringLiteral("stats_panel"));
    setAccessibleName(QStringLiteral("Analytics"));
    pages_ = new QStackedLayout(this);
    empty_ = PanelChrome::emptyState(QStringLiteral("chart.bar.fill"),
                                     QStringLiteral("Upload a few times to see your stats"), this);
    recorded_ = plainLabel(QString(), theme::font(12), palette::mutedInk(), empty_);
    recorded_->setObjectName(QStringLiteral("stats_recorded"));
    recorded_->setAlignment(Qt::AlignCenter);
    auto* emptyLayout = static_cast<QVBoxLayout*>(empty_->layout());
    // Inserted before the empty state's last layout item, so the recorded line sits just ahead of
    // whatever that layout ends with.
    emptyLayout->insertWidget(emptyLayout->count() - 1, recorded_);
    pages_->addWidget(empty_);

    QVBoxLayout* column = nullptr;
    list_ = PanelChrome::scroller(this, &column);
    QPushButton* reset = PanelChrome::addHeader(column, QStringLiteral("Analytics"), QStringLiteral("Reset"));
    // Reset only asks for confirmation; the history is cleared through the content view, and only
    // if the user confirms.
    connect(reset, &QPushButton::clicked, this, [this] {
        PanelConfirmation::ask(this, QStringLiteral("Reset all analytics?"),
                               QStringLiteral("This permanently clears your upload stats and history data."),
                               QStringLiteral("Reset"), [this] { environment_.view->clearHistory(); });
    });
    notice_ = PanelChrome::addNotice(column);
    column->addSpacing(20);
    // cardsLayout_ holds the footnote first and the cards after it; refresh re-appends the cards
    // behind the footnote each time.
    cardsLayout_ = new QVBoxLayout();
    cardsLayout_->setSpacing(20);
    auto* footnote = plainLabel(QStringLiteral("Cancelled and fully failed uploads are excluded from stats."),
                                theme::font(11), palette::mutedInk(), column->parentWidget());
    footnote->setObjectName(QStringLiteral("stats_footnote"));
    footnote->setWordWrap(true);
    // 4 more below the footnote than between the cards.
    footnote->setContentsMargins(0, 0, 0, 4);
    cardsLayout_->addWidget(footnote);
    column->addLayout(cardsLayout_);
    column->addStretch(1);
    pages_->addWidget(list_);

    // Each tick passes the elapsed milliseconds (0 up to the total) to every card, and
    // CardEntrance turns them into that card's own progress using its entranceDelay.
    connect(&entrance_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        for (EntranceSlot* slot : std::as_const(cards_)) {
            slot->setProgress(CardEntrance::progress(value.toDouble(), viewIn(slot)->card().entranceDelay));
        }
    });
    // When the animation finishes, every card is set to full progress, whatever value the last
    // tick carried.
    connect(&entrance_, &QVariantAnimation::finished, this, [this] {
        for (EntranceSlot* slot : std::as_const(cards_)) slot->setProgress(1);
    });

    connect(environment_.history, &UploadAnalyticsStore::eventsChanged, this, &StatsPanel::refresh);
    // The first refresh runs before the panel is visible, so it never starts the entrance;
    // showEvent plays it instead.
    refresh();
}

bool StatsPanel::showsEmptyState() const { return pages_->currentWidget() == empty_; }

void StatsPanel::refresh() {
    const UploadStatistics& statistics = environment_.history->statistics();
    // Read before the page switch below, so the entrance plays only on a move from the empty page
    // to the cards.
    const bool wasEmpty = showsEmptyState();
    recorded_->setText(StatisticsCards::recordedLine(statistics));
    // A history that could not be read is no history of fewer than three uploads.
    PanelChrome::showNotice(environment_.history->notice(), notice_, empty_);
    // The recorded-uploads line is hidden whenever the store reports a notice.
    recorded_->setVisible(environment_.history->notice().isEmpty());
    QList<StatisticCard> shown;
    // Cards are built only when StatisticsCards::shown allows it; otherwise `shown` stays empty
    // and the empty page is chosen below.
    if (StatisticsCards::shown(statistics)) shown = StatisticsCards::of(statistics, environment_.history->events());

    // A card showing the same rows counts to its new figures; any other is built anew.
    QList<EntranceSlot*> kept;
    QWidget* owner = cardsLayout_->parentWidget();
    for (const StatisticCard& card : std::as_const(shown)) {
        EntranceSlot* reused = nullptr;
        for (EntranceSlot* slot : std::as_const(cards_)) {
            auto* view = static_cast<StatisticCardView*>(slot->card());
            // The kept check stops one slot from serving two cards with the same title. If countTo
            // refuses, the slot is left out of kept, is removed below, and a fresh view is built
            // in its place.
            if (!kept.contains(slot) && view->card().title == card.title && view->countTo(card)) {
                reused = slot;
                break;
            }
        }
        // New views go into an EntranceSlot whose parent is the widget holding cardsLayout_.
        kept.append(reused ? reused : new EntranceSlot(new StatisticCardView(card), owner));
    }
    for (EntranceSlot* slot : std::as_const(cards_)) {
        if (kept.contains(slot)) continue;
        cardsLayout_->removeWidget(slot);
        slot->hide();
        // A dropped slot is hidden at once and deleted once control returns to the event loop, so
        // it leaves the screen now, even if a signal handler is still using it.
        slot->deleteLater();
    }
    cards_ = kept;
    // The footnote stays first; the cards follow in their order.
    for (EntranceSlot* slot : std::as_const(cards_)) {
        // Removing and re-adding each slot puts the cards in the order of `shown`, after the
        // footnote.
        cardsLayout_->removeWidget(slot);
        cardsLayout_->addWidget(slot);
        slot->show();
    }
    if (cards_.isEmpty()) {
        pages_->setCurrentWidget(empty_);
        return;
    }
    pages_->setCurrentWidget(list_);
    // The entrance plays only when the empty page was showing before and the panel is visible; a
    // refresh of cards already on screen just counts their figures.
    if (wasEmpty && isVisible()) playEntrance();
}

void StatsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on un-minimising, so only a
    // show requested by the application replays the entrance.
    if (!event->spontaneous() && !showsEmptyState()) playEntrance();
}

void StatsPanel::playEntrance() {
    // Stopping first lets a replay start cleanly from zero even if an entrance is still running.
    entrance_.stop();
    const int total = CardEntrance::totalDuration(lastDelay);
    // A non-positive total skips the animation and shows every card at full progress at once.
    if (total <= 0) {
        for (EntranceSlot* slot : std::as_const(cards_)) slot->setProgress(1);
        return;
    }
    for (EntranceSlot* slot : std::as_const(cards_)) slot->setProgress(0);
    entrance_.setStartValue(0.0);
    entrance_.setEndValue(double(total));
    entrance_.setDuration(total);
    entrance_.start();
}

}  // namespace vellomar
