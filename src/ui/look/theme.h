#pragma once

#include "core/color.h"

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QPainter;
class QPainterPath;
class QRectF;

namespace vellomar {

// The window's look in one place: colours from hex text, the fonts by role and
// the fixed dark palette. Sizes are logical pixels.
namespace theme {

QColor toQColor(const Color& color);
// "#RRGGBB" with an opacity from 0 to 1.
QColor hex(const QString& text, double opacity = 1.0);

QColor yellow();  // the brand yellow
QColor amber();   // the focus border
QColor blue();    // the window background

// The interface font at a pixel size and weight.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// A font whose digits are all one width, for figures that change while shown.
QFont monospacedDigitsFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// The wordmark's display font.
QFont displayFont(int pixelSize);

// Fusion with a fixed dark palette and the application fonts loaded; call once.
void apply(QApplication& application);

// A vertical gradient from the brand yellow to "#E6A800", the fill of primary buttons.
void fillPrimaryGradient(QPainter& painter, const QPainterPath& shape, const QRectF& bounds);

}  // namespace theme
}  // namespace vellomar
