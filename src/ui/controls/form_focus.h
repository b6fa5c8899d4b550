#pragma once

#include "window/form_field.h"

class QFocusEvent;
class QWidget;

namespace vellomar {

class ContentView;

namespace form_focus {

// For a form widget's focus-out: gives up the window's focus state for `field`
// once the keyboard has really left it. A popup or another window borrowing the
// keyboard keeps the state; a move to another widget of the window is judged
// after the newcomer had its chance to claim the state.
void left(ContentView& view, FormField field, QWidget& widget, const QFocusEvent& event);

}  // namespace form_focus
}  // namespace vellomar
