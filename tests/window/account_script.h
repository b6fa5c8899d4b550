#pragma once

#include "core/services/instagram_service.h"
#include "fakes/fake_server.h"
#include "window/window_fixture.h"

#include <memory>

namespace vellomar::testing {

// The account side of the window fixture: an Instagram service whose token
// check asks a fake Graph host on 127.0.0.1, and each account's answers as a
// test scripts them on the fake backends and the memory keychain.
struct AccountScript {
    explicit AccountScript(WindowFixture& fixture) : fixture(fixture) {
        graph.reply("GET", "/me", FakeReply::json(R"({"id":"17841400000000001"})"));
        DeploymentSettings hosts;
        hosts.instagramGraphHost = QString::fromLatin1(graph.base());
        hosts.graphApiHost = QString::fromLatin1(graph.base());
        fixture.window();
        instagram =
            std::make_unique<InstagramService>(fixture.instagramBackend, hosts, fixture.keychain, fixture.polling);
    }

    // The fixture's services with this script's Instagram service in place of the fixture's.
    PlatformServices services() const {
        PlatformServices services = fixture.services();
        services.instagram = instagram.get();
        return services;
    }
    PlatformService& service(Platform platform) { return *services().forPlatform(platform); }

    void setConfigured(Platform platform, bool on) {
        switch (platform) {
        case Platform::facebook:
            ON_CALL(*fixture.facebookBackend, isConfigured()).WillByDefault(::testing::Return(on));
            break;
        case Platform::instagram:
            for (const KeychainKey key : {KeychainKey::igAccessToken, KeychainKey::igBusinessId}) {
                on ? fixture.keychain.save(QStringLiteral("1784140000000123"), key) : fixture.keychain.removeAll({key});
            }
            break;
        case Platform::linkedin:
            ON_CALL(*fixture.linkedinBackend, isConfigured()).WillByDefault(::testing::Return(on));
            break;
        default:
            ON_CALL(*fixture.youtubeBackend, isConfigured()).WillByDefault(::testing::Return(on));
            break;
        }
    }

    // What the backend says became of its latest browser sign-in.
    void setOutcome(Platform platform, const SignInOutcome& outcome) {
        switch (platform) {
        case Platform::facebook:
            ON_CALL(*fixture.facebookBackend, signInOutcome()).WillByDefault(::testing::Return(outcome));
            break;
        case Platform::instagram:
            ON_CALL(*fixture.instagramBackend, signInOutcome()).WillByDefault(::testing::Return(outcome));
            break;
        case Platform::linkedin:
            ON_CALL(*fixture.linkedinBackend, signInOutcome()).WillByDefault(::testing::Return(outcome));
            break;
        default:
            ON_CALL(*fixture.youtubeBackend, signInOutcome()).WillByDefault(::testing::Return(outcome));
            break;
        }
    }

    // The Graph host refuses the stored token from now on.
    void refuseToken() { graph.reply("GET", "/me", FakeReply::error(400)); }

    // Reads every account, as an account tab does when it comes into view, and waits for the answers.
    void settle() {
        for (PlatformService* service : services().all()) {
            settled(service->refreshConfigured());
        }
        processEventsFor(10);
    }

    WindowFixture& fixture;
    FakeServer graph;
    std::unique_ptr<InstagramService> instagram;
};

}  // namespace vellomar::testing
