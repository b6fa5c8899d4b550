#pragma once

#include "ui/ui_environment.h"

#include <QWidget>

class QAbstractButton;

namespace vellomar {

class ActionArea;
class CrossFadeStack;
class MainWindowState;
class PlatformRows;
class SideMenu;
class VideoDropZone;
class VideoDropZoneView;

// The window's left column: the header with the wordmark and the menu button,
// then either the side menu or the normal body (drop zone, platform rows and
// the action area).
class Sidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 267;

    Sidebar(const UiEnvironment& environment, MainWindowState& state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followMenu();

    MainWindowState& state_;
    CrossFadeStack* body_;
    QWidget* normalBody_;
    SideMenu* menu_;
    QAbstractButton* menuButton_;
};

}  // namespace vellomar
