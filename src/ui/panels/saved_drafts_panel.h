#pragma once

#include "ui/panels/list_panel.h"
#include "ui/ui_environment.h"

namespace vellomar {

class DraftListModel;
class SavedDraftCard;

// The saved drafts, newest first: reopen one into the form, delete one at
// once, or delete all after a confirmation. It only reads the store; the
// window's draft actions do the writing. Only the cards in view are built, and
// each looks for its draft's files whenever it comes into view. Made anew each
// time it is opened: at the top, every card collapsed.
class SavedDraftsPanel : public ListPanel {
    Q_OBJECT
public:
    explicit SavedDraftsPanel(const UiEnvironment& environment, QWidget* parent = nullptr);

    DraftListModel* model() const { return model_; }

private:
    class Cards;
    SavedDraftCard* createCard(int row);

    UiEnvironment environment_;
    DraftListModel* model_;
};

}  // namespace vellomar
