#pragma once

#include "window/window_palette.h"

#include <QColor>
#include <QLatin1String>
#include <QString>

// Every colour the widgets draw with, named by what it is for. Widgets and the
// style sheets they build read these; no colour is spelled anywhere else.
namespace vellomar::palette {

// One colour: its hex text, and the colour at an opacity or an 8-bit alpha.
class Swatch {
public:
    constexpr explicit Swatch(QLatin1String hex) : hex_(hex) {}

    // The colour at an opacity from 0 to 1.
    QColor operator()(double opacity = 1.0) const;
    // The colour with an alpha from 0 to 255.
    QColor alpha(int alpha) const;
    // "#rrggbb", for style sheets.
    QString hex() const { return hex_; }
    // "rgba(r, g, b, alpha)" with an alpha from 0 to 255, for style sheets.
    QString rgba(int alpha) const;

private:
    QLatin1String hex_;
};

// The brand.
inline constexpr Swatch yellow{window_palette::yellow};          // primary actions, on switches
inline constexpr Swatch yellowDeep{QLatin1String("#E6A800")};    // the lower end of the primary gradient
inline constexpr Swatch amber{window_palette::amber};            // focus borders, highlight
inline constexpr Swatch windowBlue{window_palette::windowBlue};  // the main window's ground

// Blues of the main window.
inline constexpr Swatch paneBlue{QLatin1String("#2ab4d8")};      // the sidebar, rules, selected rows, popovers
inline constexpr Swatch deepBlue{window_palette::deepBlue};      // buttons, the off switch, the pressed side item
inline constexpr Swatch statusBlue{QLatin1String("#1fa0c2")};    // the status bar's ground
inline constexpr Swatch dividerBlue{QLatin1String("#1a8aaa")};   // the status bar's dividers
inline constexpr Swatch fieldBlue{QLatin1String("#33A8C7")};     // a field's ground
inline constexpr Swatch lightBlue{QLatin1String("#8FE0F5")};     // the style's light edge
inline constexpr Swatch midlightBlue{QLatin1String("#66D4F0")};  // the style's midlight edge

// Ink on the blue window.
inline constexpr Swatch ink{window_palette::ink};              // text and shapes
inline constexpr Swatch mutedInk{window_palette::mutedInk};    // labels, borders, quiet text
inline constexpr Swatch promptInk{window_palette::dropLabel};  // the drop zone's prompt
inline constexpr Swatch codeInk{QLatin1String("#1a5a70")};     // short codes, unavailable choices
inline constexpr Swatch deepInk{QLatin1String("#1a4a5a")};     // links, the pressed side item
inline constexpr Swatch pillInk{QLatin1String("#0d3545")};     // a toggle pill's label
inline constexpr Swatch paleInk{QLatin1String("#d4eaf2")};     // symbols on deep blue or over a picture

// Outcomes.
inline constexpr Swatch alarmRed{window_palette::alarmRed};           // failures and their messages
inline constexpr Swatch alarmRedDeep{QLatin1String("#DC2626")};       // the lower end of a failed bar
inline constexpr Swatch alarmDark{QLatin1String("#7F1D1D")};          // a failed track and card
inline constexpr Swatch fieldError{QLatin1String("#FF4444")};         // a field's error text and border
inline constexpr Swatch stopRed{QLatin1String("#FF3B30")};            // the cancel button
inline constexpr Swatch stopRedDeep{QLatin1String("#D93026")};        // the lower end of the cancel button
inline constexpr Swatch destructive{QLatin1String("#8B0F1A")};        // Disconnect, a confirmation's action
inline constexpr Swatch successGreen{QLatin1String("#22C55E")};       // done: bars, symbols, the copied mark
inline constexpr Swatch successGreenDeep{QLatin1String("#16A34A")};   // the lower end of a done bar
inline constexpr Swatch successDark{QLatin1String("#14532D")};        // a done track and card
inline constexpr Swatch warningOrange{QLatin1String("#FF9500")};      // warnings, the retry button
inline constexpr Swatch warningOrangeDeep{QLatin1String("#E68600")};  // the lower end of the retry button
inline constexpr Swatch caution{QLatin1String("#F5A623")};            // a cover photo over its size limit
inline constexpr Swatch grey{QLatin1String("#6B7280")};               // cancelled and idle things
inline constexpr Swatch greyDeep{window_palette::quietGrey};          // the lower end of a grey button
inline constexpr Swatch greyDark{QLatin1String("#374151")};           // a cancelled card

// The dark windows (settings, dialogs).
inline constexpr Swatch darkGround{QLatin1String("#232629")};
inline constexpr Swatch darkText{QLatin1String("#F0F0F0")};
inline constexpr Swatch darkButton{QLatin1String("#31363B")};
inline constexpr Swatch darkBase{QLatin1String("#1B1E20")};
inline constexpr Swatch darkAlternate{QLatin1String("#2A2E32")};
inline constexpr Swatch darkDisabledHighlight{QLatin1String("#4A4F54")};
inline constexpr Swatch settingsGround{QLatin1String("#1e1e1e")};
inline constexpr Swatch settingsBase{QLatin1String("#2a2a2a")};
inline constexpr Swatch settingsAlternate{QLatin1String("#333333")};
inline constexpr Swatch settingsButton{QLatin1String("#3a3a3a")};
inline constexpr Swatch settingsGreen{QLatin1String("#32D74B")};   // connected
inline constexpr Swatch settingsRed{QLatin1String("#FF453A")};     // errors
inline constexpr Swatch settingsOrange{QLatin1String("#FF9F0A")};  // waiting

// White and black, for veils, knobs and shadows at an alpha.
inline constexpr Swatch white{QLatin1String("#FFFFFF")};
inline constexpr Swatch black{QLatin1String("#000000")};

// Ink at the strengths that recur.
inline QColor cardFill() { return ink(0.15); }     // the panels' cards
inline QColor fieldFill() { return ink(0.2); }     // a field's ground
inline QColor placeholder() { return ink(0.45); }  // a field's placeholder

}  // namespace vellomar::palette
