#pragma once

#include "ui/ui_environment.h"

#include <QWidget>

namespace vellomar {

// Placeholder until the real view lands.
class SavedDraftsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SavedDraftsPanel(const UiEnvironment& environment, QWidget* parent = nullptr);
};

}  // namespace vellomar
