/*
 * Tests KeychainManager against an in-memory secret store that counts items, adds and removals and
 * can be made to fail each kind of call with a chosen status. Saving non-empty text stores its
 * UTF-8 bytes under one service, with the key's raw name as the account. Saving empty text deletes
 * the item. Loading turns absent, empty or invalid UTF-8 bytes into nullopt. Refused writes and
 * deletes surface as KeychainError carrying a case and the store's status, while removeAll keeps
 * going past failures.
 */
#include "core/keychain/keychain_manager.h"
#include "platform/secrets/memory_secret_store.h"

#include <gtest/gtest.h>

using namespace vellomar;

namespace {

// The service every item is expected under; tests read the store directly with it to check the
// exact bytes written.
const QString service = QStringLiteral("me.vellomar.app");

// Each test gets a fresh store and a manager sharing it, so the store's counts start at zero.
class KeychainManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    KeychainManager keychain{store};
};

}  // namespace

// Pins both the names and the order of allKeychainKeys, because each raw name is the account an
// item is stored and looked up under.
TEST(KeychainKey, AccountNamesAreTheThirteenFixedNamesInOrder) {
    const QStringList expected = {
        "me.vellomar.ig.access_token",  "me.vellomar.ig.business_id",   "me.vellomar.fb.page_id",
        "me.vellomar.fb.access_token",  "me.vellomar.fb.page_token",    "me.vellomar.fb.page_name",
        "me.vellomar.yt.refresh_token", "me.vellomar.yt.access_token",  "me.vellomar.yt.token_expiry",
        "me.vellomar.li.access_token",  "me.vellomar.li.refresh_token", "me.vellomar.li.token_expiry",
        "me.vellomar.li.person_id",
    };
    QStringList names;
    for (const KeychainKey key : allKeychainKeys()) {
        names.append(rawValue(key));
    }
    EXPECT_EQ(names, expected);
}

// Deleting an item that does not exist is not an error, and empty text never leads to an add.
TEST_F(KeychainManagerTest, SavingEmptyTextForAMissingItemChangesNothing) {
    EXPECT_NO_THROW(keychain.save(QString(), KeychainKey::fbPageId));
    EXPECT_EQ(store->itemCount(), 0);
    EXPECT_EQ(store->addCount(), 0);
}

// addCount stays at 1 after two saves, so the second save updates the existing item instead of
// adding another. Reading the store directly checks that the non-ASCII text is kept as UTF-8.
TEST_F(KeychainManagerTest, SecondSaveReplacesTheTextInPlace) {
    keychain.save(QStringLiteral("abc"), KeychainKey::ytAccessToken);
    EXPECT_EQ(keychain.load(KeychainKey::ytAccessToken), QStringLiteral("abc"));
    keychain.save(QStringLiteral("déjà — vu…"), KeychainKey::ytAccessToken);
    EXPECT_EQ(keychain.load(KeychainKey::ytAccessToken), QStringLiteral("déjà — vu…"));
    EXPECT_EQ(store->itemCount(), 1);
    EXPECT_EQ(store->addCount(), 1);
    EXPECT_EQ(store->read(service, QStringLiteral("me.vellomar.yt.access_token")), QByteArray("déjà — vu…"));
}

TEST_F(KeychainManagerTest, SavingEmptyTextDeletesTheItem) {
    keychain.save(QStringLiteral("abc"), KeychainKey::liPersonId);
    keychain.save(QString(), KeychainKey::liPersonId);
    EXPECT_EQ(keychain.load(KeychainKey::liPersonId), std::nullopt);
    EXPECT_EQ(store->itemCount(), 0);
}

// Each case overwrites the same account through store->add, bypassing the manager, so load sees
// the raw bytes; every one must load as absent, never as a partly decoded string.
TEST_F(KeychainManagerTest, EmptyOrUndecodableBytesLoadAsAbsent) {
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\xff"),
        QByteArray("abc\x80"),
        QByteArray("\xc3"),          // cut off in the middle of a character
        QByteArray("\xc0\xaf"),      // overlong form of "/"
        QByteArray("\xed\xa0\x80"),  // a surrogate
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        store->add(service, rawValue(KeychainKey::igAccessToken), bytes);
        EXPECT_EQ(keychain.load(KeychainKey::igAccessToken), std::nullopt);
    }
}

// Save tries an update first. When the store refuses it, save throws saveFailed with that status
// and does not fall back to adding, as the zero addCount shows. The description embeds the status
// number.
TEST_F(KeychainManagerTest, RefusedUpdateFailsWithItsStatusAndNeverAdds) {
    store->failUpdatesWith(-25293);
    try {
        keychain.save(QStringLiteral("abc"), KeychainKey::fbPageToken);
        FAIL() << "save succeeded";
    } catch (const KeychainError& error) {
        EXPECT_EQ(error.errorCase(), KeychainError::Case::saveFailed);
        EXPECT_EQ(error.status(), -25293);
        EXPECT_EQ(error.errorDescription(), QStringLiteral("Keychain write failed (OSStatus -25293)"));
    }
    EXPECT_EQ(store->addCount(), 0);
    EXPECT_EQ(store->itemCount(), 0);
}

// With no item to update, save goes on to add. A refused add also throws saveFailed with the add's
// own status, and nothing is left to load.
TEST_F(KeychainManagerTest, RefusedAddFailsWithItsStatus) {
    store->failAddsWith(-25299);
    try {
        keychain.save(QStringLiteral("abc"), KeychainKey::fbPageToken);
        FAIL() << "save succeeded";
    } catch (const KeychainError& error) {
        EXPECT_EQ(error.errorCase(), KeychainError::Case::saveFailed);
        EXPECT_EQ(error.status(), -25299);
    }
    EXPECT_EQ(keychain.load(KeychainKey::fbPageToken), std::nullopt);
}

// Saving empty text is a delete. A refused delete throws deleteFailed and leaves the earlier value
// readable.
TEST_F(KeychainManagerTest, RefusedDeletionFailsWithItsStatus) {
    keychain.save(QStringLiteral("abc"), KeychainKey::fbPageName);
    store->failRemovesWith(-25308);
    try {
        keychain.save(QString(), KeychainKey::fbPageName);
        FAIL() << "delete succeeded";
    } catch (const KeychainError& error) {
        EXPECT_EQ(error.errorCase(), KeychainError::Case::deleteFailed);
        EXPECT_EQ(error.errorDescription(), QStringLiteral("Keychain delete failed (OSStatus -25308)"));
    }
    EXPECT_EQ(keychain.load(KeychainKey::fbPageName), QStringLiteral("abc"));
}

// All 13 keys share one service but each writes its own account, so deleting one key leaves the
// others intact.
TEST_F(KeychainManagerTest, EveryKeyHasItsOwnItemUnderTheOneService) {
    for (const KeychainKey key : allKeychainKeys()) {
        keychain.save(QStringLiteral("value of ") + rawValue(key), key);
    }
    EXPECT_EQ(store->itemCount(), 13);
    for (const KeychainKey key : allKeychainKeys()) {
        EXPECT_EQ(store->read(service, rawValue(key)), (QStringLiteral("value of ") + rawValue(key)).toUtf8());
    }
    keychain.save(QString(), KeychainKey::igBusinessId);
    EXPECT_EQ(keychain.load(KeychainKey::igBusinessId), std::nullopt);
    EXPECT_EQ(keychain.load(KeychainKey::igAccessToken), QStringLiteral("value of me.vellomar.ig.access_token"));
}

// Every removal is made to fail, yet removeAll throws nothing and removedAccounts lists all three
// accounts in order, including two with no stored item. So each key is still tried after an
// earlier failure.
TEST_F(KeychainManagerTest, RemoveAllGoesOnPastFailures) {
    keychain.save(QStringLiteral("a"), KeychainKey::liAccessToken);
    store->failRemovesWith(-25308);
    const QList<KeychainKey> keys = {KeychainKey::liAccessToken, KeychainKey::liRefreshToken, KeychainKey::liPersonId};
    EXPECT_NO_THROW(keychain.removeAll(keys));
    EXPECT_EQ(store->removedAccounts(), (QList<QString>{"me.vellomar.li.access_token", "me.vellomar.li.refresh_token",
                                                        "me.vellomar.li.person_id"}));
}

// An unreachable store reads as absent but makes save throw. The second manager shows that save
// works through a const manager when the store is reachable.
TEST(KeychainManagerUnavailable, WithoutAReachableStoreReadsAreAbsentAndWritesFail) {
    std::shared_ptr<UnavailableSecretStore> unavailable = std::make_shared<UnavailableSecretStore>();
    const KeychainManager keychain(unavailable);
    EXPECT_EQ(keychain.load(KeychainKey::ytRefreshToken), std::nullopt);
    EXPECT_THROW(keychain.save(QStringLiteral("x"), KeychainKey::ytRefreshToken), KeychainError);

    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    const KeychainManager reachable(store);
    reachable.save(QStringLiteral("x"), KeychainKey::ytRefreshToken);
    EXPECT_EQ(store->itemCount(), 1);
}
