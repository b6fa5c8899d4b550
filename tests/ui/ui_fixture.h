#pragma once

#include "core/settings_navigator.h"
#include "platform/deployment_settings.h"
#include "ui/controls/keyboard_press.h"
#include "ui/look/motion.h"
#include "ui/panels/accessible_role.h"
#include "ui/ui_environment.h"
#include "window/window_fixture.h"

#include "button_operations.h"

#include <QList>
#include <QUrl>

namespace vellomar::testing {

// The window fixture plus what the widgets reach: a recording browser, a
// settings navigator over the fixture's preferences whose requests are counted,
// no animations, and an environment built from the fixture's services and stores.
struct UiFixture : WindowFixture {
    UiFixture() {
        motion::setScale(0);
        // What the main and settings windows install when built.
        controls::pressButtonsWithReturn();
        installAccessibleRoles();
        QObject::connect(&settings, &SettingsNavigator::openRequested, [this] { ++settingsOpened; });
    }
    ~UiFixture() { motion::setScale(1); }

    UiEnvironment environment() {
        UiEnvironment result;
        result.view = &window();
        result.preferences = &preferences;
        result.drafts = &drafts;
        result.history = &history;
        result.services = services();
        result.deployment = &deployment;
        result.scheduler = &scheduler;
        result.openUrl = [this](const QUrl& url) {
            openedUrls.append(url);
            return true;
        };
        result.now = [this] { return clockStart.addMSecs(scheduler.now().count()); };
        result.settings = &settings;
        result.showMainWindow = [this] { ++mainWindowShown; };
        result.quit = [this] { ++quitRequested; };
        return result;
    }

    DeploymentSettings deployment;
    QList<QUrl> openedUrls;
    SettingsNavigator settings{preferences};
    int settingsOpened = 0;
    int mainWindowShown = 0;
    int quitRequested = 0;
};

}  // namespace vellomar::testing
