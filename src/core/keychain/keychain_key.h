#pragma once

#include <QList>
#include <QString>

namespace vellomar {

// The thirteen credential items; the raw value is the item's account name.
enum class KeychainKey {
    igAccessToken,
    igBusinessId,
    fbPageId,
    fbAccessToken,
    fbPageToken,
    fbPageName,
    ytRefreshToken,
    ytAccessToken,
    ytTokenExpiry,
    liAccessToken,
    liRefreshToken,
    liTokenExpiry,
    liPersonId,
};

const QList<KeychainKey>& allKeychainKeys();
QString rawValue(KeychainKey key);
// A token, as opposed to an id, a name or an expiry time.
bool holdsCredential(KeychainKey key);

}  // namespace vellomar
