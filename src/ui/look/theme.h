#pragma once

#include "core/color.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QString>

class QApplication;
class QPainter;
class QPainterPath;
class QPointF;
class QRectF;

namespace vellomar {

// The window's look in one place: colours from hex text, the fonts by role,
// the palettes and the application's own images. Sizes are logical pixels.
namespace theme {

QColor toQColor(const Color& color);
// "#RRGGBB" with an opacity from 0 to 1.
QColor hex(const QString& text, double opacity = 1.0);

// `from` moved `amount` of the way to `to` (0 to 1, clamped), opacity too.
QColor blend(const QColor& from, const QColor& to, double amount);

// The interface font at a pixel size and weight.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// A font whose digits are all one width, for figures that change while shown.
QFont monospacedDigitsFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// The wordmark's display face; a heavy interface font until (or unless) the
// display face could be loaded.
QFont displayFont(int pixelSize);
// Where the packaged display face is installed.
QString displayFontPath();
// Loads the display face from a font file; false leaves the fallback in place.
bool loadDisplayFont(const QString& path);
// The loaded display face's family, empty while the fallback is in use.
QString displayFontFamily();

// The fixed dark palette: the application's default, and the settings
// window's whatever the desktop's scheme.
QPalette darkPalette();
// The main window's palette: brand blue with dark text.
QPalette mainWindowPalette();
// The desktop's own palette, as it was before apply() set the dark one: the
// tray menu is drawn by the desktop, not in the application's scheme.
QPalette desktopPalette();

// The application's mark, drawn in the sidebar header and the empty drop zone.
QIcon headerIcon();
QPixmap headerIconPixmap(int side, qreal devicePixelRatio = 1.0);
// The launcher and window icon.
QIcon applicationIcon();

// Fusion with the dark palette, the interface font, the display face and the
// window icon; call once after the application object exists.
void apply(QApplication& application);
// apply() in two steps: what windows are drawn with, then the window icon, which
// the program sets after its first frame (drawing the icon's sizes takes longer
// than the rest of the look).
void applyLook(QApplication& application);
void applyIcon(QApplication& application);

// A soft shadow under a rounded rectangle: black at `opacity`, spread over
// `blur` and moved by `offset`, built from a few widening, fading copies of the shape.
void paintShadow(QPainter& painter, const QRectF& shape, double cornerRadius, double blur, const QPointF& offset,
                 double opacity);

// A vertical gradient from the brand yellow to its deeper end, the fill of primary buttons.
void fillPrimaryGradient(QPainter& painter, const QPainterPath& shape, const QRectF& bounds);

}  // namespace theme
}  // namespace vellomar
