#include "platform/secrets/memory_secret_store.h"

namespace vellomar {

std::optional<QByteArray> MemorySecretStore::read(const QString& service, const QString& account) {
    std::lock_guard lock(mutex_);
    const auto found = items_.constFind({service, account});
    if (found == items_.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

int MemorySecretStore::update(const QString& service, const QString& account, const QByteArray& data) {
    std::lock_guard lock(mutex_);
    if (updateFailure_) {
        return *updateFailure_;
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
    if (addFailure_) {
        return *addFailure_;
    }
    ++adds_;
    items_.insert({service, account}, data);
    return success;
}

int MemorySecretStore::remove(const QString& service, const QString& account) {
    std::lock_guard lock(mutex_);
    removed_.append(account);
    if (removeFailure_) {
        return *removeFailure_;
    }
    return items_.remove({service, account}) > 0 ? success : itemNotFound;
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
