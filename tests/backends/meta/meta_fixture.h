/*
 * Shared fixture for the Meta backend tests. MetaWorld bundles a running relay, a fake Graph
 * server, a memory-backed keychain, a temporary folder and scripted pauses, and builds
 * DeploymentSettings that point every host at them. ScriptedPauses supplies the CancellableWait
 * the backends take, so waits finish at once and are recorded for tests to read. leftoverCopies
 * checks that private copies were removed, and textOf reports which error text a call throws.
 */
#pragma once

#include "backends/frame/cancellable_wait.h"
#include "backends/meta/meta_endpoints.h"
#include "core/keychain/keychain_manager.h"
#include "fakes/eventually.h"
#include "fakes/fake_server.h"
#include "platform/deployment_settings.h"
#include "platform/preferences.h"
#include "platform/private_temp_copy.h"
#include "platform/secrets/memory_secret_store.h"
#include "relay/running_relay.h"

#include <QDateTime>
#include <QDir>
#include <QTimeZone>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vellomar::testing {

// Fixed values that settings() passes in as the Meta app id and secret.
inline constexpr char appId[] = "123456789012345";
inline constexpr char appSecret[] = "0123456789abcdef0123456789abcdef";

// Pauses that return at once, recorded in order; hold() makes the next ones
// wait until release() or the task's stop request.
class ScriptedPauses {
public:
    // The clock given with these pauses never moves, so anything timed against now, such as the
    // token's last refresh, sees the same instant.
    CancellableWait waits(QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC)) {
        return CancellableWait(
            [this](std::chrono::milliseconds duration, std::stop_token stop) {
                std::unique_lock lock(mutex_);
                durations_.push_back(duration);
                changed_.notify_all();
                // Because it takes the stop token, the wait also ends when the run is stopped,
                // even while held.
                changed_.wait(lock, stop, [&] { return !held_; });
            },
            [now] { return now; });
    }
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        // Notifies after the lock is released, so each blocked pause rechecks held_ and returns.
        changed_.notify_all();
    }
    bool waitForPauses(std::size_t count) {
        std::unique_lock lock(mutex_);
        // Returns false if fewer than count pauses have arrived within 20 seconds.
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return durations_.size() >= count; });
    }
    std::vector<std::chrono::milliseconds> durations() const {
        std::lock_guard lock(mutex_);
        return durations_;
    }

private:
    // mutable so that the const durations() can lock it.
    mutable std::mutex mutex_;
    // condition_variable_any, because the pause's wait takes a stop_token.
    std::condition_variable_any changed_;
    std::vector<std::chrono::milliseconds> durations_;
    bool held_ = false;
};

// The relay copies this process has left in its private temporary folder.
inline QStringList leftoverCopies() {
    // Lists files named vellomar-upload-* in the private temp folder; a finished run should leave
    // none.
    return QDir(PrivateTempCopy::folder()).entryList({QStringLiteral("vellomar-upload-*")}, QDir::Files);
}

// The user text of the error of type `Error` that `call` throws, else "no error".
template <typename Error>
QString textOf(const std::function<void()>& call) {
    // Errors of any other type pass through to the caller.
    try {
        call();
    } catch (const Error& error) {
        return *error.errorDescription();
    }
    // Reached only when call returns without throwing Error.
    return QStringLiteral("no error");
}

// A real relay, a fake Graph host, a memory keychain and temporary files.
struct MetaWorld {
    RunningRelay relay;
    FakeServer graph;
    // The keychain is built on this in-memory store, so saved secrets last only as long as the
    // world.
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    KeychainManager keychain{store};
    QTemporaryDir files;
    std::shared_ptr<Preferences> preferences =
        std::make_shared<Preferences>(files.filePath(QStringLiteral("preferences->ini")));
    ScriptedPauses pauses;

    DeploymentSettings settings() const {
        DeploymentSettings settings;
        settings.facebookWebHost = QStringLiteral("https://www.facebook.com");
        settings.instagramWebHost = QStringLiteral("https://www.instagram.com");
        // Both Graph hosts point at the same fake server.
        settings.graphApiHost = QString::fromLatin1(graph.base());
        settings.instagramGraphHost = QString::fromLatin1(graph.base());
        // The relay's own base and token, so backends upload to the running relay.
        settings.relayUrl = relay.base();
        settings.relayToken = QString::fromLatin1(RunningRelay::token);
        settings.metaAppId = QString::fromLatin1(appId);
        settings.metaAppSecret = QString::fromLatin1(appSecret);
        return settings;
    }
    MetaEndpoints endpoints() const { return MetaEndpoints::from(settings()); }

    // Writes the bytes into the temporary folder and returns a file URL; a failed open is reported
    // as a test failure, not thrown.
    QUrl file(const QString& name, const QByteArray& bytes) const {
        const QString path = files.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return QUrl::fromLocalFile(path);
    }
    // A file of this size that takes no room on disk.
    QUrl sparseFile(const QString& name, std::int64_t size) const {
        const QString path = files.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_TRUE(out.resize(size));
        return QUrl::fromLocalFile(path);
    }
    QStringList relayFiles() const {
        // The relay keeps its stored files under storage/files; tests expect this folder to be
        // empty after each run.
        return QDir(relay.storage() + QStringLiteral("/files")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }
};

}  // namespace vellomar::testing
