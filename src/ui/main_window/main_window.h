#pragma once

#include "ui/ui_environment.h"

#include <QWidget>

#include <memory>

namespace vellomar {

class CrossFadeStack;
class MainWindowState;
class Sidebar;
class StatusBar;

// The main window: a fixed 800 by 600 frame with the sidebar on the left, the
// upload form or one side panel in the main area, and the status bar along
// the bottom. Ctrl+U uploads and Ctrl+O opens the video picker from anywhere
// in it, a text field with the focus included.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(const UiEnvironment& environment, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainWindowState& state() const { return *state_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followPanel();
    void followTitle();

    UiEnvironment environment_;
    std::unique_ptr<MainWindowState> state_;
    CrossFadeStack* mainArea_;
    QWidget* formPage_;
    // The side panel shown, none while the form shows.
    QWidget* panelPage_ = nullptr;
};

}  // namespace vellomar
