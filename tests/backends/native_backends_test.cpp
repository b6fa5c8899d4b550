#include "backends/native_facebook_backend.h"
#include "backends/native_instagram_backend.h"
#include "backends/native_linkedin_backend.h"
#include "backends/native_youtube_backend.h"
#include "platform/secrets/memory_secret_store.h"

#include <gtest/gtest.h>

using namespace vellomar;

TEST(NativeBackends, EachStandsOnItsPlatformsFrame) {
    MemorySecretStore store;
    KeychainManager keychain(store);
    NativeFacebookBackend facebook(keychain);
    NativeInstagramBackend instagram(keychain);
    NativeLinkedInBackend linkedIn(keychain, CancellableWait(), DeploymentSettings());
    NativeYouTubeBackend youTube(keychain, CancellableWait(), DeploymentSettings());
    const std::pair<std::function<void()>, std::function<BackendProgress()>> backends[] = {
        {[&] { facebook.cancelUpload(); }, [&] { return facebook.pollProgress(); }},
        {[&] { instagram.cancelUpload(); }, [&] { return instagram.pollProgress(); }},
        {[&] { linkedIn.cancelUpload(); }, [&] { return linkedIn.pollProgress(); }},
        {[&] { youTube.cancelUpload(); }, [&] { return youTube.pollProgress(); }},
    };
    const char* cancelStatuses[] = {"cancelled", "cancelled", "cancelled", "idle"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(backends[i].second(), BackendProgress::initial());
        backends[i].first();
        EXPECT_EQ(backends[i].second().status, QString::fromLatin1(cancelStatuses[i]));
    }
}

TEST(NativeBackends, LinkedInDisconnectDeletesOnlyItsFourItems) {
    MemorySecretStore store;
    KeychainManager keychain(store);
    for (const KeychainKey key : allKeychainKeys()) {
        keychain.save(QStringLiteral("value"), key);
    }
    NativeLinkedInBackend linkedIn(keychain, CancellableWait(), DeploymentSettings());
    linkedIn.disconnect();
    for (const KeychainKey key : allKeychainKeys()) {
        const bool isLinkedIn = rawValue(key).contains(QLatin1String(".li."));
        EXPECT_EQ(keychain.load(key).has_value(), !isLinkedIn) << rawValue(key).toStdString();
    }
    EXPECT_EQ(linkedIn.lastAuthError(), std::nullopt);
}
