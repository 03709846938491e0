#include "platform/SystemKeychain/linux/SecretServiceSystemKeychain.h"

#include <memory>
#include <vector>

#include <libsecret/secret.h>

namespace quillmar::platform {

namespace systemkeychain {

constexpr auto ServiceAttribute = "service";
constexpr auto AccountAttribute = "account";
constexpr auto DescriptionAttribute = "description";
constexpr auto SecretContentType = "application/octet-stream";

const SecretSchema* daemonSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s {};
        s.name = "com.quillmar.quillmard";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = { ServiceAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING };
        s.attributes[1] = { AccountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING };
        s.attributes[2] = { DescriptionAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING };
        s.attributes[3] = { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING };
        return s;
    }();
    return &schema;
}

// A GHashTable of attributes whose texts live as long as the object.
class AttributeTable {
public:
    AttributeTable()
        : m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
    }
    ~AttributeTable() { g_hash_table_unref(m_table); }
    AttributeTable(const AttributeTable&) = delete;
    AttributeTable& operator=(const AttributeTable&) = delete;

    AttributeTable& add(const char* name, const QString& value)
    {
        m_values.push_back(std::make_unique<QByteArray>(value.toUtf8()));
        g_hash_table_insert(m_table, const_cast<char*>(name), m_values.back()->data());
        return *this;
    }
    GHashTable* table() const { return m_table; }

private:
    GHashTable* m_table;
    std::vector<std::unique_ptr<QByteArray>> m_values;
};

// The items found, freed with the object; `failed` when the search itself failed.
class FoundItems {
public:
    FoundItems(SecretService* service, const AttributeTable& attributes)
    {
        GError* error = nullptr;
        m_items = secret_service_search_sync(
            service, daemonSchema(), attributes.table(), SECRET_SEARCH_ALL, nullptr, &error);
        if (error) {
            m_failed = true;
            g_error_free(error);
        }
    }
    ~FoundItems() { g_list_free_full(m_items, g_object_unref); }
    FoundItems(const FoundItems&) = delete;
    FoundItems& operator=(const FoundItems&) = delete;

    bool failed() const { return m_failed; }
    GList* items() const { return m_items; }

private:
    GList* m_items = nullptr;
    bool m_failed = false;
};

bool succeeded(gboolean result, GError* error)
{
    if (error) {
        g_error_free(error);
        return false;
    }
    return result;
}

AttributeTable& itemAttributes(AttributeTable& table, const SystemKeychainItem& item)
{
    return table.add(ServiceAttribute, item.service)
        .add(AccountAttribute, item.account)
        .add(DescriptionAttribute, item.description);
}

} // namespace systemkeychain

using namespace systemkeychain;

SecretServiceSystemKeychain::SecretServiceSystemKeychain() = default;

SecretServiceSystemKeychain::~SecretServiceSystemKeychain()
{
    if (m_collection) {
        g_object_unref(m_collection);
    }
    if (m_service) {
        g_object_unref(m_service);
    }
}

bool SecretServiceSystemKeychain::open()
{
    if (!m_service) {
        GError* error = nullptr;
        m_service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        if (error) {
            g_error_free(error);
        }
        if (!m_service) {
            return false;
        }
    }
    if (!m_collection) {
        GError* error = nullptr;
        m_collection = secret_collection_for_alias_sync(
            m_service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
        if (error) {
            g_error_free(error);
        }
    }
    return m_collection != nullptr;
}

bool SecretServiceSystemKeychain::unlock()
{
    // Unlocking would show the desktop's password prompt: a locked collection stays locked.
    return m_collection && !secret_collection_get_locked(m_collection);
}

SystemKeychain::Lookup SecretServiceSystemKeychain::find(const QString& service, const QString& account)
{
    AttributeTable attributes;
    attributes.add(ServiceAttribute, service).add(AccountAttribute, account);
    const FoundItems found(m_service, attributes);
    if (found.failed()) {
        return Lookup::Failed;
    }
    return found.items() ? Lookup::Found : Lookup::NotFound;
}

std::optional<QByteArray> SecretServiceSystemKeychain::secret(const QString& service, const QString& account)
{
    AttributeTable attributes;
    attributes.add(ServiceAttribute, service).add(AccountAttribute, account);
    const FoundItems found(m_service, attributes);
    for (GList* node = found.items(); node; node = node->next) {
        auto* item = SECRET_ITEM(node->data);
        if (secret_item_get_locked(item)) {
            continue;
        }
        GError* error = nullptr;
        if (!succeeded(secret_item_load_secret_sync(item, nullptr, &error), error)) {
            continue;
        }
        SecretValue* value = secret_item_get_secret(item);
        if (!value) {
            continue;
        }
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        QByteArray result(bytes, static_cast<qsizetype>(length));
        secret_value_unref(value);
        return result;
    }
    return std::nullopt;
}

bool SecretServiceSystemKeychain::create(const SystemKeychainItem& item, const QByteArray& secret)
{
    AttributeTable attributes;
    itemAttributes(attributes, item);
    const QByteArray label = item.label.toUtf8();
    SecretValue* value = secret_value_new(secret.constData(), secret.size(), SecretContentType);
    GError* error = nullptr;
    SecretItem* created = secret_item_create_sync(m_collection, daemonSchema(), attributes.table(), label.constData(),
        value, SECRET_ITEM_CREATE_NONE, nullptr, &error);
    secret_value_unref(value);
    if (created) {
        g_object_unref(created);
    }
    return succeeded(created != nullptr, error);
}

bool SecretServiceSystemKeychain::update(const SystemKeychainItem& item, const QByteArray& secret)
{
    AttributeTable lookup;
    lookup.add(ServiceAttribute, item.service).add(AccountAttribute, item.account);
    const FoundItems found(m_service, lookup);
    if (found.failed() || !found.items()) {
        return false;
    }
    auto* existing = SECRET_ITEM(found.items()->data);
    AttributeTable attributes;
    itemAttributes(attributes, item);
    const QByteArray label = item.label.toUtf8();
    SecretValue* value = secret_value_new(secret.constData(), secret.size(), SecretContentType);
    GError* error = nullptr;
    bool updated = succeeded(
        secret_item_set_attributes_sync(existing, daemonSchema(), attributes.table(), nullptr, &error), error);
    error = nullptr;
    updated = updated && succeeded(secret_item_set_label_sync(existing, label.constData(), nullptr, &error), error);
    error = nullptr;
    updated = updated && succeeded(secret_item_set_secret_sync(existing, value, nullptr, &error), error);
    secret_value_unref(value);
    return updated;
}

bool SecretServiceSystemKeychain::remove(const QString& service, const QString& account)
{
    AttributeTable attributes;
    attributes.add(ServiceAttribute, service).add(AccountAttribute, account);
    const FoundItems found(m_service, attributes);
    bool removed = !found.failed();
    for (GList* node = found.items(); node; node = node->next) {
        GError* error = nullptr;
        removed = succeeded(secret_item_delete_sync(SECRET_ITEM(node->data), nullptr, &error), error) && removed;
    }
    return removed;
}

std::optional<QStringList> SecretServiceSystemKeychain::accounts(const QString& service)
{
    AttributeTable attributes;
    attributes.add(ServiceAttribute, service);
    const FoundItems found(m_service, attributes);
    if (found.failed()) {
        return std::nullopt;
    }
    QStringList accounts;
    for (GList* node = found.items(); node; node = node->next) {
        GHashTable* itemAttributes = secret_item_get_attributes(SECRET_ITEM(node->data));
        const auto* account = static_cast<const char*>(g_hash_table_lookup(itemAttributes, AccountAttribute));
        accounts.append(account ? QString::fromUtf8(account) : QString());
        g_hash_table_unref(itemAttributes);
    }
    return accounts;
}

bool SecretServiceSystemKeychain::removeAll()
{
    const AttributeTable none;
    const FoundItems found(m_service, none);
    bool removed = !found.failed();
    for (GList* node = found.items(); node; node = node->next) {
        GError* error = nullptr;
        removed = succeeded(secret_item_delete_sync(SECRET_ITEM(node->data), nullptr, &error), error) && removed;
    }
    return removed;
}

} // namespace quillmar::platform
