#include "ui/main_window/platform_rows_area.h"

#include "ui/look/palette.h"
#include "ui/main_window/platform_card.h"
#include "ui/main_window/platform_rows.h"
#include "window/content_view.h"
#include "window/main_window_state.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

namespace vellomar {

namespace {

// Drawn only while there is something to scroll; while the rows fit it is empty room.
class SlimBar : public QScrollBar {
public:
    explicit SlimBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
        setObjectName(QStringLiteral("platform_rows_bar"));
        setStyleSheet(
            QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; border: none; }"
                           "QScrollBar::handle:vertical { background: %3; border-radius: %2px;"
                           " min-height: 24px; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                           " { height: 0; border: none; background: none; }"
                           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                .arg(PlatformRowsArea::barWidth)
                .arg(PlatformRowsArea::barWidth / 2)
                .arg(palette::deepBlue.rgba(190)));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (maximum() > minimum()) QScrollBar::paintEvent(event);
    }
};

}  // namespace

PlatformRowsArea::PlatformRowsArea(MainWindowState& state, PlatformRows* rows, QWidget* parent)
    : QScrollArea(parent), state_(state), rows_(rows) {
    setObjectName(QStringLiteral("platform_rows_area"));
    setFrameShape(QFrame::NoFrame);
    // The cards take the focus; the column itself is no stop of its own.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always laid out, so the cards keep their width whether the bar shows or not.
    setVerticalScrollBar(new SlimBar(this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setViewportMargins(0, 0, barGap, 0);
    verticalScrollBar()->setSingleStep(20);
    setWidgetResizable(false);
    setWidget(rows_);
    // The sidebar's colour shows through.
    rows_->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    // After the rows have taken the change.
    connect(&state_, &MainWindowState::changed, this, [this] {
        updateGeometry();
        fit();
        followDrag();
    });
    focusWatch_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
    fit();
}

// The focus moves while the cards go; the area is no longer there to follow it.
PlatformRowsArea::~PlatformRowsArea() { disconnect(focusWatch_); }

QSize PlatformRowsArea::sizeHint() const {
    return {rows_->sizeHint().width() + barGap + barWidth, rows_->sizeHint().height()};
}

QSize PlatformRowsArea::minimumSizeHint() const {
    // At least one row shows, however short the room.
    return {sizeHint().width(), std::min(rows_->sizeHint().height(), PlatformCard::rowHeight)};
}

void PlatformRowsArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fit();
}

void PlatformRowsArea::fit() {
    const QSize size(viewport()->width(), rows_->sizeHint().height());
    if (rows_->size() != size) rows_->resize(size);
}

QWidget* PlatformRowsArea::cardOf(QWidget* widget) const {
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (at->parentWidget() == rows_) return at;
    }
    return nullptr;
}

void PlatformRowsArea::followFocus(QWidget* now) {
    // The whole card, so a failure's message shows along with its Copy.
    if (QWidget* card = cardOf(now)) ensureWidgetVisible(card, 0, 0);
}

void PlatformRowsArea::followDrag() {
    const std::optional<Platform> dragged = state_.view().panels().draggedPlatform();
    if (!dragged) return;
    if (PlatformCard* card = rows_->card(*dragged)) ensureWidgetVisible(card, 0, 0);
}

}  // namespace vellomar
