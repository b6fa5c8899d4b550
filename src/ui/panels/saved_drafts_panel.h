#pragma once

#include "ui/ui_environment.h"

#include <QWidget>

class QStackedLayout;

namespace vellomar {

class CardListView;
class DraftListModel;
class SavedDraftCard;
class StoreNotice;

// The saved drafts, newest first: reopen one into the form, delete one at
// once, or delete all after a confirmation. It only reads the store; the
// window's draft actions do the writing. Only the cards in view are built, and
// each looks for its draft's files whenever it comes into view. Made anew each
// time it is opened: at the top, every card collapsed.
class SavedDraftsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SavedDraftsPanel(const UiEnvironment& environment, QWidget* parent = nullptr);

    DraftListModel* model() const { return model_; }
    CardListView* list() const { return list_; }
    bool showsEmptyState() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Cards;
    SavedDraftCard* createCard(int row);
    void followRows();

    UiEnvironment environment_;
    DraftListModel* model_;
    QStackedLayout* pages_;
    QWidget* empty_;
    StoreNotice* notice_ = nullptr;
    CardListView* list_;
};

}  // namespace vellomar
