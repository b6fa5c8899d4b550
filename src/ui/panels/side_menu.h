#pragma once

#include "ui/ui_environment.h"

#include <QWidget>

namespace vellomar {

// Placeholder until the real view lands.
class SideMenu : public QWidget {
    Q_OBJECT
public:
    explicit SideMenu(const UiEnvironment& environment, QWidget* parent = nullptr);
};

}  // namespace vellomar
