#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class QPushButton;
class QStackedLayout;

namespace vellomar {

class CardDelegate;
class CardListView;
class KeyedListModel;
class StoreNotice;

// A side panel that lists one kind of card under a header with one button:
// an empty page while its model has no rows, the list otherwise, and what the
// store says about its file on either page. The panel made from it supplies
// the model, the cards and what its button does.
class ListPanel : public QWidget {
    Q_OBJECT
public:
    CardListView* list() const { return list_; }
    bool showsEmptyState() const;

protected:
    struct Texts {
        QString objectName;
        QString title;  // the panel's, the list's and the header's name
        QString listObjectName;
        QString emptySymbol;
        QString emptyLine;
        QString action;  // the header's button
    };

    ListPanel(Texts texts, QWidget* parent);

    // Builds the list page over the model; returns the header's button.
    QPushButton* addList(KeyedListModel* model, std::unique_ptr<CardDelegate> cards);
    // Chooses the page by the rows and shows the notice; call after the model followed its store.
    void followRows(const QString& notice);
    // The list came on screen: the panel opened with rows (`opening`), or rows arrived while it was open.
    virtual void listAppeared(bool opening);
    void showEvent(QShowEvent* event) override;

    // The model keeps whether a row is open; the card asks it and shows what it answers.
    template <typename Card>
    void keepExpansionInModel(Card* card) {
        connect(card, &Card::expansionRequested, this, [this, card](bool expanded) { setExpanded(card, expanded); });
    }
    // Shows a change of the row's expansion alone on its card; false for any other change.
    template <typename Card>
    bool showExpansionOnly(Card& card, int row, const QList<int>& roles) const {
        if (!onlyExpansion(roles)) return false;
        card.showExpanded(isExpanded(row));
        return true;
    }

private:
    void setExpanded(const QWidget* card, bool expanded);
    bool isExpanded(int row) const;
    static bool onlyExpansion(const QList<int>& roles);

    Texts texts_;
    QStackedLayout* pages_;
    QWidget* empty_;
    KeyedListModel* model_ = nullptr;
    StoreNotice* notice_ = nullptr;
    CardListView* list_ = nullptr;
};

}  // namespace vellomar
