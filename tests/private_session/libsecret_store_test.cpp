#include "core/keychain/keychain_manager.h"
#include "platform/secrets/libsecret_store.h"

#include <libsecret/secret.h>

#include <gtest/gtest.h>

using namespace vellomar;

namespace {

const QString service = QStringLiteral("me.vellomar.app");

struct StoredItem {
    QString path;
    QString schema;
    QString serviceAttribute;
    QString accountAttribute;
};

// What the Secret Service itself holds for (service, account), whatever the schema.
QList<StoredItem> storedItems(const QString& itemService, const QString& account) {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    const QByteArray serviceBytes = itemService.toUtf8();
    const QByteArray accountBytes = account.toUtf8();
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(serviceBytes.constData()));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(accountBytes.constData()));
    GError* error = nullptr;
    GList* items = secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    EXPECT_EQ(error, nullptr) << (error ? error->message : "");
    g_clear_error(&error);
    QList<StoredItem> found;
    for (GList* node = items; node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        GHashTable* itemAttributes = secret_item_get_attributes(item);
        gchar* schemaName = secret_item_get_schema_name(item);
        found.append({QString::fromUtf8(g_dbus_proxy_get_object_path(G_DBUS_PROXY(item))),
                      QString::fromUtf8(schemaName),
                      QString::fromUtf8(static_cast<const char*>(g_hash_table_lookup(itemAttributes, "service"))),
                      QString::fromUtf8(static_cast<const char*>(g_hash_table_lookup(itemAttributes, "account")))});
        g_free(schemaName);
        g_hash_table_unref(itemAttributes);
    }
    g_list_free_full(items, g_object_unref);
    return found;
}

}  // namespace

TEST(LibsecretStore, WritesReadsReplacesInPlaceAndDeletes) {
    std::shared_ptr<LibsecretStore> store = std::make_shared<LibsecretStore>();
    const QString account = QStringLiteral("me.vellomar.yt.access_token");
    EXPECT_TRUE(store->isReachable());
    ASSERT_EQ(store->add(service, account, "first"), SecretStore::success);
    EXPECT_EQ(store->read(service, account), QByteArray("first"));

    const QList<StoredItem> added = storedItems(service, account);
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added[0].path.startsWith(QStringLiteral("/org/freedesktop/secrets/collection/login/")))
        << added[0].path.toStdString();
    EXPECT_EQ(added[0].schema, QStringLiteral("me.vellomar.app"));
    EXPECT_EQ(added[0].serviceAttribute, service);
    EXPECT_EQ(added[0].accountAttribute, account);

    ASSERT_EQ(store->update(service, account, "second"), SecretStore::success);
    EXPECT_EQ(store->read(service, account), QByteArray("second"));
    const QList<StoredItem> updated = storedItems(service, account);
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated[0].path, added[0].path);

    EXPECT_EQ(store->remove(service, account), SecretStore::success);
    EXPECT_EQ(store->read(service, account), std::nullopt);
    EXPECT_TRUE(storedItems(service, account).isEmpty());
    EXPECT_EQ(store->remove(service, account), SecretStore::itemNotFound);
    EXPECT_EQ(store->update(service, account, "third"), SecretStore::itemNotFound);
    EXPECT_TRUE(storedItems(service, account).isEmpty());
}

TEST(LibsecretStore, ServiceAndAccountTogetherAddressAnItem) {
    std::shared_ptr<LibsecretStore> store = std::make_shared<LibsecretStore>();
    const QString account = QStringLiteral("me.vellomar.fb.page_id");
    const QString other = QStringLiteral("me.vellomar.fb.page_name");
    const QString otherService = QStringLiteral("me.vellomar.elsewhere");
    ASSERT_EQ(store->add(service, account, "1"), SecretStore::success);
    ASSERT_EQ(store->add(service, other, "2"), SecretStore::success);
    ASSERT_EQ(store->add(otherService, account, "3"), SecretStore::success);
    EXPECT_EQ(store->read(service, account), QByteArray("1"));
    EXPECT_EQ(store->read(service, other), QByteArray("2"));
    EXPECT_EQ(store->read(otherService, account), QByteArray("3"));
    EXPECT_EQ(store->remove(service, account), SecretStore::success);
    EXPECT_EQ(store->read(service, other), QByteArray("2"));
    EXPECT_EQ(store->read(otherService, account), QByteArray("3"));
}

TEST(LibsecretStore, BytesThatAreNotUtf8ComeBackUnchangedAndLoadAsAbsent) {
    std::shared_ptr<LibsecretStore> store = std::make_shared<LibsecretStore>();
    const KeychainManager keychain(store);
    const QString account = rawValue(KeychainKey::igBusinessId);
    const QByteArray bytes("\xff\xfe\x00\x80z", 5);
    ASSERT_EQ(store->add(service, account, bytes), SecretStore::success);
    EXPECT_EQ(store->read(service, account), bytes);
    EXPECT_EQ(keychain.load(KeychainKey::igBusinessId), std::nullopt);
}

TEST(LibsecretStore, KeychainSavesKeepOneItemPerKey) {
    std::shared_ptr<LibsecretStore> store = std::make_shared<LibsecretStore>();
    const KeychainManager keychain(store);
    const QString account = rawValue(KeychainKey::liRefreshToken);
    EXPECT_NO_THROW(keychain.save(QString(), KeychainKey::liRefreshToken));
    keychain.save(QStringLiteral("token — one"), KeychainKey::liRefreshToken);
    const QList<StoredItem> first = storedItems(service, account);
    keychain.save(QStringLiteral("token — two"), KeychainKey::liRefreshToken);
    const QList<StoredItem> second = storedItems(service, account);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].path, first[0].path);
    EXPECT_EQ(keychain.load(KeychainKey::liRefreshToken), QStringLiteral("token — two"));
    keychain.save(QString(), KeychainKey::liRefreshToken);
    EXPECT_EQ(keychain.load(KeychainKey::liRefreshToken), std::nullopt);
    EXPECT_TRUE(storedItems(service, account).isEmpty());
}

// Run on a private bus where no Secret Service answers.
TEST(NoSecretService, ReadsAreAbsentAndWritesFail) {
    std::shared_ptr<LibsecretStore> store = std::make_shared<LibsecretStore>();
    const QString account = rawValue(KeychainKey::ytRefreshToken);
    EXPECT_FALSE(store->isReachable());
    EXPECT_EQ(store->read(service, account), std::nullopt);
    for (const int status :
         {store->update(service, account, "x"), store->add(service, account, "x"), store->remove(service, account)}) {
        EXPECT_LT(status, 0);
        EXPECT_NE(status, SecretStore::itemNotFound);
    }
    const KeychainManager keychain(store);
    EXPECT_EQ(keychain.load(KeychainKey::ytRefreshToken), std::nullopt);
    try {
        keychain.save(QStringLiteral("x"), KeychainKey::ytRefreshToken);
        FAIL() << "save succeeded";
    } catch (const KeychainError& error) {
        EXPECT_EQ(error.errorCase(), KeychainError::Case::saveFailed);
        EXPECT_TRUE(error.errorDescription()->startsWith(QStringLiteral("Keychain write failed (OSStatus -")));
    }
}

// Run on its own keyring session, which it leaves locked.
TEST(LockedKeyring, IsUnreachableAndKeepsItsItems) {
    std::shared_ptr<LibsecretStore> store = std::make_shared<LibsecretStore>();
    const QString account = rawValue(KeychainKey::liAccessToken);
    ASSERT_EQ(store->add(service, account, "kept"), SecretStore::success);

    GError* error = nullptr;
    SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    ASSERT_TRUE(secrets) << (error ? error->message : "");
    GList* collections = secret_service_get_collections(secrets);
    EXPECT_GT(secret_service_lock_sync(secrets, collections, nullptr, nullptr, &error), 0)
        << (error ? error->message : "");
    g_clear_error(&error);
    g_list_free_full(collections, g_object_unref);
    g_object_unref(secrets);

    EXPECT_FALSE(store->isReachable());
    EXPECT_FALSE(KeychainManager(store).isReachable());
    EXPECT_EQ(store->read(service, account), std::nullopt);
    EXPECT_EQ(storedItems(service, account).size(), 1);
}
