#include "ui/panels/saved_drafts_panel.h"

#include "stores/drafts_store.h"
#include "ui/panels/card_delegate.h"
#include "window/draft_list_model.h"
#include "ui/panels/panel_chrome.h"
#include "ui/panels/panel_confirmation.h"
#include "ui/panels/saved_draft_card.h"
#include "window/content_view.h"

#include <QPushButton>

namespace vellomar {

// One card per draft in view; a card shows the one draft it was made for.
class SavedDraftsPanel::Cards final : public CardDelegateFor<SavedDraftCard> {
public:
    explicit Cards(SavedDraftsPanel& panel) : panel_(panel) {}
    bool reusesCards() const override { return false; }

protected:
    SavedDraftCard* createCard(int row) override { return panel_.createCard(row); }
    bool bindCard(SavedDraftCard& card, int row, const QList<int>& roles) override {
        // Made for its draft: one whose draft changed gets a new card.
        return panel_.showExpansionOnly(card, row, roles) || card.draft() == panel_.model_->draft(row);
    }
    // Files move while the panel is open: look again each time a card comes into view.
    void cardCameIntoView(SavedDraftCard& card, int) override { card.checkFiles(); }

private:
    SavedDraftsPanel& panel_;
};

SavedDraftsPanel::SavedDraftsPanel(const UiEnvironment& environment, QWidget* parent)
    : ListPanel({.objectName = QStringLiteral("saved_drafts_panel"),
                 .title = QStringLiteral("Saved"),
                 .listObjectName = QStringLiteral("saved_list"),
                 .emptySymbol = QStringLiteral("bookmark.fill"),
                 .emptyLine = QStringLiteral("No drafts saved yet"),
                 .action = QStringLiteral("Delete All")},
                parent),
      environment_(environment),
      model_(new DraftListModel(*environment.drafts, this)) {
    connect(addList(model_, std::make_unique<Cards>(*this)), &QPushButton::clicked, this, [this] {
        PanelConfirmation::ask(this, QStringLiteral("Delete all saved drafts?"),
                               QStringLiteral("This permanently removes every saved draft."),
                               QStringLiteral("Delete All"), [this] { environment_.view->drafts().deleteAllDrafts(); });
    });
    // After the model's own connection: the rows are in place when the page is chosen.
    const auto followStore = [this] { followRows(environment_.drafts->notice()); };
    connect(environment_.drafts, &DraftsStore::draftsChanged, this, followStore);
    followStore();
}

SavedDraftCard* SavedDraftsPanel::createCard(int row) {
    const Draft& draft = model_->draft(row);
    ContentView* view = environment_.view;
    auto* card = new SavedDraftCard(
        draft, PanelChrome::dateText(draft.date), [view, draft] { view->drafts().loadDraft(draft); },
        [view, draft] { view->drafts().deleteDraft(draft); }, model_->isExpanded(row));
    keepExpansionInModel(card);
    return card;
}

}  // namespace vellomar
