#pragma once

#include "core/services/instagram_service.h"
#include "fakes/fake_server.h"
#include "ui/settings/account_connection.h"
#include "ui/settings/account_tab.h"
#include "ui_fixture.h"

#include <QAbstractButton>
#include <QLabel>

#include <memory>

namespace vellomar::testing {

// The widget fixture with an Instagram service whose token check asks a fake
// Graph host on 127.0.0.1, and helpers to drive an account tab.
struct SettingsFixture : UiFixture {
    SettingsFixture() {
        graph.reply("GET", "/me", FakeReply::json(R"({"id":"17841400000000001"})"));
        DeploymentSettings hosts;
        hosts.instagramGraphHost = QString::fromLatin1(graph.base());
        hosts.graphApiHost = QString::fromLatin1(graph.base());
        env = environment();
        checkedInstagram = std::make_unique<InstagramService>(instagramBackend, hosts, keychain, polling);
        env.instagram = checkedInstagram.get();
    }

    PlatformService& serviceOf(Platform platform) {
        return platform == Platform::instagram ? *checkedInstagram : service(platform);
    }

    // The Graph host refuses the stored token from now on.
    void refuseToken() { graph.reply("GET", "/me", FakeReply::error(400)); }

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

    FakeServer graph;
    std::unique_ptr<InstagramService> checkedInstagram;
    UiEnvironment env;
};

}  // namespace vellomar::testing
