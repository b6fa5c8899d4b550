#include "ui/settings/settings_switch.h"

#include "ui/look/palette.h"
#include "ui/settings/settings_form.h"

namespace vellomar {

SettingsSwitch::SettingsSwitch(const QString& label, QWidget* parent) : TogglePill(label, parent) {
    setFont(settings_look::bodyFont());
    setLabelColor(palette::white());
    // Reached by Tab in the settings form like any of its controls.
    setFocusPolicy(Qt::StrongFocus);
}

QSize SettingsSwitch::sizeHint() const { return {TogglePill::sizeHint().width(), 28}; }

}  // namespace vellomar
