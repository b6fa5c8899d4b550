/*
 * Keeps each (service, account) secret as an item of the desktop Secret Service through
 * libsecret's blocking calls. Every operation builds the same two-attribute table against one
 * schema. Read, add and remove use libsecret's password helpers, while update searches for the
 * items and rewrites their secrets in place. GLib handles and errors are held by unique_ptr
 * wrappers, so every early return frees them. Failures become negative statuses through statusOf,
 * and isReachable asks the service over D-Bus whether its default collection can be used.
 */
#include "platform/secrets/libsecret_store.h"

#include <libsecret/secret.h>

#include <memory>

namespace vellomar {
namespace {

// Built once, on first use. SECRET_SCHEMA_NONE leaves name matching on, so lookups only find items
// stored under schemaName. The attribute names here must match the keys that attributesFor
// inserts.
const SecretSchema& schema() {
    static const SecretSchema built = [] {
        SecretSchema value{};
        value.name = LibsecretStore::schemaName;
        value.flags = SECRET_SCHEMA_NONE;
        value.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        value.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return value;
    }();
    return built;
}

// Each deleter pairs a handle kind with its release call. ItemListFree drops every item's
// reference and then frees the list itself.
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct TableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ItemListFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using Error = std::unique_ptr<GError, ErrorFree>;
using Attributes = std::unique_ptr<GHashTable, TableUnref>;
using Value = std::unique_ptr<SecretValue, ValueUnref>;
using ItemList = std::unique_ptr<GList, ItemListFree>;
struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using Service = std::unique_ptr<SecretService, ObjectUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// The table frees its keys and values with g_free, so it gets duplicates; the UTF-8 arrays are
// temporaries that end with each statement.
Attributes attributesFor(const QString& service, const QString& account) {
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(table, g_strdup("service"), g_strdup(service.toUtf8().constData()));
    g_hash_table_insert(table, g_strdup("account"), g_strdup(account.toUtf8().constData()));
    return Attributes(table);
}

Value valueOf(const QByteArray& data) { return Value(secret_value_new(data.constData(), data.size(), "text/plain")); }

// A failure that came without an error of its own.
constexpr int unknownFailure = -9999;

// Error domains are kept apart by range so a status names its source.
struct DomainRange {
    GQuark (*domain)();
    int base;
};

// libsecret errors keep their code, D-Bus errors are offset by 1000, GIO errors by 2000, and any
// other domain by 9000. For example, a GIO error with code 14 gives -(2000 + 14) = -2014. A sum of
// zero or less, such as a libsecret error with code 0, would read as success, so it becomes
// unknownFailure.
int statusOf(const GError& error) {
    static const DomainRange ranges[] = {
        {secret_error_get_quark, 0},
        {g_dbus_error_quark, 1000},
        {g_io_error_quark, 2000},
    };
    int base = 9000;
    for (const DomainRange& range : ranges) {
        if (error.domain == range.domain()) {
            base = range.base;
            break;
        }
    }
    const int status = -(base + error.code);
    return status < 0 ? status : unknownFailure;
}

}  // namespace

// Both a missing item and a failed lookup give an absent result. The bytes are copied into the
// QByteArray before value frees them.
std::optional<QByteArray> LibsecretStore::read(const QString& service, const QString& account) {
    const Attributes attributes = attributesFor(service, account);
    GError* raw = nullptr;
    const Value value(secret_password_lookupv_binary_sync(&schema(), attributes.get(), nullptr, &raw));
    const Error error(raw);
    if (error || !value) {
        return std::nullopt;
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return QByteArray(bytes, static_cast<qsizetype>(length));
}

// The search returns every match and unlocks it if needed, and the same value is written into
// each. The first failing write ends the loop with its status, so items before it stay changed.
int LibsecretStore::update(const QString& service, const QString& account, const QByteArray& data) {
    const Attributes attributes = attributesFor(service, account);
    GError* raw = nullptr;
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK);
    const ItemList items(secret_service_search_sync(nullptr, &schema(), attributes.get(), flags, nullptr, &raw));
    if (const Error error(raw); error) {
        return statusOf(*error);
    }
    // An empty GList is null, so no match gives itemNotFound rather than success.
    if (!items) {
        return itemNotFound;
    }
    // Only the secret changes, so the item keeps its identity and attributes.
    const Value value = valueOf(data);
    for (GList* node = items.get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (!secret_item_set_secret_sync(item, value.get(), nullptr, &raw)) {
            const Error error(raw);
            if (!error) {
                return unknownFailure;
            }
            // Deleted between the search and the write.
            if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT) {
                return itemNotFound;
            }
            return statusOf(*error);
        }
    }
    return success;
}

// Stores into the default collection with the account as the item's label. A false result without
// an error still counts as a failure.
int LibsecretStore::add(const QString& service, const QString& account, const QByteArray& data) {
    const Attributes attributes = attributesFor(service, account);
    const Value value = valueOf(data);
    GError* raw = nullptr;
    const bool stored = secret_password_storev_binary_sync(&schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                           account.toUtf8().constData(), value.get(), nullptr, &raw);
    const Error error(raw);
    if (error) {
        return statusOf(*error);
    }
    return stored ? success : unknownFailure;
}

// Gives false for any step that fails or answers unexpectedly: no service, no ReadAlias answer, or
// a Locked property that is missing, not a boolean, or true.
bool LibsecretStore::isReachable() {
    GError* raw = nullptr;
    const Service service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw));
    if (const Error error(raw); error || !service) {
        return false;
    }
    // Asked over the bus directly: a collection object of libsecret's would stay for the process's life.
    auto* proxy = G_DBUS_PROXY(service.get());
    // raw is captured by reference, so each call's error is checked right after that call.
    const auto call = [&](const char* path, const char* interface, const char* method, GVariant* arguments,
                          const GVariantType* answer) {
        return Variant(g_dbus_connection_call_sync(g_dbus_proxy_get_connection(proxy), g_dbus_proxy_get_name(proxy),
                                                   path, interface, method, arguments, answer, G_DBUS_CALL_FLAGS_NONE,
                                                   -1, nullptr, &raw));
    };
    const Variant alias = call(g_dbus_proxy_get_object_path(proxy), "org.freedesktop.Secret.Service", "ReadAlias",
                               g_variant_new("(s)", SECRET_COLLECTION_DEFAULT), G_VARIANT_TYPE("(o)"));
    if (const Error error(raw); error || !alias) {
        return false;
    }
    const gchar* collection = nullptr;
    // The path is borrowed from alias and stays valid only while alias lives.
    g_variant_get(alias.get(), "(&o)", &collection);
    // No default collection yet: nothing is stored, and the first write creates one.
    if (g_strcmp0(collection, "/") == 0) {
        return true;
    }
    const Variant locked =
        call(collection, "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), G_VARIANT_TYPE("(v)"));
    if (const Error error(raw); error || !locked) {
        return false;
    }
    GVariant* value = nullptr;
    // Unlike the path, the boxed value is a new reference, so flag owns it.
    g_variant_get(locked.get(), "(v)", &value);
    const Variant flag(value);
    return g_variant_is_of_type(flag.get(), G_VARIANT_TYPE_BOOLEAN) && !g_variant_get_boolean(flag.get());
}

// A false result without an error means nothing matched, which becomes itemNotFound.
int LibsecretStore::remove(const QString& service, const QString& account) {
    const Attributes attributes = attributesFor(service, account);
    GError* raw = nullptr;
    const bool removed = secret_password_clearv_sync(&schema(), attributes.get(), nullptr, &raw);
    const Error error(raw);
    if (error) {
        return statusOf(*error);
    }
    return removed ? success : itemNotFound;
}

}  // namespace vellomar
