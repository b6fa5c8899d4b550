#include "core/settings_navigator.h"

#include "platform/preferences.h"

namespace vellomar {

const QStringList& SettingsNavigator::tabNames() {
    static const QStringList names = {generalTab, rawValue(Platform::facebook), rawValue(Platform::instagram),
                                      rawValue(Platform::linkedin), rawValue(Platform::youtube)};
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
