#include "ui/panels/saved_drafts_panel.h"

#include "stores/drafts_store.h"
#include "ui/panels/card_list_view.h"
#include "window/draft_list_model.h"
#include "ui/panels/panel_chrome.h"
#include "ui/panels/panel_confirmation.h"
#include "ui/panels/saved_draft_card.h"
#include "window/content_view.h"

#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>

namespace vellomar {

SavedDraftsPanel::SavedDraftsPanel(const UiEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment), model_(new DraftListModel(*environment.drafts, this)) {
    setObjectName(QStringLiteral("saved_drafts_panel"));
    setAccessibleName(QStringLiteral("Saved"));
    pages_ = new QStackedLayout(this);
    empty_ = PanelChrome::emptyState(QStringLiteral("bookmark.fill"), QStringLiteral("No drafts saved yet"), this);
    pages_->addWidget(empty_);

    list_ = new CardListView(model_,
                             {[this](int row) { return buildCard(row); },
                              [this](const QWidget* card, int row) {
                                  const auto* shown = static_cast<const SavedDraftCard*>(card);
                                  return shown->draft() == model_->draft(row) &&
                                         shown->isExpanded() == model_->isExpanded(row);
                              },
                              // Files move while the panel is open: look again each time a card comes into view.
                              [](QWidget* card, int) { static_cast<SavedDraftCard*>(card)->checkFiles(); },
                              {}},
                             this);
    list_->setObjectName(QStringLiteral("saved_list"));
    list_->viewport()->setAccessibleName(QStringLiteral("Saved"));
    QPushButton* deleteAll = nullptr;
    list_->setHeader(PanelChrome::header(QStringLiteral("Saved"), QStringLiteral("Delete All"), &deleteAll, &notice_,
                                         list_->viewport()));
    connect(deleteAll, &QPushButton::clicked, this, [this] {
        PanelConfirmation::ask(this, QStringLiteral("Delete all saved drafts?"),
                               QStringLiteral("This permanently removes every saved draft."),
                               QStringLiteral("Delete All"), [this] { environment_.view->drafts().deleteAllDrafts(); });
    });
    pages_->addWidget(list_);

    // After the model's own connection: the rows are in place when the page is chosen.
    connect(environment_.drafts, &DraftsStore::draftsChanged, this, &SavedDraftsPanel::followRows);
    followRows();
}

bool SavedDraftsPanel::showsEmptyState() const { return pages_->currentWidget() == empty_; }

QWidget* SavedDraftsPanel::buildCard(int row) {
    const Draft& draft = model_->draft(row);
    ContentView* view = environment_.view;
    auto* card = new SavedDraftCard(
        draft, PanelChrome::dateText(draft.date), [view, draft] { view->drafts().loadDraft(draft); },
        [view, draft] { view->drafts().deleteDraft(draft); }, model_->isExpanded(row));
    list_->keepExpansion(card);
    return card;
}

void SavedDraftsPanel::followRows() {
    PanelChrome::showNotice(environment_.drafts->notice(), notice_, empty_);
    pages_->setCurrentWidget(model_->rowCount() == 0 ? empty_ : static_cast<QWidget*>(list_));
}

void SavedDraftsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && !showsEmptyState()) list_->playEntrance();
}

}  // namespace vellomar
