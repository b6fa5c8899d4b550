/*
 * Paints the panels' card as a rounded rectangle in the card fill with a border stroked inside its
 * edge, amber and at least 1.5 wide while focused. The focus handlers only repaint, so paintEvent
 * reads hasFocus each time; heightAtWidth measures any card for a layout.
 */
#include "ui/panels/card_frame.h"

#include "ui/look/palette.h"
#include "ui/look/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vellomar {

CardFrame::CardFrame(QWidget* parent) : QWidget(parent), borderColor_(palette::mutedInk()) {}

void CardFrame::setBorder(const QColor& color, double width) {
    borderColor_ = color;
    borderWidth_ = width;
    update();
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 10, 10);
    painter.fillPath(shape, palette::cardFill());
    // Inside the edge, so the border never grows the card.
    const bool focused = hasFocus();
    const double width = focused ? std::max(borderWidth_, 1.5) : borderWidth_;
    // A pen is centred on its path, so the path shrinks by half the width: at width 1.5 it is
    // inset 0.75 with radius 9.25, and the stroke's outer side meets the bounds.
    const double half = width / 2;
    QPainterPath border;
    border.addRoundedRect(bounds.adjusted(half, half, -half, -half), 10 - half, 10 - half);
    painter.setPen(QPen(focused ? palette::amber() : borderColor_, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
}

void CardFrame::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void CardFrame::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

int heightAtWidth(const QWidget* card, int width) {
    return card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
}

}  // namespace vellomar
