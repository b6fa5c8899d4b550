#pragma once

#include "core/models/platform.h"
#include "ui/ui_environment.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace vellomar {

class SettingsSwitch;

// The General tab: what is running, the manual update check, and which
// platforms the rest of the application shows.
class GeneralSettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettingsTab(const UiEnvironment& environment, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshUpdates();
    void refreshSwitches();

    const UiEnvironment environment_;
    QPushButton* updateButton_;
    QLabel* updateFooter_;
    QList<QPair<Platform, SettingsSwitch*>> switches_;
};

}  // namespace vellomar
