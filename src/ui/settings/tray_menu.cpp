#include "ui/settings/tray_menu.h"

namespace vellomar {

TrayMenu::TrayMenu(const UiEnvironment& environment, QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("tray_menu"));
    addAction(QStringLiteral("Open Vellomar\u2026"), this, [environment] {
        if (environment.showMainWindow) environment.showMainWindow();
    });
    addAction(QStringLiteral("Quit Vellomar"), this, [environment] {
        if (environment.quit) environment.quit();
    });
}

}  // namespace vellomar
