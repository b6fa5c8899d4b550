/*
 * Wraps one card in a fixed-height slot whose size hints come from the card, while the card is
 * faded and shifted by the entrance progress. setProgress, resizes and the card's own layout
 * requests all end in place. place lays the card at the progress offset, at the slot's width and
 * the height it needs there.
 */
#include "ui/panels/entrance_slot.h"

#include "ui/panels/card_entrance.h"
#include "ui/panels/card_frame.h"

#include <QEvent>

namespace vellomar {

EntranceSlot::EntranceSlot(QWidget* card, QWidget* parent) : QWidget(parent), card_(card) {
    card_->setParent(this);
    // The card's own layout changing (a row shown or hidden) changes the slot's height.
    card_->installEventFilter(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    card_->show();
}

void EntranceSlot::setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    CardEntrance::fade(card_, progress_);
    place();
}

QSize EntranceSlot::sizeHint() const { return card_->sizeHint(); }
QSize EntranceSlot::minimumSizeHint() const { return card_->minimumSizeHint(); }
bool EntranceSlot::hasHeightForWidth() const { return true; }

int EntranceSlot::heightForWidth(int width) const { return heightAtWidth(card_, width); }

bool EntranceSlot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == card_ && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // Queued, so placement runs from the event loop after this layout request rather than
        // inside the filter.
        QMetaObject::invokeMethod(this, &EntranceSlot::place, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void EntranceSlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void EntranceSlot::place() { card_->setGeometry(0, CardEntrance::offset(progress_), width(), heightForWidth(width())); }

}  // namespace vellomar
