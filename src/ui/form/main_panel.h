#pragma once

#include "ui/ui_environment.h"

#include <QWidget>

class QPushButton;

namespace vellomar {

class UploadForm;

// The main area's panel: the upload form under "Video Details" with Save as
// New and Reset, or, with no platform selected, a way to the settings.
class MainPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 533;

    explicit MainPanel(const UiEnvironment& environment, QWidget* parent = nullptr);

private:
    QWidget* makeEmptyState();
    QWidget* makeFormFrame();
    void followSelection();

    UiEnvironment environment_;
    ContentView& view_;
    QWidget* emptyState_;
    QWidget* formFrame_;
    QPushButton* saveAsNew_ = nullptr;
};

}  // namespace vellomar
