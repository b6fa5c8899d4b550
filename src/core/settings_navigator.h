#pragma once

#include "core/models/platform.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vellomar {

// Asks for the settings window on a named tab. It records the tab in the
// preferences, brings the application forward and posts openNotification on
// InProcessNotifications::shared(); the windows answer it. Main thread only.
class SettingsNavigator {
public:
    SettingsNavigator() = delete;

    static inline const QString openNotification = QStringLiteral("VellomarOpenSettings");
    static inline const QString selectedTabKey = QStringLiteral("settingsSelectedTab");
    static inline const QString generalTab = QStringLiteral("general");

    // "general" and one tab per platform that has an account; TikTok has none.
    static const QStringList& tabNames();
    static QString tabFor(Platform platform);

    // Any text is stored and posted unchanged; which tab shows is the window's affair.
    static void open(const QString& tab);

    // How the application comes to the front, installed by the app layer.
    static void setApplicationActivator(std::function<void()> activate);
};

}  // namespace vellomar
