#pragma once

#include "ui/panels/card_delegate.h"
#include "ui/panels/row_geometry.h"

#include <QAbstractScrollArea>
#include <QPersistentModelIndex>
#include <QVariantAnimation>

#include <memory>
#include <vector>

class QAbstractItemModel;

namespace vellomar {

// A scrolling column of cards over a list model. Only the rows in view have a
// card (and the row holding the keyboard focus); cards that leave wait in a
// small pool to show the next rows that come into view, or are destroyed.
// A row is measured when its card is built; where the rows lie, and which row
// the view keeps in place, is the RowGeometry's. The card at the top of the
// view stays where it is when heights above it become known or rows come and
// go above it.
// A header scrolls above the cards; the cards come in with the panels' staggered
// entrance. Tab walks the header's controls, then each card and its controls in
// row order, building rows as it goes; Up and Down move between cards.
class CardListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int inset = 28;
    static constexpr int spacing = 10;
    static constexpr int headerGap = 20;
    // At most this many cards wait, hidden, to be reused.
    static constexpr int spareCards = 12;

    CardListView(QAbstractItemModel* model, std::unique_ptr<CardDelegate> cards, QWidget* parent = nullptr);
    ~CardListView() override;

    // Shown above the cards, 20 above the first; the view owns it.
    void setHeader(QWidget* header);

    QAbstractItemModel* model() const { return model_; }
    // The card of a row while it has one.
    QWidget* cardAt(int row) const;
    // The row a card of this view shows, -1 for any other widget.
    int rowOf(const QWidget* card) const;
    int builtCount() const { return int(built_.size()); }
    // Scrolls the least that shows the whole row (its top when it is taller than the view).
    void scrollToRow(int row);
    // Gives the row's card the keyboard focus, scrolling it into view.
    void focusRow(int row);
    // Every card in view goes back to hidden and comes in at its delay.
    void playEntrance();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Built {
        QPersistentModelIndex index;
        QWidget* card;
        bool inView = false;
    };
    int rowCount() const;
    int columnWidth() const;
    qint64 rowsTop() const;

    void requestLayout();
    void layoutCards();
    bool measure(const Built& built);
    Built& buildCard(int row);
    void drop(Built& built);
    void retire(Built& built);
    void placeCards();
    void chainFocus();
    void followFocus(QWidget* now);
    Built* builtAt(int row);
    int focusedRow() const;
    QList<QWidget*> stops() const;
    double entranceProgress(int row) const;

    void rowsInserted(const QModelIndex& parent, int first, int last);
    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void rowsRemoved(const QModelIndex& parent, int first, int last);
    void rowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    void modelReset();

    QAbstractItemModel* model_;
    std::unique_ptr<CardDelegate> cards_;
    QWidget* header_ = nullptr;
    int headerHeight_ = 0;
    std::vector<Built> built_;
    std::vector<QWidget*> spares_;
    RowGeometry rows_{spacing};
    bool laying_ = false;
    bool layoutQueued_ = false;
    int focusAfterRemoval_ = -1;
    QMetaObject::Connection focusWatch_;
    QVariantAnimation entrance_;
};

}  // namespace vellomar
