#pragma once

#include "ui/settings/account_tab.h"
#include "ui_fixture.h"
#include "window/account_connection.h"
#include "window/account_script.h"

#include <QAbstractButton>
#include <QLabel>

#include <memory>

namespace vellomar::testing {

// The widget fixture with the account script (an Instagram service whose token
// check asks a fake Graph host on 127.0.0.1), and helpers to drive an account tab.
struct SettingsFixture : UiFixture {
    SettingsFixture() {
        env = environment();
        env.services = accounts.services();
    }

    PlatformService& serviceOf(Platform platform) { return accounts.service(platform); }

    template <typename T = QWidget>
    static T* child(const QWidget& parent, const char* name) {
        T* found = parent.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QString text(const QWidget& parent, const char* name) { return child<QLabel>(parent, name)->text(); }
    // Shown within its window, which the tests keep on screen.
    static bool shown(const QWidget& parent, const char* name) { return child(parent, name)->isVisible(); }
    static void click(const QWidget& parent, const char* name) { child<QAbstractButton>(parent, name)->click(); }

    AccountScript accounts{*this};
    UiEnvironment env;
};

}  // namespace vellomar::testing
