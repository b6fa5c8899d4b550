/*
 * Installs one application-wide event filter that turns a plain Return or Enter press on a
 * focused, enabled button into a click. Default buttons in dialogs are left to Qt.
 */
#include "ui/controls/keyboard_press.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace vellomar::controls {
namespace {

class ReturnPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is allowed so that the keypad's Enter works. A press with any other
        // modifier passes through untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled()) return false;
        // A dialog's default button keeps Qt's own handling.
        auto* push = qobject_cast<QPushButton*>(button);
        if (push && (push->autoDefault() || push->isDefault()) && qobject_cast<QDialog*>(push->window())) return false;
        // An auto-repeated press is consumed without clicking, so holding the key clicks once.
        if (!key->isAutoRepeat()) button->click();
        return true;
    }
};

}  // namespace

void pressButtonsWithReturn() {
    // The filter is parented to the application and deleted with it. Later calls do nothing, and
    // nothing is installed before the application exists.
    static ReturnPresses* installed = nullptr;
    if (installed || !qApp) return;
    installed = new ReturnPresses(qApp);
    qApp->installEventFilter(installed);
}

}  // namespace vellomar::controls
