#include "core/settings_navigator.h"

#include "platform/in_process_notifications.h"
#include "platform/preferences.h"

namespace vellomar {
namespace {

std::function<void()>& activator() {
    static std::function<void()> activate;
    return activate;
}

}  // namespace

const QStringList& SettingsNavigator::tabNames() {
    static const QStringList names = {generalTab, rawValue(Platform::facebook), rawValue(Platform::instagram),
                                      rawValue(Platform::linkedin), rawValue(Platform::youtube)};
    return names;
}

QString SettingsNavigator::tabFor(Platform platform) {
    const QString name = rawValue(platform);
    return tabNames().contains(name) ? name : generalTab;
}

void SettingsNavigator::open(const QString& tab) {
    // Written first, so a window that opens on the notification already finds the tab.
    Preferences::shared().setString(selectedTabKey, tab);
    if (const auto& activate = activator()) {
        activate();
    }
    InProcessNotifications::shared().post(openNotification);
}

void SettingsNavigator::setApplicationActivator(std::function<void()> activate) {
    activator() = std::move(activate);
}

}  // namespace vellomar
