/*
 * Lays cards out in a vertical column inside a scroll area and builds them lazily. setCards builds
 * up to firstBatch cards, or as many as were already shown, and reuses slots whose keys match.
 * growWhenNearEnd adds laterBatch more whenever less than a viewport's height of scrolling
 * remains. Each card sits in an EntranceSlot that fades it in and slides it up as its progress
 * goes from 0 to 1. playEntrance runs one animation whose value is elapsed milliseconds, and
 * progressAt turns that into each slot's own staggered, eased progress.
 */
#include "ui/panels/card_column.h"

#include "ui/look/motion.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vellomar {
namespace {

constexpr std::chrono::milliseconds cardDuration{400};
constexpr std::chrono::milliseconds stagger{70};
constexpr int lastStaggeredSlot = 8;
constexpr double rise = 14;

}  // namespace

CardColumn::CardColumn(QScrollArea* scroller, QWidget* parent) : QWidget(parent), scroller_(scroller) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(10);
    connect(&entrance_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        for (int slot = 0; slot < slots_.size(); ++slot) {
            slots_.at(slot)->setProgress(progressAt(slot, value.toDouble()));
        }
    });
    connect(&entrance_, &QVariantAnimation::finished, this, [this] {
        for (EntranceSlot* slot : std::as_const(slots_)) slot->setProgress(1);
    });
    if (scroller_) {
        QScrollBar* bar = scroller_->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, &CardColumn::growWhenNearEnd);
        connect(bar, &QScrollBar::rangeChanged, this, &CardColumn::growWhenNearEnd);
    }
}

// Slot 3 waits 210 ms; slot 8 and every later slot wait 560 ms, so cards after the ninth start
// together.
std::chrono::milliseconds CardColumn::entranceDelay(int slot) { return stagger * std::min(slot, lastStaggeredSlot); }

// With motion::duration leaving times unchanged, slot 2 at 300 ms has delay 140 and linear (300 −
// 140)/400 = 0.4; OutQuad gives 1 − 0.6² = 0.64.
double CardColumn::progressAt(int slot, double elapsedMs) const {
    const double delay = motion::duration(entranceDelay(slot));
    const double length = motion::duration(cardDuration);
    // With no animation time, a slot jumps from 0 to 1 once its delay has passed.
    if (length <= 0) return elapsedMs >= delay ? 1 : 0;
    const double linear = std::clamp((elapsedMs - delay) / length, 0.0, 1.0);
    return QEasingCurve(QEasingCurve::OutQuad).valueForProgress(linear);
}

double CardColumn::entranceProgress(int slot) const {
    return slot >= 0 && slot < slots_.size() ? slots_.at(slot)->progress() : 0;
}

QWidget* CardColumn::cardAt(int slot) const {
    return slot >= 0 && slot < slots_.size() ? slots_.at(slot)->card() : nullptr;
}

void CardColumn::setCards(int count, KeyOf keyOf, Builder builder) {
    count_ = count;
    keyOf_ = std::move(keyOf);
    builder_ = std::move(builder);

    QHash<qint64, EntranceSlot*> previous;
    for (int i = 0; i < slots_.size(); ++i) previous.insert(keys_.at(i), slots_.at(i));
    while (layout_->count() > 0) delete layout_->takeAt(0);
    // Never fewer than were already shown or than firstBatch, and never more than count.
    const int keep = std::min(count_, std::max(int(slots_.size()), firstBatch));
    slots_.clear();
    keys_.clear();

    for (int slot = 0; slot < keep; ++slot) {
        const qint64 key = keyOf_(slot);
        EntranceSlot* old = previous.take(key);
        // The builder may reuse the old card; if it returns that same card, the slot and its
        // progress are kept.
        QWidget* card = builder_(slot, old ? old->card() : nullptr);
        EntranceSlot* holder = old;
        if (!old || card != old->card()) {
            if (old) old->deleteLater();
            holder = new EntranceSlot(card, this);
        }
        slots_.append(holder);
        keys_.append(key);
        layout_->addWidget(holder);
        holder->show();
    }
    // Slots whose keys no longer appear are deleted later.
    for (EntranceSlot* unused : std::as_const(previous)) unused->deleteLater();
    layout_->addStretch(1);
    // Deferred so the layout and the scroll range settle first.
    QTimer::singleShot(0, this, &CardColumn::growWhenNearEnd);
}

void CardColumn::buildUpTo(int target) {
    target = std::min(target, count_);
    if (target <= slots_.size()) return;
    // The stretch stays last.
    delete layout_->takeAt(layout_->count() - 1);
    const bool entering = entrance_.state() == QAbstractAnimation::Running;
    for (int slot = int(slots_.size()); slot < target; ++slot) {
        auto* holder = new EntranceSlot(builder_(slot, nullptr), this);
        // Slots built mid-entrance join it at the point their slot number has reached.
        if (entering) holder->setProgress(progressAt(slot, entrance_.currentValue().toDouble()));
        slots_.append(holder);
        keys_.append(keyOf_(slot));
        layout_->addWidget(holder);
        holder->show();
    }
    layout_->addStretch(1);
}

void CardColumn::growWhenNearEnd() {
    if (!scroller_ || slots_.size() >= count_ || !isVisible()) return;
    const QScrollBar* bar = scroller_->verticalScrollBar();
    const int viewport = scroller_->viewport()->height();
    // Example: a viewport of 600 with maximum 2000 and value 1500 leaves 500, so more cards are
    // built. The new height changes the range, which calls this again until a screen's worth is
    // left or every card exists.
    if (bar->maximum() - bar->value() < viewport) {
        buildUpTo(int(slots_.size()) + laterBatch);
    }
}

void CardColumn::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, &CardColumn::growWhenNearEnd);
}

void CardColumn::playEntrance() {
    entrance_.stop();
    // The last staggered slot's delay plus one card's run: 560 + 400 = 960 ms.
    const double total = motion::duration(entranceDelay(lastStaggeredSlot) + cardDuration);
    if (total <= 0) {
        for (EntranceSlot* slot : std::as_const(slots_)) slot->setProgress(1);
        return;
    }
    // Every slot starts hidden and lowered before the animation runs.
    for (EntranceSlot* slot : std::as_const(slots_)) slot->setProgress(0);
    entrance_.setStartValue(0.0);
    entrance_.setEndValue(total);
    entrance_.setDuration(int(total));
    entrance_.start();
}

EntranceSlot::EntranceSlot(QWidget* card, QWidget* parent) : QWidget(parent), card_(card) {
    // The slot becomes the card's parent.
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
    if (progress_ >= 1) {
        // At full progress the effect is removed rather than left at opacity 1.
        card_->setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(card_->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(card_);
            card_->setGraphicsEffect(effect);
        }
        effect->setOpacity(progress_);
    }
    place();
}

QSize EntranceSlot::sizeHint() const { return card_->sizeHint(); }
QSize EntranceSlot::minimumSizeHint() const { return card_->minimumSizeHint(); }
bool EntranceSlot::hasHeightForWidth() const { return true; }

int EntranceSlot::heightForWidth(int width) const {
    if (card_->hasHeightForWidth()) return card_->heightForWidth(width);
    return card_->sizeHint().height();
}

bool EntranceSlot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == card_ && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // Queued so the card is placed after its height change has been worked out.
        QMetaObject::invokeMethod(this, &EntranceSlot::place, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void EntranceSlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void EntranceSlot::place() {
    // The card sits rise × (1 − progress) points down: at progress 0.5 that is 7.
    card_->setGeometry(0, int(std::lround(rise * (1 - progress_))), width(), heightForWidth(width()));
}

}  // namespace vellomar
