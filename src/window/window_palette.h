#pragma once

#include "core/color.h"
#include "core/models/platform.h"

#include <QLatin1String>

#include <optional>

// The colours the window layer hands to the widgets, by what they are for. The
// widgets' own palette (ui/look/palette.h) builds on these, so each colour is
// spelled once.
namespace vellomar::window_palette {

// The brand.
inline constexpr QLatin1String yellow{"#F5C800"};      // the brand yellow: primary actions, on switches
inline constexpr QLatin1String amber{"#DAA800"};       // the focus border and highlight
inline constexpr QLatin1String windowBlue{"#3DC8EC"};  // the main window's background

// Ink on the blue window.
inline constexpr QLatin1String ink{"#0a2a35"};        // text and shapes
inline constexpr QLatin1String mutedInk{"#1a6a85"};   // labels, borders, quiet text
inline constexpr QLatin1String dropLabel{"#1a5570"};  // the drop zone's prompt
inline constexpr QLatin1String deepBlue{"#1a7a98"};   // buttons, the off switch, plain badges

// Status.
inline constexpr QLatin1String liveGreen{"#4ADE80"};  // a connected or finished platform's dot
inline constexpr QLatin1String quietGrey{"#4B5563"};  // checking, locked, not connected
inline constexpr QLatin1String alarmRed{"#EF4444"};   // failures

// The platforms' own colours.
inline constexpr QLatin1String facebook{"#1877F2"};
inline constexpr QLatin1String instagram{"#E1306C"};
inline constexpr QLatin1String linkedin{"#0A66C2"};
inline constexpr QLatin1String youtube{"#FF0000"};
inline constexpr QLatin1String unknownPlatform{"#010101"};  // a badge whose code no platform has

// A platform's own colour; none for a platform that has no badge of its own.
inline std::optional<QLatin1String> brandColor(Platform platform) {
    switch (platform) {
    case Platform::facebook:
        return facebook;
    case Platform::instagram:
        return instagram;
    case Platform::linkedin:
        return linkedin;
    case Platform::youtube:
        return youtube;
    case Platform::tiktok:
        break;
    }
    return std::nullopt;
}

// The brand colours as values, for the rules that return a Color.
inline const Color& yellowColor() {
    static const Color color = Color::fromHex(yellow);
    return color;
}
inline const Color& amberColor() {
    static const Color color = Color::fromHex(amber);
    return color;
}
inline const Color& windowBlueColor() {
    static const Color color = Color::fromHex(windowBlue);
    return color;
}

}  // namespace vellomar::window_palette
