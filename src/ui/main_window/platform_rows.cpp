#include "ui/main_window/platform_rows.h"

#include "ui/look/animated_value.h"
#include "ui/main_window/platform_card.h"
#include "window/content_view.h"
#include "window/main_window_state.h"
#include "window/row_reorder.h"
#include "window/upload_view_model.h"

#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vellomar {

namespace {

constexpr int minimumDragDistance = 10;
// Rows make room for the dragged one, and the dropped one settles, on springs.
const motion::Spring swapSpring{std::chrono::milliseconds(350), 0.72};
const motion::Spring dropSpring{std::chrono::milliseconds(300), 0.8};

// Draws, over the whole sidebar, the rows that outgrow their place: a swelling
// done card and the lifted, dragged one. Clicks pass through it.
class HostLayer : public QWidget {
public:
    HostLayer(const PlatformRows& rows, const QMap<Platform, PlatformCard*>& cards, QWidget* stage)
        : QWidget(stage), rows_(rows), cards_(cards) {
        setObjectName(QStringLiteral("platform_rows_overlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setClipRect(rows_.hostArea().translated(-pos()));
        QList<PlatformCard*> shown;
        for (PlatformCard* card : cards_) {
            if (card->drawnByHost() && card->isVisible()) shown.append(card);
        }
        // The lifted row lies over the rest.
        std::stable_sort(shown.begin(), shown.end(),
                         [](const PlatformCard* a, const PlatformCard* b) { return a->lift() < b->lift(); });
        for (const PlatformCard* card : shown) {
            const QPointF at = card->mapTo(parentWidget(), QPoint(0, 0)) - pos();
            card->paintRow(painter, card->rowRect().translated(at));
        }
    }

private:
    const PlatformRows& rows_;
    const QMap<Platform, PlatformCard*>& cards_;
};

}  // namespace

PlatformRows::PlatformRows(MainWindowState& state, Scheduler& scheduler, QWidget* stage, QWidget* parent)
    : QWidget(parent), state_(state), view_(state.view()), scheduler_(scheduler), stage_(stage) {
    setObjectName(QStringLiteral("platform_rows"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    overlay_ = new HostLayer(*this, cards_, stage_);
    stage_->installEventFilter(this);
    connect(&state_, &MainWindowState::changed, this, &PlatformRows::refresh);
    refresh();
}

PlatformRows::~PlatformRows() {
    stage_->removeEventFilter(this);
    // The layer draws the cards: it goes with them, as do their motions.
    delete overlay_;
    tops_.clear();
}

void PlatformRows::refresh() {
    const QList<Platform> rows = state_.rows();
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (!rows.contains(it.key())) {
            tops_.erase(it.key());
            it.value()->hide();
            it.value()->deleteLater();
            it = cards_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Platform platform : rows) {
        PlatformCard* card = cards_.value(platform);
        if (!card) {
            card = new PlatformCard(platform, scheduler_, this);
            card->installEventFilter(this);
            connect(card, &PlatformCard::selectionRequested, this,
                    [this, platform](bool selected) { state_.setRowSelected(platform, selected); });
            connect(card, &PlatformCard::hostDrawingChanged, this, &PlatformRows::followOverlay);
            card->setResetProgress([this, platform] { view_.run().resetProgress(platform); });
            cards_.insert(platform, card);
            card->show();
        }
        const UploadProgress progress = view_.run().progressFor(platform);
        card->setProgress(progress);
        card->setSelected(view_.vm().isSelected(platform));
        if (progress.isUploading()) {
            card->setOnCancel([this, platform] { view_.run().cancelPlatform(platform); });
        } else {
            card->setOnCancel({});
        }
        // Unconnected platforms are drawn faded, once that is known; TikTok never connects.
        const bool faded = view_.platformConnection(platform) == false;
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect());
        if (faded && !fade) {
            fade = new QGraphicsOpacityEffect(card);
            fade->setOpacity(0.5);
            card->setGraphicsEffect(fade);
        } else if (!faded && fade) {
            card->setGraphicsEffect(nullptr);
        }
    }
    followInTabOrder(rows);
    updateGeometry();
    place();
    followOverlay();
}

void PlatformRows::followInTabOrder(const QList<Platform>& rows) {
    // A card made later (a platform shown again) joins Qt's chain at the window's
    // end, and a reorder leaves the chain as it was: Tab must run down the cards
    // as they are drawn, each failure's Copy right after its card, from the
    // control before the rows.
    QWidget* previous = previousInFocusChain();
    while (previous && previous != window() && (isAncestorOf(previous) || !(previous->focusPolicy() & Qt::TabFocus))) {
        previous = previous->previousInFocusChain();
    }
    if (previous == window()) previous = nullptr;
    for (const Platform platform : rows) {
        PlatformCard* card = cards_.value(platform);
        if (!card) continue;
        if (previous) QWidget::setTabOrder(previous, card);
        previous = card;
        if (card->copyButton()) {
            QWidget::setTabOrder(card, card->copyButton());
            previous = card->copyButton();
        }
    }
}

void PlatformRows::followOverlay() {
    const bool needed = std::any_of(cards_.begin(), cards_.end(),
                                    [](const PlatformCard* card) { return card->drawnByHost() && card->isVisible(); });
    if (needed && !overlay_->isVisible()) {
        overlay_->setGeometry(stage_->rect());
        overlay_->raise();
        overlay_->show();
    } else if (!needed && overlay_->isVisible()) {
        overlay_->hide();
    }
    if (needed) overlay_->update();
}

QRect PlatformRows::hostArea() const {
    const QRect whole(mapTo(stage_, QPoint(0, 0)), size());
    QRect shown = whole;
    for (const QWidget* above = parentWidget(); above && above != stage_; above = above->parentWidget()) {
        shown &= QRect(above->mapTo(stage_, QPoint(0, 0)), above->size());
    }
    // Room for the swell and the lifted shadow only where no row is cut off:
    // a row scrolled half out never shows over its neighbours in the column.
    const int top = shown.top() > whole.top() ? shown.top() : shown.top() - hostRoom;
    const int bottom = shown.bottom() < whole.bottom() ? shown.bottom() : shown.bottom() + hostRoom;
    return QRect(QPoint(0, top), QPoint(stage_->width() - 1, bottom));
}

void PlatformRows::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Scrolled: the hosted rows move with the others.
    if (overlay_->isVisible()) overlay_->update();
}

QMap<Platform, double> PlatformRows::rowHeights() const {
    QMap<Platform, double> heights;
    for (auto it = cards_.begin(); it != cards_.end(); ++it) {
        heights.insert(it.key(), it.value()->sizeHint().height());
    }
    return heights;
}

QSize PlatformRows::sizeHint() const {
    const QList<Platform> rows = state_.rows();
    if (rows.isEmpty()) {
        return {239, 0};
    }
    const RowReorder layout(rows, rowHeights());
    const int last = static_cast<int>(rows.size()) - 1;
    return {239, int(layout.top(last) + layout.height(last))};
}

void PlatformRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void PlatformRows::place() {
    const QList<Platform> rows = state_.rows();
    const RowReorder layout(rows, rowHeights());
    const std::optional<Platform> dragged = view_.panels().draggedPlatform();
    const bool dropped = lastDragged_ && !dragged;
    for (int index = 0; index < rows.size(); ++index) {
        const Platform platform = rows.at(index);
        PlatformCard* card = cards_.value(platform);
        if (!card) {
            continue;
        }
        double target = layout.top(index);
        if (dragged == platform) {
            target += view_.panels().dragLiveOffsetY();
        }
        std::unique_ptr<AnimatedValue>& top = tops_[platform];
        if (!top) {
            top = std::make_unique<AnimatedValue>(card, target);
            top->setOnStep([card](double y) { card->move(card->x(), int(std::lround(y))); });
        } else if (top->target() != target) {
            // The dragged row follows the pointer exactly; the others spring to
            // their slots while a drag swaps them, and all settle after the drop.
            if (dragged == platform) {
                top->jumpTo(target);
            } else if (dragged) {
                top->moveTo(target, swapSpring);
            } else if (dropped) {
                top->moveTo(target, dropSpring);
            } else {
                top->jumpTo(target);
            }
        }
        card->setGeometry(0, int(std::lround(top->value())), width(), int(layout.height(index)));
        card->setLifted(dragged == platform);
    }
    if (dragged && cards_.value(*dragged)) {
        cards_.value(*dragged)->raise();
    }
    lastDragged_ = dragged;
}

bool PlatformRows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stage_) {
        if (event->type() == QEvent::Resize) overlay_->setGeometry(stage_->rect());
        return false;
    }
    auto* card = qobject_cast<PlatformCard*>(watched);
    if (!card) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressAt_ = mapFromGlobal(mouse->globalPosition()).toPoint();
            dragging_ = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressAt_ || !(mouse->buttons() & Qt::LeftButton)) {
            break;
        }
        // From the pointer's place on screen: the card itself moves with the drag.
        const QPoint at = mapFromGlobal(mouse->globalPosition()).toPoint();
        if (!dragging_ && (at - *pressAt_).manhattanLength() < minimumDragDistance) {
            break;
        }
        if (!dragging_) {
            dragging_ = true;
            // A drag is never also a click on the row it started on.
            card->setDown(false);
        }
        state_.dragChanged(pressAt_->y(), at.y() - pressAt_->y(), rowHeights());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const bool wasDragging = dragging_;
        pressAt_.reset();
        dragging_ = false;
        if (wasDragging) {
            card->setDown(false);
            state_.dragEnded();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vellomar
