#pragma once

#include "core/keychain/keychain_error.h"
#include "core/keychain/keychain_key.h"
#include "platform/secrets/secret_store.h"

#include <QString>

#include <memory>
#include <optional>

namespace vellomar {

// Reads and writes the credential items; writing the empty text deletes one.
// Stateless apart from the store it stands on; safe from any thread when the store is.
// Copies share the store, which lives as long as any copy: work on another thread
// keeps a copy, so a keyring call that answers after the program let go of its
// own still ends against a live store.
class KeychainManager {
public:
    static inline const QString defaultService = QStringLiteral("me.vellomar.app");

    // Throws std::logic_error without a store.
    explicit KeychainManager(std::shared_ptr<SecretStore> store, QString service = defaultService);

    std::optional<QString> load(KeychainKey key) const;
    // Throws KeychainError.
    void save(const QString& value, KeychainKey key) const;
    // Deletes each item in turn, ignoring failures.
    void removeAll(const QList<KeychainKey>& keys) const;
    // False when the keyring is locked or not running: every read is then
    // absent whatever it holds. A call to the keyring, like a read.
    bool isReachable() const;
    // For a step that cannot go on without an item that read as absent: throws
    // KeychainError::unreachable when the keyring is locked or not running, as
    // the item may well be there; otherwise returns, and the caller says what is missing.
    void throwIfUnreachable() const;

private:
    std::shared_ptr<SecretStore> store_;
    QString service_;
};

}  // namespace vellomar
