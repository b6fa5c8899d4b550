/*
 * Draws a chrome-less button as only its text, in a stored colour that drops to half its alpha
 * while disabled, with an underline focus ring when focus_ring says to show one.
 */
#include "ui/main_window/text_button.h"

#include "ui/controls/focus_ring.h"

#include <QPainter>

namespace vellomar {

TextButton::TextButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), color_(color) {
    setText(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a mouse click does not give the button focus.
    setFocusPolicy(Qt::TabFocus);
}

void TextButton::setColor(const QColor& color) {
    color_ = color;
    update();
}

QSize TextButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // The extra point of height matches the one-point shift of the label in paintEvent.
    return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 1};
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    QColor shown = color_;
    if (!isEnabled()) {
        shown.setAlphaF(shown.alphaF() * 0.5);
    }
    painter.setPen(shown);
    // One point of room above the label.
    painter.drawText(rect().adjusted(0, 1, 0, 0), Qt::AlignCenter, text());
    if (focus_ring::shown(*this)) focus_ring::paintUnderline(painter, QRectF(rect()));
}

}  // namespace vellomar
