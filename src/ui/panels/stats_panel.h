#pragma once

#include "ui/ui_environment.h"

#include <QWidget>

namespace vellomar {

// Placeholder until the real view lands.
class StatsPanel : public QWidget {
    Q_OBJECT
public:
    explicit StatsPanel(const UiEnvironment& environment, QWidget* parent = nullptr);
};

}  // namespace vellomar
