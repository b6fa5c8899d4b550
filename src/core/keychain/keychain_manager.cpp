/*
 * Reads and writes credential items as UTF-8 bytes in a SecretStore, under one service name with
 * each key's raw value as the account. A load treats missing, empty or undecodable data as absent.
 * A save of empty text deletes the item; any other save updates first and adds only when the item
 * is not found. Token values seen on load or save are handed to rememberSecret.
 */
#include "core/keychain/keychain_manager.h"

#include "platform/required.h"
#include "platform/secret_redaction.h"

#include <QStringDecoder>

namespace vellomar {
namespace {

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    // Stateless, so each call judges its bytes alone. Invalid UTF-8 sets hasError, and the
    // function then gives no text rather than text with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

KeychainManager::KeychainManager(std::shared_ptr<SecretStore> store, QString service)
    : store_(std::move(store)), service_(std::move(service)) {
    required(store_.get(), "the keychain needs a secret store");
}

std::optional<QString> KeychainManager::load(KeychainKey key) const {
    const std::optional<QByteArray> data = store_->read(service_, rawValue(key));
    // A stored empty value reads as absent, just like a missing item.
    if (!data || data->isEmpty()) {
        return std::nullopt;
    }
    std::optional<QString> text = decodeUtf8(*data);
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    if (holdsCredential(key)) {
        rememberSecret(*text);
    }
    return text;
}

void KeychainManager::save(const QString& value, KeychainKey key) const {
    const QString account = rawValue(key);
    if (value.isEmpty()) {
        const int status = store_->remove(service_, account);
        // An item that is already gone counts as deleted, so deleting twice never throws.
        if (status != SecretStore::success && status != SecretStore::itemNotFound) {
            throw KeychainError::deleteFailed(status);
        }
        return;
    }
    if (holdsCredential(key)) {
        rememberSecret(value);
    }
    const QByteArray data = value.toUtf8();
    // Only itemNotFound falls through to add. Any other failure status throws with that status.
    const int updated = store_->update(service_, account, data);
    if (updated == SecretStore::success) {
        return;
    }
    if (updated != SecretStore::itemNotFound) {
        throw KeychainError::saveFailed(updated);
    }
    const int added = store_->add(service_, account, data);
    if (added != SecretStore::success) {
        throw KeychainError::saveFailed(added);
    }
}

bool KeychainManager::isReachable() const { return store_->isReachable(); }

void KeychainManager::throwIfUnreachable() const {
    if (!isReachable()) {
        throw KeychainError::unreachable();
    }
}

void KeychainManager::removeAll(const QList<KeychainKey>& keys) const {
    for (const KeychainKey key : keys) {
        // save with empty text takes the delete path.
        try {
            save(QString(), key);
        } catch (const KeychainError&) {
            // Disconnect goes on with the next item whatever one deletion says.
        }
    }
}

}  // namespace vellomar
