#pragma once

#include <QList>
#include <QWidget>

namespace vellomar {

// What a CardListView asks of the panel that shows it, for its one kind of card.
class CardDelegate {
public:
    virtual ~CardDelegate() = default;

    // A new card for the row; the view parents, binds, places and shows it.
    virtual QWidget* create(int row) = 0;
    // Shows the row on a card: a new one, one reused from the pool (`roles`
    // empty), or one whose row the model reported changed (`roles` as it said,
    // empty for the whole row). False when this card cannot show it: the view
    // then makes a new one.
    virtual bool bind(QWidget* card, int row, const QList<int>& roles) = 0;
    // The card came into view, again or for the first time.
    virtual void cameIntoView(QWidget* card, int row) = 0;
    // Whether cards that leave the view wait to show other rows; if not they are destroyed.
    virtual bool reusesCards() const = 0;
};

// A CardDelegate for cards of type Card.
template <typename Card>
class CardDelegateFor : public CardDelegate {
protected:
    virtual Card* createCard(int row) = 0;
    virtual bool bindCard(Card& card, int row, const QList<int>& roles) = 0;
    virtual void cardCameIntoView(Card&, int) {}

private:
    QWidget* create(int row) final { return createCard(row); }
    bool bind(QWidget* card, int row, const QList<int>& roles) final {
        return bindCard(*static_cast<Card*>(card), row, roles);
    }
    void cameIntoView(QWidget* card, int row) final { cardCameIntoView(*static_cast<Card*>(card), row); }
};

}  // namespace vellomar
