#pragma once

#include "platform/secrets/secret_store.h"

#include <QList>
#include <QMap>
#include <QPair>

#include <mutex>
#include <optional>

namespace vellomar {

// An in-memory store for tests. It records deletions in order and can be told
// to refuse updates, adds or deletions with a given status.
class MemorySecretStore : public SecretStore {
public:
    std::optional<QByteArray> read(const QString& service, const QString& account) override;
    int update(const QString& service, const QString& account, const QByteArray& data) override;
    int add(const QString& service, const QString& account, const QByteArray& data) override;
    int remove(const QString& service, const QString& account) override;
    bool isReachable() override;

    // A locked store: every read is absent and every write fails with `status`,
    // but what it holds stays.
    void lock(int status = -25291);
    void unlock();
    void failUpdatesWith(std::optional<int> status);
    void failAddsWith(std::optional<int> status);
    void failRemovesWith(std::optional<int> status);

    int itemCount() const;
    int addCount() const;
    QList<QString> removedAccounts() const;  // every remove call, in order

private:
    using Key = QPair<QString, QString>;
    mutable std::mutex mutex_;
    QMap<Key, QByteArray> items_;
    std::optional<int> updateFailure_;
    std::optional<int> addFailure_;
    std::optional<int> removeFailure_;
    std::optional<int> locked_;
    int adds_ = 0;
    QList<QString> removed_;
};

// No store reachable: reads are absent and writes fail.
class UnavailableSecretStore : public SecretStore {
public:
    static constexpr int unavailable = -25291;
    std::optional<QByteArray> read(const QString&, const QString&) override { return std::nullopt; }
    int update(const QString&, const QString&, const QByteArray&) override { return unavailable; }
    int add(const QString&, const QString&, const QByteArray&) override { return unavailable; }
    int remove(const QString&, const QString&) override { return unavailable; }
    bool isReachable() override { return false; }
};

}  // namespace vellomar
