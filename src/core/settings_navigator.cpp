#include "core/settings_navigator.h"

#include "platform/preferences.h"

namespace vellomar {

const QStringList& SettingsNavigator::tabNames() {
    // The settings window's tabs, in its order: the general one, then one per served platform.
    static const QStringList names = [] {
        QStringList tabs{generalTab};
        for (const Platform platform : servedPlatforms()) tabs.append(rawValue(platform));
        return tabs;
    }();
    return names;
}

QString SettingsNavigator::tabFor(Platform platform) {
    const QString name = rawValue(platform);
    return tabNames().contains(name) ? name : generalTab;
}

SettingsNavigator::SettingsNavigator(Preferences& preferences, std::function<void()> activate, QObject* parent)
    : QObject(parent), preferences_(preferences), activate_(std::move(activate)) {}

void SettingsNavigator::open(const QString& tab) {
    // Written first, so a window that opens on the request already finds the tab.
    preferences_.setString(selectedTabKey, tab);
    open();
}

void SettingsNavigator::open() {
    if (activate_) {
        activate_();
    }
    Q_EMIT openRequested();
}

}  // namespace vellomar
