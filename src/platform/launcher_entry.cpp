/*
 * Sends the launcher-entry Update signal on a D-Bus connection, carrying an application URI built
 * from the desktop file name and properties that set both the count and the progress bar from one
 * optional percentage.
 */
#include "platform/launcher_entry.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace vellomar {

LauncherEntry::LauncherEntry(QDBusConnection connection, QString desktopFile)
    : connection_(std::move(connection)), appUri_(QStringLiteral("application://") + desktopFile) {}

void LauncherEntry::show(std::optional<int> percent) {
    if (!connection_.isConnected()) {
        return;
    }
    QVariantMap properties;
    properties.insert(QStringLiteral("count"), QVariant::fromValue<qint64>(percent.value_or(0)));
    properties.insert(QStringLiteral("count-visible"), percent.has_value());
    // Progress is a fraction of one: 40 percent sends count 40 and progress 0.4. With no value,
    // both read 0 but are hidden.
    properties.insert(QStringLiteral("progress"), percent.value_or(0) / 100.0);
    properties.insert(QStringLiteral("progress-visible"), percent.has_value());
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, interfaceName, QStringLiteral("Update"));
    signal << appUri_ << properties;
    connection_.send(signal);
}

}  // namespace vellomar
