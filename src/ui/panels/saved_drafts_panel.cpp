#include "ui/panels/saved_drafts_panel.h"

#include "stores/drafts_store.h"
#include "ui/panels/card_column.h"
#include "ui/panels/history_panel.h"
#include "ui/panels/panel_chrome.h"
#include "ui/panels/panel_confirmation.h"
#include "ui/panels/saved_draft_card.h"
#include "window/content_view.h"

#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vellomar {

SavedDraftsPanel::SavedDraftsPanel(const UiEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    setObjectName(QStringLiteral("saved_drafts_panel"));
    setAccessibleName(QStringLiteral("Saved"));
    pages_ = new QStackedLayout(this);
    empty_ = PanelChrome::emptyState(QStringLiteral("bookmark.fill"), QStringLiteral("No drafts saved yet"), this);
    pages_->addWidget(empty_);

    QVBoxLayout* column = nullptr;
    list_ = PanelChrome::scroller(this, &column);
    QPushButton* deleteAll = PanelChrome::addHeader(column, QStringLiteral("Saved"), QStringLiteral("Delete All"));
    connect(deleteAll, &QPushButton::clicked, this, [this] {
        PanelConfirmation::ask(this, QStringLiteral("Delete all saved drafts?"),
                               QStringLiteral("This permanently removes every saved draft."),
                               QStringLiteral("Delete All"), [this] { environment_.view->deleteAllDrafts(); });
    });
    notice_ = PanelChrome::addNotice(column);
    column->addSpacing(20);
    cards_ = new CardColumn(list_, column->parentWidget());
    column->addWidget(cards_);
    column->addStretch(1);
    pages_->addWidget(list_);

    connect(environment_.drafts, &DraftsStore::draftsChanged, this, &SavedDraftsPanel::refresh);
    refresh();
}

bool SavedDraftsPanel::showsEmptyState() const { return pages_->currentWidget() == empty_; }

void SavedDraftsPanel::refresh() {
    const QList<Draft>& drafts = environment_.drafts->drafts();
    cards_->setCards(
        int(drafts.size()),
        [this](int slot) {
            const Draft& draft = environment_.drafts->drafts().at(slot);
            return draft.id ? *draft.id : -1 - qint64(slot);
        },
        [this](int slot, QWidget* current) -> QWidget* {
            const Draft draft = environment_.drafts->drafts().at(slot);
            auto* previous = static_cast<SavedDraftCard*>(current);
            if (previous && previous->draft() == draft) return previous;
            ContentView* view = environment_.view;
            auto* card = new SavedDraftCard(
                draft, HistoryPanel::dateText(draft.date), [view, draft] { view->loadDraft(draft); },
                [view, draft] { view->deleteDraft(draft); });
            // The card's open state stays with its draft.
            if (previous) card->setExpanded(previous->isExpanded());
            return card;
        });
    PanelChrome::showNotice(environment_.drafts->notice(), notice_, empty_, QStringLiteral("No drafts saved yet"));
    pages_->setCurrentWidget(drafts.isEmpty() ? empty_ : static_cast<QWidget*>(list_));
}

void SavedDraftsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && !showsEmptyState()) cards_->playEntrance();
}

}  // namespace vellomar
