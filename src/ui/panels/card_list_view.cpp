/*
 * Keeps a card widget only for the model rows in view, plus the focused one, over a RowGeometry
 * that holds each row's top and height and the row the view keeps still. layoutCards is the one
 * place that measures cards, sets the scroll bar, builds missing rows, retires the rest to the
 * spare pool or deletes them, places every card and rechains Tab order. Model signals, resizes,
 * scrolling, keys and focus changes all end in it, and laying_ stops it re-entering through its
 * own side effects. The entrance animation only reruns placeCards.
 */
#include "ui/panels/card_list_view.h"

#include "ui/panels/accessible_role.h"
#include "ui/panels/card_entrance.h"
#include "ui/panels/card_frame.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace vellomar {
namespace {

constexpr int wheelStep = 20;
// Caps the settling passes of layoutCards, so heights that keep changing cannot loop forever.
constexpr int maxPasses = 8;

// Visible is judged relative to `within`, so a control counts while its card is shown, wherever
// the card is on screen.
bool takesTab(const QWidget* widget, const QWidget* within) {
    return widget->isVisibleTo(within) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

// The widgets Tab stops at inside `widget`, in the order they were made.
QList<QWidget*> tabStopsIn(QWidget* widget) {
    QList<QWidget*> result;
    // findChildren searches the whole subtree, so controls nested in inner widgets are Tab stops
    // too.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (takesTab(child, widget)) result.append(child);
    }
    return result;
}

}  // namespace

CardListView::CardListView(QAbstractItemModel* model, std::unique_ptr<CardDelegate> cards, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), cards_(std::move(cards)) {
    setFrameShape(QFrame::NoFrame);
    // The bars are hidden; the wheel and the keys still scroll.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view never takes the focus itself; each card is given Tab focus when it is created.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAccessibleRole(viewport(), QAccessible::List);
    verticalScrollBar()->setSingleStep(wheelStep);

    connect(model_, &QAbstractItemModel::rowsInserted, this, &CardListView::rowsInserted);
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CardListView::rowsAboutToBeRemoved);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &CardListView::rowsRemoved);
    connect(model_, &QAbstractItemModel::dataChanged, this, &CardListView::rowsChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, &CardListView::modelReset);
    connect(&entrance_, &QVariantAnimation::valueChanged, this, &CardListView::placeCards);
    // Also on finished: the animation has then stopped, entranceProgress reads 1 and fade removes
    // every card's opacity effect.
    connect(&entrance_, &QVariantAnimation::finished, this, &CardListView::placeCards);
    focusWatch_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
    rows_.setMargins(rowsTop(), inset);
    rows_.reset(rowCount());
}

// The focus moves while the cards go; the list is no longer there to follow it.
CardListView::~CardListView() { disconnect(focusWatch_); }

void CardListView::setHeader(QWidget* header) {
    header_ = header;
    header_->setParent(viewport());
    // The filter catches the header's LayoutRequest, so a change in its height moves the rows
    // below it.
    header_->installEventFilter(this);
    header_->show();
    layoutCards();
}

// A linear scan stays short because built_ holds only the rows in view plus the focused one; the
// persistent index keeps each row current as rows come and go.
QWidget* CardListView::cardAt(int row) const {
    for (const Built& built : built_) {
        if (built.index.row() == row) return built.card;
    }
    return nullptr;
}

int CardListView::rowOf(const QWidget* card) const {
    for (const Built& built : built_) {
        if (built.card == card) return built.index.row();
    }
    return -1;
}

// The pointer is into built_ and is only valid until built_ next grows or shrinks.
CardListView::Built* CardListView::builtAt(int row) {
    for (Built& built : built_) {
        if (built.index.row() == row) return &built;
    }
    return nullptr;
}

int CardListView::rowCount() const { return model_->rowCount(); }

// Never below 1: a 40 px viewport gives 40 − 56 = −16, and the column is 1 wide.
int CardListView::columnWidth() const { return std::max(1, viewport()->width() - 2 * inset); }

// 28 without a header; with a 100 px header the first row starts at 28 + 100 + 20 = 148.
qint64 CardListView::rowsTop() const { return inset + (header_ ? headerHeight_ + headerGap : 0); }

void CardListView::requestLayout() {
    // Many LayoutRequests in one event-loop turn queue a single layout; layoutCards clears the
    // flag first, so a request made during it queues another.
    if (layoutQueued_) return;
    layoutQueued_ = true;
    QMetaObject::invokeMethod(this, &CardListView::layoutCards, Qt::QueuedConnection);
}

void CardListView::layoutCards() {
    layoutQueued_ = false;
    // Setting the bar's value, showing cards and moving the focus can all call back into layout;
    // those calls return here.
    if (laying_) return;
    laying_ = true;
    const int count = rowCount();
    // rows_ is rebuilt when its count no longer matches the model's.
    if (rows_.count() != count) rows_.reset(count);
    const int width = columnWidth();
    rows_.setWidth(width);
    if (header_) headerHeight_ = heightAtWidth(header_, width);
    rows_.setMargins(rowsTop(), inset);

    const std::size_t builtBefore = built_.size();
    QScrollBar* bar = verticalScrollBar();
    const int viewportHeight = viewport()->height();
    int first = 0;
    int last = -1;
    // Building a row measures it, which may move what is in view: settle in a few passes.
    for (int pass = 0; pass < maxPasses; ++pass) {
        bool changed = false;
        for (const Built& built : built_) changed = measure(built) || changed;
        // Content 1500 high in a 600 viewport gives a range of 0 to 900.
        const qint64 maximum = std::max<qint64>(0, rows_.contentHeight() - viewportHeight);
        bar->setRange(0, int(std::min<qint64>(maximum, INT_MAX)));
        bar->setPageStep(viewportHeight);
        const int value = rows_.anchoredValue(viewportHeight);
        // This fires scrollContentsBy, which returns at once while laying_ is set, so the anchor
        // is not overwritten.
        bar->setValue(value);
        if (count == 0) break;
        first = rows_.rowAt(value);
        // The rows under the first and the last pixel of the viewport bound what must be built.
        last = rows_.rowAt(qint64(value) + viewportHeight - 1);
        for (int row = first; row <= last; ++row) {
            // A new card's true height can differ from what rows_ held for it, moving everything
            // below; that marks the pass changed and runs another.
            if (!builtAt(row)) changed = measure(buildCard(row)) || changed;
        }
        if (!changed) break;
    }

    // Cards out of view go, except the one holding the focus.
    const int focused = focusedRow();
    const auto gone = std::stable_partition(built_.begin(), built_.end(), [&](const Built& built) {
        const int row = built.index.row();
        // The focused row's card is kept even out of view, so the focus is not lost while the user
        // scrolls away from it.
        return (row >= first && row <= last) || row == focused;
    });
    const bool droppedAny = gone != built_.end();
    std::for_each(gone, built_.end(), [this](Built& built) { retire(built); });
    built_.erase(gone, built_.end());

    placeCards();
    // Tab order is only rebuilt when the set of cards changed.
    if (droppedAny || built_.size() != builtBefore) chainFocus();
    laying_ = false;
}

bool CardListView::measure(const Built& built) {
    return rows_.setHeight(built.index.row(), heightAtWidth(built.card, rows_.width()));
}

CardListView::Built& CardListView::buildCard(int row) {
    QWidget* card = nullptr;
    // Only the most recently pooled card is tried; when it cannot show the row it stays in the
    // pool and a new card is made.
    if (!spares_.empty() && cards_->bind(spares_.back(), row, {})) {
        card = spares_.back();
        spares_.pop_back();
    } else {
        card = cards_->create(row);
        // A fresh card must accept its own row; this is checked only in debug builds.
        [[maybe_unused]] const bool bound = cards_->bind(card, row, {});
        Q_ASSERT(bound);
        card->setParent(viewport());
        setAccessibleRole(card, QAccessible::ListItem);
        card->setFocusPolicy(Qt::TabFocus);
    }
    // Installed again for a reused card, since retire removed it.
    card->installEventFilter(this);
    // A card built mid-entrance starts at its row's current progress instead of fully drawn.
    CardEntrance::fade(card, entranceProgress(row));
    built_.push_back({QPersistentModelIndex(model_->index(row, 0)), card});
    return built_.back();
}

void CardListView::drop(Built& built) {
    built.card->removeEventFilter(this);
    // Hiding the focus would move it on along the window's order; the list places it itself.
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == built.card || built.card->isAncestorOf(focus))) focus->clearFocus();
    built.card->hide();
    // A card may go from inside its own button's click.
    built.card->deleteLater();
}

// A card that scrolled out of view: kept hidden for the next row when the list can reuse cards.
void CardListView::retire(Built& built) {
    // The pool holds at most 12 cards; the 13th retired card is destroyed.
    if (!cards_->reusesCards() || int(spares_.size()) >= spareCards) {
        drop(built);
        return;
    }
    built.card->removeEventFilter(this);
    built.card->hide();
    spares_.push_back(built.card);
}

double CardListView::entranceProgress(int row) const {
    // Cards are fully in whenever no entrance is running.
    if (entrance_.state() != QAbstractAnimation::Running) return 1;
    // The animation runs linearly from 0 to its duration in milliseconds, so its value is the
    // elapsed time.
    return CardEntrance::progress(entrance_.currentValue().toDouble(), CardEntrance::delayOfSlot(row));
}

void CardListView::placeCards() {
    const int width = rows_.width();
    // Nothing is placed while rows_ reports a negative width.
    if (width < 0) return;
    const int value = verticalScrollBar()->value();
    const QRect visible = viewport()->rect();
    // The header scrolls with the rows: at scroll value 40 its top sits at 28 − 40 = −12.
    if (header_) header_->setGeometry(inset, int(inset - value), width, headerHeight_);
    QList<QPair<QPointer<QWidget>, int>> arrived;
    for (Built& built : built_) {
        const int row = built.index.row();
        const QRect place(inset, int(rows_.top(row) - value), width, rows_.height(row));
        const double progress = entranceProgress(row);
        CardEntrance::fade(built.card, progress);
        built.card->setGeometry(place.translated(0, CardEntrance::offset(progress)));
        if (!built.card->isVisible()) built.card->show();
        // Whether a card is in view uses its resting place, not the entrance offset, and is false
        // while the list is hidden.
        const bool inView = isVisible() && place.intersects(visible);
        if (inView && !built.inView) arrived.append({built.card, row});
        built.inView = inView;
    }
    // Told after every card is placed: what a card does when it arrives may change the list.
    for (const auto& [card, row] : std::as_const(arrived)) {
        // The QPointer skips a card deleted by an earlier callback in this loop.
        if (card) cards_->cameIntoView(card, row);
    }
}

QList<QWidget*> CardListView::stops() const {
    QList<QWidget*> result;
    if (header_) result = tabStopsIn(header_);
    std::vector<const Built*> rows;
    for (const Built& built : built_) rows.push_back(&built);
    // built_ is in build order, not row order, so it is sorted before the chain is made.
    std::sort(rows.begin(), rows.end(), [](const Built* a, const Built* b) { return a->index.row() < b->index.row(); });
    for (const Built* built : rows) {
        result.append(built->card);
        result.append(tabStopsIn(built->card));
    }
    return result;
}

void CardListView::chainFocus() {
    // Tab into the list from outside meets the header first and then the rows in order.
    const QList<QWidget*> order = stops();
    // Each stop is chained to the one before it, so Tab from the last header control reaches the
    // first card.
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

int CardListView::focusedRow() const {
    const QWidget* widget = QApplication::focusWidget();
    while (widget && widget->parentWidget() != viewport()) widget = widget->parentWidget();
    return widget ? rowOf(widget) : -1;
}

void CardListView::followFocus(QWidget* now) {
    // Focus moved by layout itself is ignored, so a kept card cannot pull the view back.
    if (!now || laying_ || !viewport()->isAncestorOf(now)) return;
    if (header_ && (now == header_ || header_->isAncestorOf(now))) {
        // Focus entering the header scrolls to the top, but only once the view has scrolled past
        // the 28 px inset.
        if (verticalScrollBar()->value() > inset) {
            rows_.anchorAt(0);
            layoutCards();
        }
        return;
    }
    const int row = focusedRow();
    if (row >= 0) scrollToRow(row);
}

void CardListView::scrollToRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    // Twice: the first pass may only now measure the row.
    for (int pass = 0; pass < 2; ++pass) {
        const qint64 top = rows_.top(row);
        const int height = rows_.height(row);
        const int value = verticalScrollBar()->value();
        const int viewportHeight = viewport()->height();
        // Done only when the row is fully inside and already has a card; otherwise the row is
        // anchored and laid out again.
        if (top >= value && top + height <= value + viewportHeight && builtAt(row)) return;
        // A row above the view or taller than it goes to the top; otherwise to the bottom: a 150
        // row in a 600 view sits 450 down.
        rows_.anchorRow(row, (top < value || height >= viewportHeight) ? 0 : viewportHeight - height);
        layoutCards();
    }
}

void CardListView::focusRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    scrollToRow(row);
    if (QWidget* card = cardAt(row)) card->setFocus(Qt::TabFocusReason);
}

bool CardListView::focusNextPrevChild(bool next) {
    QWidget* focused = QApplication::focusWidget();
    // Only focus already inside the list is handled here; anything else follows Qt's usual chain.
    if (!focused || !viewport()->isAncestorOf(focused)) return QAbstractScrollArea::focusNextPrevChild(next);
    const int row = focusedRow();
    QList<QWidget*> here;
    if (row >= 0) {
        QWidget* card = cardAt(row);
        here = QList<QWidget*>{card} + tabStopsIn(card);
    } else if (header_) {
        here = tabStopsIn(header_);
    }
    const qsizetype at = here.indexOf(focused);
    if (at < 0) return QAbstractScrollArea::focusNextPrevChild(next);
    // First step within the current card (the card, then its controls) or within the header.
    const qsizetype to = at + (next ? 1 : -1);
    if (to >= 0 && to < here.size()) {
        here.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // On to the neighbouring row, built if it was not.
    const int neighbour = row + (next ? 1 : -1);
    if (neighbour >= 0 && neighbour < rowCount()) {
        if (next) {
            focusRow(neighbour);
        } else {
            // Backtab lands on the previous card's last control, or on the card when it has none.
            scrollToRow(neighbour);
            QWidget* card = cardAt(neighbour);
            const QList<QWidget*> inside = tabStopsIn(card);
            (inside.isEmpty() ? card : inside.last())->setFocus(Qt::BacktabFocusReason);
        }
        return true;
    }
    // Backtab from row 0 goes to the header's last control; a header with none falls through to
    // leaving the list.
    if (!next && row == 0 && header_) {
        const QList<QWidget*> inHeader = tabStopsIn(header_);
        if (!inHeader.isEmpty()) {
            inHeader.last()->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    // Out of the list: the next widget outside it in the window's order.
    QWidget* candidate = focused;
    // The guard bounds the walk around the focus chain; widgets inside this view are skipped so
    // Tab leaves the list entirely.
    for (int guard = 0; guard < 10000; ++guard) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == focused) break;
        if (!isAncestorOf(candidate) && candidate->isVisible() && takesTab(candidate, candidate->window())) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // True even when nothing outside took the focus, so it stays where it was.
    return true;
}

void CardListView::keyPressEvent(QKeyEvent* event) {
    const int count = rowCount();
    const int row = focusedRow();
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up:
        // Up on row 0 and Down on the last row stay put; with no focused card these keys go to the
        // base class.
        target = row >= 0 ? std::max(0, row - 1) : -1;
        break;
    case Qt::Key_Down:
        target = row >= 0 ? std::min(count - 1, row + 1) : -1;
        break;
    case Qt::Key_Home:
        if (row >= 0) {
            target = 0;
        } else {
            // Home and End without a focused card only scroll, leaving the focus where it is.
            rows_.anchorAt(0);
            layoutCards();
            event->accept();
            return;
        }
        break;
    case Qt::Key_End:
        if (row >= 0) {
            target = count - 1;
        } else {
            rows_.anchorAtEnd();
            layoutCards();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    if (target >= 0) {
        focusRow(target);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CardListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutCards();
}

void CardListView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    layoutCards();
}

void CardListView::hideEvent(QHideEvent* event) {
    QAbstractScrollArea::hideEvent(event);
    // Out of sight: every card comes into view again when the list shows again.
    for (Built& built : built_) built.inView = false;
}

void CardListView::scrollContentsBy(int, int) {
    if (laying_) return;
    // A scroll by the user moves the anchor to the new value, then the cards are rebuilt and
    // placed rather than shifted.
    rows_.anchorFrom(verticalScrollBar()->value());
    layoutCards();
}

bool CardListView::eventFilter(QObject* watched, QEvent* event) {
    // A card or the header changed what it holds: its height may have changed.
    if (event->type() == QEvent::LayoutRequest) requestLayout();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void CardListView::rowsInserted(const QModelIndex&, int first, int last) {
    // rows_ gains the rows first, so the layout sees the new count and positions.
    rows_.insertRows(first, last);
    layoutCards();
}

void CardListView::rowsAboutToBeRemoved(const QModelIndex&, int first, int last) {
    // Runs while the removed rows still exist: their cards go now, and a focus inside them is
    // remembered as the first removed row.
    const int focused = focusedRow();
    if (focused >= first && focused <= last) focusAfterRemoval_ = first;
    const auto gone = std::stable_partition(built_.begin(), built_.end(), [&](const Built& built) {
        return built.index.row() < first || built.index.row() > last;
    });
    std::for_each(gone, built_.end(), [this](Built& built) { drop(built); });
    built_.erase(gone, built_.end());
}

void CardListView::rowsRemoved(const QModelIndex&, int first, int last) {
    rows_.removeRows(first, last);
    layoutCards();
    // The focus stays in the list, on the card that took the removed one's place.
    const int refocus = std::exchange(focusAfterRemoval_, -1);
    // Removing rows 5 to 7 with focus on 6 focuses row 5, the old row 8; at the end of the list it
    // clamps to the last row.
    if (refocus >= 0 && rowCount() > 0) focusRow(std::min(refocus, rowCount() - 1));
}

void CardListView::rowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    const int focused = focusedRow();
    QList<int> stale;
    for (const Built& built : built_) {
        const int row = built.index.row();
        // Every card in the changed range is bound again; those that refuse are rebuilt below.
        if (row >= topLeft.row() && row <= bottomRight.row() && !cards_->bind(built.card, row, roles)) {
            stale.append(row);
        }
    }
    for (const int row : std::as_const(stale)) {
        Built* old = builtAt(row);
        drop(*old);
        // The old card's place is erased before buildCard appends, since the append may move
        // built_.
        built_.erase(built_.begin() + (old - built_.data()));
        buildCard(row);
    }
    if (!stale.isEmpty()) layoutCards();
    // A changed row keeps the focus it had, on its new card or its card shown anew.
    if (focused >= topLeft.row() && focused <= bottomRight.row() && focusedRow() != focused) focusRow(focused);
}

void CardListView::modelReset() {
    // Built cards are deleted; pooled spares stay for the new rows.
    for (Built& built : built_) drop(built);
    built_.clear();
    rows_.reset(rowCount());
    // After a reset the view starts from the top.
    rows_.anchorAt(0);
    layoutCards();
}

void CardListView::playEntrance() {
    entrance_.stop();
    // INT_MAX clamps to slot 8, so the run lasts 560 + 400 = 960 ms before the motion scale.
    const int total = CardEntrance::totalDuration(CardEntrance::delayOfSlot(INT_MAX));
    // With a zero scaled run no animation starts and placeCards shows every card fully in.
    if (total > 0) {
        entrance_.setStartValue(0.0);
        entrance_.setEndValue(double(total));
        entrance_.setDuration(total);
        entrance_.start();
    }
    placeCards();
}

}  // namespace vellomar
