#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace vellomar {

// The launcher's badge and progress for our desktop entry: the launcher-entry
// signal (com.canonical.Unity.LauncherEntry "Update") that docks and panels
// listen for. Fire and forget: with nobody listening nothing happens.
class LauncherEntry {
public:
    static inline const QString desktopFileName = QStringLiteral("vellomar.desktop");
    static inline const QString objectPath = QStringLiteral("/me/vellomar/app/LauncherEntry");
    static inline const QString interfaceName = QStringLiteral("com.canonical.Unity.LauncherEntry");

    explicit LauncherEntry(QDBusConnection connection = QDBusConnection::sessionBus(),
                           QString desktopFile = desktopFileName);

    // A percentage shows as the count and the progress; none hides both.
    void show(std::optional<int> percent);

private:
    QDBusConnection connection_;
    QString appUri_;
};

}  // namespace vellomar
