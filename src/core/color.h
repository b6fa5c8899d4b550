#pragma once

#include <QString>

namespace vellomar {

// An sRGB colour with components from 0 to 1; the widgets turn it into their own type.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    // Six-digit hex text with or without a leading "#"; unreadable text gives black.
    static Color fromHex(const QString& hex);

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace vellomar
