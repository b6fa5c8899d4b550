#pragma once

#include "ui/ui_environment.h"

#include <QMenu>

namespace vellomar {

// Placeholder until the real menu lands.
class TrayMenu : public QMenu {
    Q_OBJECT
public:
    explicit TrayMenu(const UiEnvironment& environment, QWidget* parent = nullptr);
};

}  // namespace vellomar
