/*
 * Checks behaviour that the four native backends share. Each backend starts from the same initial
 * progress record and reports a fixed status after a cancel. A LinkedIn disconnect clears only
 * keychain items whose raw key contains ".li.". An upload with the secret store locked ends in the
 * keychain's unreachable error, not a platform sign-in prompt. Every test builds its backends over
 * an in-memory secret store wrapped in a KeychainManager, and the upload test points every host at
 * one fake server that must never be contacted.
 */
#include "backends/native_facebook_backend.h"
#include "backends/native_instagram_backend.h"
#include "backends/native_linkedin_backend.h"
#include "backends/native_youtube_backend.h"
#include "fakes/eventually.h"
#include "fakes/fake_server.h"
#include "platform/preferences.h"
#include "platform/secrets/memory_secret_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellomar;

TEST(NativeBackends, EachStandsOnItsPlatformsFrame) {
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    KeychainManager keychain(store);
    QTemporaryDir folder;
    std::shared_ptr<Preferences> preferences =
        std::make_shared<Preferences>(folder.filePath(QStringLiteral("prefs.ini")));
    NativeFacebookBackend facebook(keychain);
    NativeInstagramBackend instagram(keychain, CancellableWait(), DeploymentSettings(), preferences);
    NativeLinkedInBackend linkedIn(keychain, CancellableWait(), DeploymentSettings());
    NativeYouTubeBackend youTube(keychain, CancellableWait(), DeploymentSettings());
    // Cancel and poll calls paired per backend, so the loop below runs the same checks on all
    // four, indexed like cancelStatuses.
    const std::pair<std::function<void()>, std::function<BackendProgress()>> backends[] = {
        {[&] { facebook.cancelUpload(); }, [&] { return facebook.pollProgress(); }},
        {[&] { instagram.cancelUpload(); }, [&] { return instagram.pollProgress(); }},
        {[&] { linkedIn.cancelUpload(); }, [&] { return linkedIn.pollProgress(); }},
        {[&] { youTube.cancelUpload(); }, [&] { return youTube.pollProgress(); }},
    };
    // With no upload started, a cancel leaves Facebook, Instagram and LinkedIn reporting
    // "cancelled" but YouTube reporting "idle"; entry i here belongs to backend i above.
    const char* cancelStatuses[] = {"cancelled", "cancelled", "cancelled", "idle"};
    for (int i = 0; i < 4; ++i) {
        // Before any other call each backend must poll exactly BackendProgress::initial().
        EXPECT_EQ(backends[i].second(), BackendProgress::initial());
        backends[i].first();
        EXPECT_EQ(backends[i].second().status, QString::fromLatin1(cancelStatuses[i]));
    }
}

TEST(NativeBackends, LinkedInDisconnectDeletesOnlyItsFourItems) {
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    KeychainManager keychain(store);
    // Every keychain item gets a value so the disconnect's effect can be seen key by key.
    for (const KeychainKey key : allKeychainKeys()) {
        keychain.save(QStringLiteral("value"), key);
    }
    NativeLinkedInBackend linkedIn(keychain, CancellableWait(), DeploymentSettings());
    linkedIn.disconnect();
    for (const KeychainKey key : allKeychainKeys()) {
        // A key counts as LinkedIn's when its raw text contains ".li."; those must be gone, and
        // every other item must still load.
        const bool isLinkedIn = rawValue(key).contains(QLatin1String(".li."));
        EXPECT_EQ(keychain.load(key).has_value(), !isLinkedIn) << rawValue(key).toStdString();
    }
    // Deleting the items leaves no sign-in error behind.
    EXPECT_EQ(linkedIn.lastAuthError(), std::nullopt);
}

TEST(NativeBackends, AnUploadWithTheKeyringLockedSaysSoInsteadOfAskingForASignIn) {
    vellomar::testing::FakeServer hosts;  // every host is this one, and nothing may reach it
    DeploymentSettings settings;
    for (QString* host : {&settings.facebookWebHost, &settings.graphApiHost, &settings.instagramGraphHost,
                          &settings.linkedInSignInHost, &settings.linkedInRestHost, &settings.googleSignInHost,
                          &settings.googleTokenHost, &settings.googleApiHost, &settings.relayUrl}) {
        *host = QString::fromLatin1(hosts.base());
    }
    // Both clients get non-empty credentials, so a sign-in-not-set-up failure cannot mask the
    // keychain or missing-account errors.
    settings.googleClientId = settings.googleClientSecret = QStringLiteral("client");
    settings.linkedInClientId = settings.linkedInClientSecret = QStringLiteral("client");
    QTemporaryDir folder;
    std::shared_ptr<Preferences> preferences =
        std::make_shared<Preferences>(folder.filePath(QStringLiteral("prefs.ini")));
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    KeychainManager keychain(store);
    // Every item holds a value, so an unlocked store would yield credentials; the lock alone has
    // to make the first round fail.
    for (const KeychainKey key : allKeychainKeys()) {
        keychain.save(QStringLiteral("1234567890"), key);
    }
    NativeFacebookBackend facebook(keychain, CancellableWait(), settings);
    NativeInstagramBackend instagram(keychain, CancellableWait(), settings, preferences);
    NativeLinkedInBackend linkedIn(keychain, CancellableWait(), settings);
    NativeYouTubeBackend youTube(keychain, CancellableWait(), settings);
    const QUrl video = QUrl::fromLocalFile(folder.filePath(QStringLiteral("v.mp4")));
    const struct {
        std::function<void()> upload;
        std::function<BackendProgress()> poll;
        const char* withoutAccount;
    } cases[] = {
        {[&] { facebook.upload(video, QStringLiteral("c"), QStringLiteral("t"), false, std::nullopt); },
         [&] { return facebook.pollProgress(); }, "No Facebook Page connected. Tap 'Find Facebook Pages' in Settings."},
        {[&] { instagram.upload(video, QStringLiteral("c"), false, std::nullopt); },
         [&] { return instagram.pollProgress(); }, "No Instagram token found. Re-connect in Settings."},
        {[&] {
             linkedIn.upload(video, QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("PUBLIC"), false,
                             std::nullopt);
         },
         [&] { return linkedIn.pollProgress(); }, "Not authenticated with LinkedIn. Re-authenticate in Settings."},
        {[&] { youTube.upload(video, UploadMetadata()); }, [&] { return youTube.pollProgress(); },
         "Not authenticated with YouTube. Re-authenticate in Settings."},
    };
    // Starts one upload and polls until its status becomes "error". It requires the raw error to
    // equal the shown message, then returns that message.
    const auto failure = [](const auto& c) {
        c.upload();
        BackendProgress progress;
        EXPECT_TRUE(
            vellomar::testing::eventually([&] { return (progress = c.poll()).status == QLatin1String("error"); }));
        EXPECT_EQ(progress.rawError, progress.message);
        return progress.message;
    };

    // While the store is locked, all four uploads must surface the keychain's unreachable
    // description; each platform's no-account sentence serves here only as a trace label.
    store->lock();
    for (const auto& c : cases) {
        EXPECT_EQ(failure(c), *KeychainError::unreachable().errorDescription()) << c.withoutAccount;
    }
    // With the keyring open and nothing in it, each platform asks for its own sign-in.
    store->unlock();
    keychain.removeAll(allKeychainKeys());
    for (const auto& c : cases) {
        EXPECT_EQ(failure(c), QString::fromUtf8(c.withoutAccount));
    }
    // Neither round may reach the network, because every failure is decided from the keychain
    // before any request.
    EXPECT_TRUE(hosts.requests().empty());
}
