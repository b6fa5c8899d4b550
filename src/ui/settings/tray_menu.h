#pragma once

#include "core/models/platform.h"
#include "core/models/upload_progress.h"
#include "ui/ui_environment.h"

#include <QList>
#include <QMenu>

#include <utility>

class QAction;

namespace vellomar {

// The tray icon's menu. Tray menus travel over DBusMenu, which carries only
// text, icon and enabled state, so each visible platform's upload state is an
// entry of its own ("Instagram — 42%"), kept current on every change. Its
// entries show no keys: the desktop's shell holds the keyboard there. The
// desktop draws such a menu in its own colours, so the menu takes the
// desktop's palette and tints its symbols with that palette's text.
class TrayMenu : public QMenu {
    Q_OBJECT
public:
    explicit TrayMenu(const UiEnvironment& environment, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The platform's symbol in the menu's own text colours, normal and disabled.
    QIcon statusIcon(Platform platform) const;
    // Rows for the shown platforms; done again only when the choice of platforms changes.
    void rebuildStatus();
    // The rows' texts, on every change of progress.
    void refreshStatusTexts();
    void refreshUpdateAction();
    UploadProgress progressOf(Platform platform) const;
    bool platformShown(Platform platform) const;

    const UiEnvironment environment_;
    QAction* statusHeader_;
    QAction* statusEnd_;
    QList<std::pair<Platform, QAction*>> statusRows_;
    QAction* updateAction_;
};

}  // namespace vellomar
