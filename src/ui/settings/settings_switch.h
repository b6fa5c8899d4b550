#pragma once

#include "ui/controls/toggle_pill.h"

namespace vellomar {

// A settings row that switches one option: the form's pill toggle in the
// settings window's font, white on the dark form, at the row height there.
class SettingsSwitch : public TogglePill {
    Q_OBJECT
public:
    explicit SettingsSwitch(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;
};

}  // namespace vellomar
