#pragma once

#include "core/models/platform.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace vellomar {

class Preferences;

// The one way to ask for the settings window, on a named tab or on the tab it
// showed last. It records the tab in the preferences, brings the application
// forward and asks for the window: the composition root answers by opening
// it, and an open settings window by selecting the recorded tab. The
// composition root builds one and hands it to everything that asks.
// Main thread only.
class SettingsNavigator : public QObject {
    Q_OBJECT
public:
    static inline const QString selectedTabKey = QStringLiteral("settingsSelectedTab");
    static inline const QString generalTab = QStringLiteral("general");

    // "general" and one tab per platform that has an account; TikTok has none.
    static const QStringList& tabNames();
    static QString tabFor(Platform platform);

    // `activate` brings the application to the front; may be empty.
    explicit SettingsNavigator(Preferences& preferences, std::function<void()> activate = {},
                               QObject* parent = nullptr);

    // Any text is stored unchanged; which tab shows is the window's affair.
    void open(const QString& tab);
    // On the tab stored last (the user's own choice, or the last one asked for).
    void open();

Q_SIGNALS:
    // The settings window is wanted, on the stored tab.
    void openRequested();

private:
    Preferences& preferences_;
    std::function<void()> activate_;
};

}  // namespace vellomar
