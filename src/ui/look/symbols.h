#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace vellomar {

// Our own symbol set, named by the symbol names the window uses
// ("xmark.circle.fill", "gearshape.fill", …), drawn as SVG and tinted when drawn.
namespace symbols {

bool has(const QString& name);
// Draws the symbol fitted into `bounds`, in one colour; nothing for an unknown name.
void paint(QPainter& painter, const QRectF& bounds, const QString& name, const QColor& tint);
QPixmap pixmap(const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio = 1.0);
QIcon icon(const QString& name, const QColor& tint);

}  // namespace symbols
}  // namespace vellomar
