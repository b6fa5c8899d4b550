/*
 * Builds the tray menu in this order: an open item, a disabled "Upload Status" header, one status
 * row per shown platform, a separator, then settings, update check and quit. Each item calls
 * through a hook in the environment and does nothing when that hook is absent. Status rows are
 * rebuilt when the view's platform preferences change. Their texts are refreshed on every
 * service's progressChanged, and their icons are retinted when the palette changes. The update
 * item's enabled state follows the updater's signal and is checked again each time the menu is
 * about to show.
 */
#include "ui/settings/tray_menu.h"

#include "core/services/platform_service.h"
#include "core/settings_navigator.h"
#include "core/updater/updater_controller.h"
#include "ui/look/symbols.h"
#include "ui/look/theme.h"
#include "window/content_view.h"
#include "window/tray_status.h"

#include <QEvent>

namespace vellomar {

TrayMenu::TrayMenu(const UiEnvironment& environment, QWidget* parent) : QMenu(parent), environment_(environment) {
    setObjectName(QStringLiteral("tray_menu"));
    setPalette(theme::desktopPalette());

    QAction* open = addAction(QStringLiteral("Open Vellomar\u2026"), this, [this] {
        if (environment_.showMainWindow) environment_.showMainWindow();
    });
    open->setObjectName(QStringLiteral("open_action"));
    addSeparator();
    // A disabled entry with no handler, serving only as a title over the status rows.
    statusHeader_ = addAction(QStringLiteral("Upload Status"));
    statusHeader_->setObjectName(QStringLiteral("status_header"));
    statusHeader_->setEnabled(false);
    // The separator is the insertion anchor: each status row is inserted before it, so rows land
    // between the header and it, in the order they were built.
    statusEnd_ = addSeparator();

    QAction* settings = addAction(QStringLiteral("Settings\u2026"), this, [this] {
        if (environment_.settings) environment_.settings->open();
    });
    settings->setObjectName(QStringLiteral("settings_action"));
    // No application menu carries this command on Linux, so the tray offers it.
    updateAction_ = addAction(QStringLiteral("Check for Updates\u2026"), this, [this] {
        // The updater is asked again when the item is triggered, because its state may have
        // changed since the item was last enabled.
        if (environment_.updater && environment_.updater->canCheckForUpdates()) {
            environment_.updater->checkForUpdates();
        }
    });
    updateAction_->setObjectName(QStringLiteral("update_action"));
    QAction* quit = addAction(QStringLiteral("Quit Vellomar"), this, [this] {
        if (environment_.quit) environment_.quit();
    });
    quit->setObjectName(QStringLiteral("quit_action"));

    // Progress connections are made once, for each service the environment holds at construction.
    for (PlatformService* service : environment.services.all()) {
        connect(service, &PlatformService::progressChanged, this, &TrayMenu::refreshStatusTexts);
    }
    if (environment.view) {
        connect(environment.view, &ContentView::platformPreferencesChanged, this, &TrayMenu::rebuildStatus);
    }
    if (environment.updater) {
        connect(environment.updater, &UpdaterController::canCheckForUpdatesChanged, this,
                &TrayMenu::refreshUpdateAction);
    }
    // Enabled state is rechecked on every show, in addition to the updater's change signal.
    connect(this, &QMenu::aboutToShow, this, &TrayMenu::refreshUpdateAction);
    rebuildStatus();
    refreshUpdateAction();
}

UploadProgress TrayMenu::progressOf(Platform platform) const { return environment_.services.progressOf(platform); }

// Without a view no platform counts as shown, so the status section holds only its header.
bool TrayMenu::platformShown(Platform platform) const {
    return environment_.view && environment_.view->visiblePref(platform);
}

void TrayMenu::rebuildStatus() {
    // Entries are replaced, not hidden: a tray host may ignore visibility.
    for (const auto& [platform, row] : statusRows_) {
        removeAction(row);
        // Old actions are taken out of the menu at once, but deleted later by the event loop.
        row->deleteLater();
    }
    statusRows_.clear();
    // Rows follow allPlatforms' order, skipping each platform the view hides.
    for (const Platform platform : allPlatforms()) {
        if (!platformShown(platform)) {
            continue;
        }
        auto* row = new QAction(statusIcon(platform), trayStatusText(platform, progressOf(platform)), this);
        // Each row is named "status_" followed by the platform's raw value.
        row->setObjectName(QStringLiteral("status_") + rawValue(platform));
        // Enabled, so the desktop draws it in its menu's text colour: a disabled
        // entry is drawn too faint to read. It leads to the window, where the
        // upload itself is shown.
        connect(row, &QAction::triggered, this, [this] {
            if (environment_.showMainWindow) environment_.showMainWindow();
        });
        insertAction(statusEnd_, row);
        statusRows_.append({platform, row});
    }
}

QIcon TrayMenu::statusIcon(Platform platform) const {
    const QString symbol = symbolName(platform);
    if (!symbols::has(symbol)) return {};
    // The two colours are the menu's own active and disabled text colours, which come from the
    // desktop palette set in the constructor.
    return symbols::icon(symbol, palette().color(QPalette::Active, QPalette::WindowText),
                         palette().color(QPalette::Disabled, QPalette::WindowText));
}

void TrayMenu::changeEvent(QEvent* event) {
    QMenu::changeEvent(event);
    // Only icons depend on the palette, so texts are left alone.
    if (event->type() == QEvent::PaletteChange) {
        for (const auto& [platform, row] : statusRows_) row->setIcon(statusIcon(platform));
    }
}

// Texts are updated in place; the set of rows changes only in rebuildStatus.
void TrayMenu::refreshStatusTexts() {
    for (const auto& [platform, row] : statusRows_) {
        row->setText(trayStatusText(platform, progressOf(platform)));
    }
}

void TrayMenu::refreshUpdateAction() {
    // With no updater the item stays disabled.
    updateAction_->setEnabled(environment_.updater && environment_.updater->canCheckForUpdates());
}

}  // namespace vellomar
