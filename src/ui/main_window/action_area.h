#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace vellomar {

class CopyButton;
class MainWindowState;
class OverallProgressBar;
class PressScaleButton;
class Scheduler;

// The sidebar's foot: the main Upload button and the save-draft button, which
// the overall progress bar replaces while platforms upload, and the error
// banner below them while the window has an error to show.
// Its width includes room for the buttons' shadows: PressScaleButton::shadowMargins() on each side.
class ActionArea : public QWidget {
    Q_OBJECT
public:
    ActionArea(MainWindowState& state, Scheduler& scheduler, QWidget* parent = nullptr);

private:
    void refresh();

    MainWindowState& state_;
    QStackedWidget* stack_;
    QWidget* buttons_;
    PressScaleButton* mainButton_;
    PressScaleButton* saveDraftButton_;
    OverallProgressBar* bar_;
    QWidget* banner_;
    QLabel* bannerText_;
    CopyButton* bannerCopy_;
};

}  // namespace vellomar
