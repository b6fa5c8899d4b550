/*
 * Paints named symbols through symbols::paint. SymbolView is a square label of fixed size, and
 * SymbolButton is a clickable symbol that can turn about its centre. Each one repaints when its
 * tint or rotation changes.
 */
#include "ui/panels/symbol_view.h"

#include "ui/look/symbols.h"

#include <QPainter>

namespace vellomar {

SymbolView::SymbolView(const QString& symbol, int size, const QColor& tint, QWidget* parent)
    : QLabel(parent), symbol_(symbol), size_(size), tint_(tint) {
    setFixedSize(size, size);
}

void SymbolView::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The symbol is drawn in a centred square of the shorter side, so a widget of uneven width and
    // height never stretches it.
    const int side = std::min(width(), height());
    symbols::paint(painter, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), symbol_, tint_);
}

SymbolButton::SymbolButton(const QString& symbol, int size, const QColor& tint, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), size_(size), tint_(tint) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void SymbolButton::setRotation(double degrees) {
    rotation_ = degrees;
    update();
}

// Six pixels more than the symbol size leaves a three-pixel margin on each side.
QSize SymbolButton::sizeHint() const { return {size_ + 6, size_ + 6}; }

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Translating to the centre before rotating makes the symbol turn about its middle rather than
    // the top-left corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(rotation_);
    symbols::paint(painter, QRectF(-size_ / 2.0, -size_ / 2.0, size_, size_), symbol_, tint_);
}

}  // namespace vellomar
