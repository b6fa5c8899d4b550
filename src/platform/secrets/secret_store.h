#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vellomar {

// Items addressed by (service, account) holding opaque bytes. Status codes:
// 0 is success, itemNotFound marks a missing item, anything else is the store's own failure.
class SecretStore {
public:
    static constexpr int success = 0;
    static constexpr int itemNotFound = -25300;

    virtual ~SecretStore() = default;

    // Absent when the item is missing or the store cannot be reached.
    virtual std::optional<QByteArray> read(const QString& service, const QString& account) = 0;
    // Replaces the bytes of an existing item; itemNotFound when there is none.
    virtual int update(const QString& service, const QString& account, const QByteArray& data) = 0;
    // Creates an item readable only by this user and never synchronised.
    virtual int add(const QString& service, const QString& account, const QByteArray& data) = 0;
    virtual int remove(const QString& service, const QString& account) = 0;
    // False when the store cannot be read at all right now (locked or not
    // running), so an absent item says nothing about whether it exists.
    virtual bool isReachable() = 0;
};

}  // namespace vellomar
