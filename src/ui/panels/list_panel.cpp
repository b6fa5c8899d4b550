/*
 * Stacks an empty-state page and a card list in one layout and switches between them by the
 * model's row count. followRows picks the page and passes the store notice to both pages.
 * listAppeared runs when the list comes on screen: on a show that is not spontaneous, or when rows
 * arrive while the open panel is empty. Expansion state lives in the model, found by the card's
 * row.
 */
#include "ui/panels/list_panel.h"

#include "ui/panels/card_list_view.h"
#include "ui/panels/panel_chrome.h"
#include "window/keyed_list_model.h"

#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>

namespace vellomar {

ListPanel::ListPanel(Texts texts, QWidget* parent) : QWidget(parent), texts_(std::move(texts)) {
    setObjectName(texts_.objectName);
    setAccessibleName(texts_.title);
    pages_ = new QStackedLayout(this);
    empty_ = PanelChrome::emptyState(texts_.emptySymbol, texts_.emptyLine, this);
    pages_->addWidget(empty_);
}

QPushButton* ListPanel::addList(KeyedListModel* model, std::unique_ptr<CardDelegate> cards) {
    model_ = model;
    list_ = new CardListView(model, std::move(cards), this);
    list_->setObjectName(texts_.listObjectName);
    list_->viewport()->setAccessibleName(texts_.title);
    QPushButton* action = nullptr;
    // The header is made a child of the viewport and handed to the list; the call also fills in
    // action and notice_.
    list_->setHeader(PanelChrome::header(texts_.title, texts_.action, &action, &notice_, list_->viewport()));
    pages_->addWidget(list_);
    return action;
}

bool ListPanel::showsEmptyState() const { return pages_->currentWidget() == empty_; }

void ListPanel::followRows(const QString& notice) {
    const bool wasEmpty = showsEmptyState();
    const bool empty = model_->rowCount() == 0;
    PanelChrome::showNotice(notice, notice_, empty_);
    pages_->setCurrentWidget(empty ? empty_ : static_cast<QWidget*>(list_));
    // Only the change from empty to rows while visible counts, so later row changes replay no
    // entrance.
    if (wasEmpty && !empty && isVisible()) listAppeared(false);
}

void ListPanel::listAppeared(bool opening) {
    if (opening) list_->playEntrance();
}

void ListPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && !showsEmptyState()) listAppeared(true);
}

void ListPanel::setExpanded(const QWidget* card, bool expanded) {
    // A card the list has no row for is ignored.
    if (const int row = list_->rowOf(card); row >= 0) model_->setExpanded(row, expanded);
}

bool ListPanel::isExpanded(int row) const { return model_->isExpanded(row); }

bool ListPanel::onlyExpansion(const QList<int>& roles) { return roles == QList<int>{KeyedListModel::ExpandedRole}; }

}  // namespace vellomar
