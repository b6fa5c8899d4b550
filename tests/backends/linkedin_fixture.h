/*
 * Shared setup for LinkedIn backend tests. FakeTime is a clock that moves only when the backend
 * pauses or a test advances it. linkedInListenerForTests gives a loopback config on a port the
 * system picks. LinkedInBackendTest wires a fake server, an in-memory secret store, a keychain and
 * settings into NativeLinkedInBackend. The backend is built only when makeBackend runs, so a test
 * can change settings, store tokens or pick a URL opener first.
 */
#pragma once

#include "backends/native_linkedin_backend.h"
#include "fakes/eventually.h"
#include "fakes/fake_server.h"
#include "platform/private_temp_copy.h"
#include "platform/secrets/memory_secret_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace vellomar::testing {

// Time that passes only when the code under test pauses, or when a test moves it.
class FakeTime {
public:
    // A fixed start gives every test the same reproducible clock; now() is this start plus the
    // milliseconds advanced so far.
    static inline const QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());

    // The counters are atomic, so now() and pauses() can be read on a thread other than the one
    // that pauses.
    QDateTime now() const { return start.addMSecs(elapsed_.load()); }
    void advance(std::chrono::milliseconds by) { elapsed_ += by.count(); }
    int pauses() const { return pauses_.load(); }

    // The returned waits capture `this`, so this FakeTime must outlive them. The fixture meets
    // that by declaring `time` before `backend`, which is destroyed first.
    CancellableWait waits() {
        return CancellableWait(
            [this](std::chrono::milliseconds duration, std::stop_token stop) {
                // A pause asked for after a stop is neither counted nor advanced. Each pause
                // returns at once, so a long pause costs the test no real time.
                if (!stop.stop_requested()) {
                    ++pauses_;
                    advance(duration);
                }
            },
            [this] { return now(); });
    }

private:
    std::atomic<std::int64_t> elapsed_{0};
    std::atomic<int> pauses_{0};
};

// The LinkedIn listener on a port the system picks, never the real 8745.
inline LoopbackConfig linkedInListenerForTests(std::chrono::milliseconds waitLimit = std::chrono::seconds(20)) {
    LoopbackConfig config = LoopbackConfig::linkedIn();
    config.port = 0;
    config.waitLimit = waitLimit;
    return config;
}

// A LinkedIn backend against one fake standing in for the sign-in and REST hosts.
class LinkedInBackendTest : public ::testing::Test {
protected:
    // `store` is declared before `keychain`, so it is already built when the keychain is
    // initialised from it.
    LinkedInBackendTest() : keychain(store) {
        // Both the sign-in and REST hosts point at the same fake, so one server sees every
        // request.
        settings.linkedInRestHost = QString::fromLatin1(fake.base());
        settings.linkedInSignInHost = QString::fromLatin1(fake.base());
        settings.linkedInClientId = QStringLiteral("client-id-77");
        settings.linkedInClientSecret = QStringLiteral("WPL_AP1.client-secret");
    }

    void makeBackend(UrlOpener opener = UrlOpener(), LoopbackConfig loopback = linkedInListenerForTests()) {
        backend = std::make_unique<NativeLinkedInBackend>(keychain, time.waits(), settings, std::move(opener),
                                                          std::move(loopback));
    }

    // The stored expiry is later than FakeTime::start.
    void storeConnectedMember() {
        keychain.save(QStringLiteral("token-1"), KeychainKey::liAccessToken);
        keychain.save(QStringLiteral("refresh-1"), KeychainKey::liRefreshToken);
        keychain.save(QStringLiteral("2026-06-01T00:00:00Z"), KeychainKey::liTokenExpiry);
        keychain.save(QStringLiteral("urn:li:person:abc"), KeychainKey::liPersonId);
    }

    // Copies this backend made that are still on disk.
    static QStringList leftoverCopies() {
        // Matches only files with this backend's name prefix in the private temp folder, so copies
        // made by other code are not counted.
        return QDir(PrivateTempCopy::folder()).entryList({QStringLiteral("vellomar-li-*")}, QDir::Files);
    }

    FakeServer fake;
    FakeTime time;
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    KeychainManager keychain;
    DeploymentSettings settings;
    std::unique_ptr<NativeLinkedInBackend> backend;
};

}  // namespace vellomar::testing
