#include "ui/main_window/platform_rows.h"

#include "ui/main_window/platform_card.h"
#include "window/content_view.h"
#include "window/main_window_state.h"
#include "window/row_reorder.h"
#include "window/upload_view_model.h"

#include <QGraphicsEffect>
#include <QMouseEvent>

namespace vellomar {

namespace {

constexpr int minimumDragDistance = 10;

}  // namespace

PlatformRows::PlatformRows(MainWindowState& state, QWidget* parent)
    : QWidget(parent), state_(state), view_(state.view()) {
    setObjectName(QStringLiteral("platform_rows"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&state_, &MainWindowState::changed, this, &PlatformRows::refresh);
    refresh();
}

void PlatformRows::refresh() {
    const QList<Platform> rows = state_.rows();
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (!rows.contains(it.key())) {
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
            card = new PlatformCard(platform, this);
            card->installEventFilter(this);
            connect(card, &PlatformCard::selectionRequested, this,
                    [this, platform](bool selected) { state_.setRowSelected(platform, selected); });
            card->setResetProgress([this, platform] { view_.resetProgress(platform); });
            cards_.insert(platform, card);
            card->show();
        }
        const UploadProgress progress = view_.progressFor(platform);
        card->setProgress(progress);
        card->setSelected(view_.vm().isSelected(platform));
        if (progress.isUploading()) {
            card->setOnCancel([this, platform] { view_.cancelPlatform(platform); });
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
    updateGeometry();
    place();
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
    const std::optional<Platform> dragged = view_.draggedPlatform();
    for (int index = 0; index < rows.size(); ++index) {
        PlatformCard* card = cards_.value(rows.at(index));
        if (!card) {
            continue;
        }
        double y = layout.top(index);
        if (dragged == rows.at(index)) {
            y += view_.dragLiveOffsetY();
        }
        card->setGeometry(0, int(y), width(), int(layout.height(index)));
    }
    if (dragged && cards_.value(*dragged)) {
        cards_.value(*dragged)->raise();
    }
}

bool PlatformRows::eventFilter(QObject* watched, QEvent* event) {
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
