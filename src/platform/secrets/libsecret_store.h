#pragma once

#include "platform/secrets/secret_store.h"

namespace vellomar {

// Items of the desktop's Secret Service (gnome-keyring, KWallet…) through
// libsecret's synchronous calls, so it can be used from any thread. Items live
// in the user's default collection, which is private to the user and never
// synchronised. A failure's status is libsecret's error code made negative;
// with no Secret Service reachable, reads are absent and writes fail.
class LibsecretStore : public SecretStore {
public:
    static inline const char* const schemaName = "me.vellomar.app";

    std::optional<QByteArray> read(const QString& service, const QString& account) override;
    int update(const QString& service, const QString& account, const QByteArray& data) override;
    int add(const QString& service, const QString& account, const QByteArray& data) override;
    int remove(const QString& service, const QString& account) override;
    // False when no Secret Service answers or its default collection is locked.
    bool isReachable() override;
};

}  // namespace vellomar
