/*
 * Lists every keychain key, maps each one to the account name stored in the keyring, and tells
 * token items apart from ids, names and expiry times.
 */
#include "core/keychain/keychain_key.h"

namespace vellomar {

const QList<KeychainKey>& allKeychainKeys() {
    // Built once on the first call and returned by reference after that; this list must hold every
    // enumerator.
    static const QList<KeychainKey> all = {
        KeychainKey::igAccessToken, KeychainKey::igBusinessId,  KeychainKey::fbPageId,       KeychainKey::fbAccessToken,
        KeychainKey::fbPageToken,   KeychainKey::fbPageName,    KeychainKey::ytRefreshToken, KeychainKey::ytAccessToken,
        KeychainKey::ytTokenExpiry, KeychainKey::liAccessToken, KeychainKey::liRefreshToken, KeychainKey::liTokenExpiry,
        KeychainKey::liPersonId,
    };
    return all;
}

QString rawValue(KeychainKey key) {
    // Indexed by the enum's underlying value, so this array must keep the enum's order and length.
    // A new key needs its name at the same position, or a lookup would read the wrong name or past
    // the end.
    static const char* const names[] = {
        "me.vellomar.ig.access_token",  "me.vellomar.ig.business_id",   "me.vellomar.fb.page_id",
        "me.vellomar.fb.access_token",  "me.vellomar.fb.page_token",    "me.vellomar.fb.page_name",
        "me.vellomar.yt.refresh_token", "me.vellomar.yt.access_token",  "me.vellomar.yt.token_expiry",
        "me.vellomar.li.access_token",  "me.vellomar.li.refresh_token", "me.vellomar.li.token_expiry",
        "me.vellomar.li.person_id",
    };
    return QString::fromLatin1(names[static_cast<int>(key)]);
}

bool holdsCredential(KeychainKey key) {
    // Ids, the page name and expiry times fall to default. KeychainManager therefore does not hand
    // them to rememberSecret.
    switch (key) {
    case KeychainKey::igAccessToken:
    case KeychainKey::fbAccessToken:
    case KeychainKey::fbPageToken:
    case KeychainKey::ytRefreshToken:
    case KeychainKey::ytAccessToken:
    case KeychainKey::liAccessToken:
    case KeychainKey::liRefreshToken:
        return true;
    default:
        return false;
    }
}

}  // namespace vellomar
