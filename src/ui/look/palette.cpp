/*
 * A Swatch turns its stored hex text into colours through theme::hex: at an opacity, at an 8-bit
 * alpha, or as rgba() text for style sheets.
 */
#include "ui/look/palette.h"

#include "ui/look/theme.h"

namespace vellomar::palette {

QColor Swatch::operator()(double opacity) const { return theme::hex(hex_, opacity); }

QColor Swatch::alpha(int alpha) const {
    QColor colour = theme::hex(hex_);
    colour.setAlpha(alpha);
    return colour;
}

QString Swatch::rgba(int alpha) const {
    const QColor colour = theme::hex(hex_);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

}  // namespace vellomar::palette
