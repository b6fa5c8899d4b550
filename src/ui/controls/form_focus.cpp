#include "ui/controls/form_focus.h"

#include "window/content_view.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

namespace vellomar::form_focus {

void left(ContentView& view, FormField field, QWidget& widget, const QFocusEvent& event) {
    if (event.reason() == Qt::PopupFocusReason || event.reason() == Qt::ActiveWindowFocusReason) return;
    if (view.focusedField() != field) return;
    const QWidget* successor = QApplication::focusWidget();
    if (!successor || successor->window() != widget.window()) {
        view.setFocusedField(std::nullopt);
        return;
    }
    // The focus went to another widget of this window, which already holds it
    // now. Clearing the state at once would make a field that follows it drop
    // the focus it just got; so wait until the move is over, and clear only if
    // the newcomer did not claim the state for a field of its own.
    QMetaObject::invokeMethod(
        &widget,
        [&view, field, &widget] {
            if (view.focusedField() == field && !widget.hasFocus()) view.setFocusedField(std::nullopt);
        },
        Qt::QueuedConnection);
}

}  // namespace vellomar::form_focus
