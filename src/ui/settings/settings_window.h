#pragma once

#include "ui/ui_environment.h"

#include <QWidget>

class QShortcut;
class QTabWidget;

namespace vellomar {

class SettingsNavigator;

// The settings window: the General tab and one tab per account, 540 wide and
// as tall as the selected tab, always dark. It opens on the stored tab and
// follows the settings navigator's requests while open. The composition root
// builds one and shows it when the navigator asks.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 540;

    explicit SettingsWindow(const UiEnvironment& environment, QWidget* parent = nullptr);

    // Shows the window on the stored tab, or brings it forward.
    void open();
    // The tag of the selected tab: "general" or a platform's raw value.
    QString selectedTab() const;

    // Ctrl+, on `window` (the main window) asks `settings` for the window, even while a text field has focus.
    static QShortcut* installOpenShortcut(QWidget& window, SettingsNavigator& settings);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectStoredTab();
    void fitSelectedTab();

    const UiEnvironment environment_;
    QTabWidget* tabs_;
};

}  // namespace vellomar
