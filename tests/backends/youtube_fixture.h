/*
 * Shared setup for YouTube tests: it points the Google sign-in, token and API hosts at one fake
 * server, keeps tokens in a memory-backed keychain, and gives the backend a hand-moved clock whose
 * waits return at once. Tests adjust settings and options, then call makeBackend to build a
 * NativeYouTubeBackend from their current values. storeTokens and item write and read the keychain
 * relative to that clock. finalRecord polls a backend until it reaches a terminal status.
 */
#pragma once

#include "backends/native_youtube_backend.h"
#include "backends/oauth/token_expiry.h"
#include "fakes/fake_server.h"
#include "platform/secrets/memory_secret_store.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace vellomar::testing {

// Fixed client credentials that the tests compare against the consent address, the token form and
// the refresh body.
inline constexpr char clientId[] = "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com";
inline constexpr char clientSecret[] = "GOCSPX-fixture-client-secret-0123";

// A YouTube backend against one fake Google (sign-in, token and API hosts),
// with a memory keychain and a clock the test moves by hand.
class YouTubeFixture : public ::testing::Test {
protected:
    // keychain is built from store, which is declared above it, so store already exists when this
    // initializer runs.
    YouTubeFixture() : keychain(store) {
        settings.googleSignInHost = QString::fromLatin1(google.base());
        settings.googleTokenHost = QString::fromLatin1(google.base());
        settings.googleApiHost = QString::fromLatin1(google.base());
        settings.youTubeWatchHost = QStringLiteral("https://www.youtube.com");
        settings.googleClientId = QString::fromLatin1(clientId);
        settings.googleClientSecret = QString::fromLatin1(clientSecret);
    }

    // Backend worker threads read the clock through waits(), so every access takes clockMutex_.
    QDateTime now() const {
        std::lock_guard lock(clockMutex_);
        return now_;
    }
    void advance(std::chrono::seconds by) {
        std::lock_guard lock(clockMutex_);
        // A negative duration moves the clock back.
        now_ = now_.addSecs(by.count());
    }

    CancellableWait waits() {
        // The wait callback ignores its duration and stop token and returns immediately, so delays
        // cost no real time; the clock callback reports the fixture's time.
        return CancellableWait([](std::chrono::milliseconds, std::stop_token) {}, [this] { return now(); });
    }

    std::unique_ptr<NativeYouTubeBackend> makeBackend(UrlOpener opener = {}) {
        // Uses settings and options as they stand when called, so tests change them before
        // building the backend.
        return std::make_unique<NativeYouTubeBackend>(keychain, waits(), settings, std::move(opener), options);
    }

    // A stored grant whose access token is valid for `left` more seconds.
    void storeTokens(const char* access, const char* refresh, std::chrono::seconds left) {
        keychain.save(QString::fromLatin1(access), KeychainKey::ytAccessToken);
        if (refresh != nullptr) {
            keychain.save(QString::fromLatin1(refresh), KeychainKey::ytRefreshToken);
        }
        // The expiry is the fixture clock plus left, so a negative left stores an expiry already
        // past; a null refresh leaves that item unset.
        keychain.save(TokenExpiry::text(now().addSecs(left.count())), KeychainKey::ytTokenExpiry);
    }

    // "(none)" marks a missing item so that checks can compare plain strings.
    QString item(KeychainKey key) const { return keychain.load(key).value_or(QStringLiteral("(none)")); }

    // A sparse file: its size on disk costs nothing.
    QString videoFile(std::int64_t size, const char* name = "clip.mp4") {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        // Resizing the new empty file gives it the requested length; the test fails if either
        // opening or resizing fails.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
        return path;
    }

    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    KeychainManager keychain;
    FakeServer google;
    DeploymentSettings settings;
    YouTubeBackendOptions options;
    QTemporaryDir folder;

private:
    mutable std::mutex clockMutex_;
    QDateTime now_ = QDateTime(QDate(2026, 12, 13), QTime(4, 51, 15), Qt::UTC);
};

// Polls until the record is done, error or cancelled (or a real-time bound passes).
inline BackendProgress finalRecord(YouTubeBackend& backend,
                                   std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    // The bound is real time, not the fixture clock, because the backend's progress advances on
    // its own threads.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        BackendProgress record = backend.pollProgress();
        if (record.status == QLatin1String("done") || record.status == QLatin1String("error") ||
            record.status == QLatin1String("cancelled") || std::chrono::steady_clock::now() > deadline) {
            // Once the deadline passes, the last record is returned whatever its status, so the
            // caller's status check reports the hang.
            return record;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace vellomar::testing
