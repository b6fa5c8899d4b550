/*
 * Keeps items in a map keyed by (service, account), guarded by one mutex, so tests can call it
 * from several threads. A lock set by lock() hides every item from read and makes update, add and
 * remove return that status ahead of any per-operation failure, while the stored bytes stay. The
 * add counter and the log of removed accounts let a test check what the code under test did.
 */
#include "platform/secrets/memory_secret_store.h"

namespace vellomar {

std::optional<QByteArray> MemorySecretStore::read(const QString& service, const QString& account) {
    std::lock_guard lock(mutex_);
    if (locked_) {
        return std::nullopt;
    }
    const auto found = items_.constFind({service, account});
    if (found == items_.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

int MemorySecretStore::update(const QString& service, const QString& account, const QByteArray& data) {
    std::lock_guard lock(mutex_);
    if (locked_ || updateFailure_) {
        // When a lock and a failure status are both set, the lock's status is returned.
        return locked_ ? *locked_ : *updateFailure_;
    }
    const auto found = items_.find({service, account});
    if (found == items_.end()) {
        return itemNotFound;
    }
    *found = data;
    return success;
}

int MemorySecretStore::add(const QString& service, const QString& account, const QByteArray& data) {
    std::lock_guard lock(mutex_);
    if (locked_ || addFailure_) {
        return locked_ ? *locked_ : *addFailure_;
    }
    // Counted only when the add goes through. Inserting an existing key replaces its bytes.
    ++adds_;
    items_.insert({service, account}, data);
    return success;
}

int MemorySecretStore::remove(const QString& service, const QString& account) {
    std::lock_guard lock(mutex_);
    // Logged before the lock and failure checks, so refused removals also appear in
    // removedAccounts.
    removed_.append(account);
    if (locked_ || removeFailure_) {
        return locked_ ? *locked_ : *removeFailure_;
    }
    // QMap::remove gives the number of entries taken out, which is zero for a missing key.
    return items_.remove({service, account}) > 0 ? success : itemNotFound;
}

bool MemorySecretStore::isReachable() {
    std::lock_guard lock(mutex_);
    return !locked_;
}

void MemorySecretStore::lock(int status) {
    std::lock_guard lock(mutex_);
    locked_ = status;
}

void MemorySecretStore::unlock() {
    std::lock_guard lock(mutex_);
    locked_.reset();
}

void MemorySecretStore::failUpdatesWith(std::optional<int> status) {
    std::lock_guard lock(mutex_);
    updateFailure_ = status;
}

void MemorySecretStore::failAddsWith(std::optional<int> status) {
    std::lock_guard lock(mutex_);
    addFailure_ = status;
}

void MemorySecretStore::failRemovesWith(std::optional<int> status) {
    std::lock_guard lock(mutex_);
    removeFailure_ = status;
}

int MemorySecretStore::itemCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
}

int MemorySecretStore::addCount() const {
    std::lock_guard lock(mutex_);
    return adds_;
}

QList<QString> MemorySecretStore::removedAccounts() const {
    std::lock_guard lock(mutex_);
    return removed_;
}

}  // namespace vellomar
