/*
 * Builds a throwaway home in a temporary folder and points HOME and each XDG variable at an
 * owner-only folder inside it, then forces the offscreen platform, UTC and a fixed locale; if the
 * temporary folder could not be made, nothing is changed.
 */
#include "private_environment.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <ctime>

namespace vellomar {

PrivateEnvironment::PrivateEnvironment() {
    if (!home_.isValid()) return;
    const QString home = home_.path();
    qputenv("HOME", home.toUtf8());
    for (const char* variable :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        // XDG_CONFIG_HOME, for example, becomes <home>/xdg_config_home.
        const QString folder = home + QLatin1Char('/') + QString::fromLatin1(variable).toLower();
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(variable, folder.toUtf8());
    }
    // No session bus: no keyring, no desktop notifications.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    tzset();
    qputenv("LC_ALL", "C.UTF-8");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

}  // namespace vellomar
