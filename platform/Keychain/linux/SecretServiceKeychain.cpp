#include "platform/Keychain/linux/SecretServiceKeychain.h"

#include <memory>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>

#include <libsecret/secret.h>

namespace quillmar::platform {

namespace {

constexpr auto ServiceAttribute = "service";
constexpr auto AccountAttribute = "account";
constexpr auto AccessGroupAttribute = "accessGroup";
// Written on every item, as the keychain's description; reads do not ask for it.
constexpr auto DescriptionAttribute = "description";
constexpr auto Description = "Quillmar Data";
constexpr auto ContentType = "application/octet-stream";

// A large item's bytes go to the service compressed. The secret crosses D-Bus in several whole
// copies at once (libsecret's value, its session encryption, the message and its serialised form),
// so an item of megabytes, such as the summaries of a vault of 100,000 items, would cost this process
// many times its size while it is written or read. Small items go as they stand: compressing them
// gains nothing. The service need not keep a content type (GNOME Keyring answers "text/plain" for
// every item), so the bytes say it themselves: a compressed item opens with a NUL byte and three
// letters, which no item written before does (they are JSON text or keyed archives), and any other
// item that opens with the mark is stored compressed too, so that what reads back is always what was
// stored.
constexpr char CompressedMark[] = { '\0', 'q', 'z', '1' };
constexpr qsizetype CompressFrom = 64 * 1024;
// Quick: the items that reach the threshold are text that compresses well even so.
constexpr int CompressionLevel = 1;

QByteArrayView compressedMark()
{
    return QByteArrayView(CompressedMark, sizeof(CompressedMark));
}

QByteArray packed(const QByteArray& data)
{
    if (data.size() < CompressFrom && !data.startsWith(compressedMark())) {
        return data;
    }
    return compressedMark().toByteArray() + qCompress(data, CompressionLevel);
}

// Nothing when compressed bytes do not uncompress.
std::optional<QByteArray> unpacked(QByteArrayView stored)
{
    if (!stored.startsWith(compressedMark())) {
        return stored.toByteArray();
    }
    const QByteArrayView compressed = stored.sliced(compressedMark().size());
    QByteArray data = qUncompress(reinterpret_cast<const uchar*>(compressed.data()), compressed.size());
    // No compressed item is empty (it is large, or opens with the mark): empty is damage.
    if (data.isEmpty()) {
        return std::nullopt;
    }
    return data;
}

const SecretSchema* genericPasswordSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s {};
        s.name = "com.quillmar.GenericPassword";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = { ServiceAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING };
        s.attributes[1] = { AccountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING };
        s.attributes[2] = { AccessGroupAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING };
        s.attributes[3] = { DescriptionAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING };
        s.attributes[4] = { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING };
        return s;
    }();
    return &schema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// The attributes of one query; the table borrows the texts, which live as long as the object.
class Attributes {
public:
    Attributes(const Keychain& keychain, const std::optional<QString>& key)
        : m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        add(ServiceAttribute, keychain.service());
        if (key) {
            add(AccountAttribute, *key);
        }
        if (keychain.accessGroup()) {
            add(AccessGroupAttribute, *keychain.accessGroup());
        }
    }
    ~Attributes() { g_hash_table_unref(m_table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    GHashTable* table() const { return m_table; }

    // What a write adds: like the label, the description takes part in the match of an update.
    void addDescription() { add(DescriptionAttribute, QString::fromLatin1(Description)); }

private:
    void add(const char* name, const QString& value)
    {
        m_values.push_back(std::make_unique<QByteArray>(value.toUtf8()));
        g_hash_table_insert(m_table, const_cast<char*>(name), m_values.back()->data());
    }

    GHashTable* m_table;
    std::vector<std::unique_ptr<QByteArray>> m_values;
};

[[noreturn]] void fail(
    KeychainError::Operation operation, const Keychain& keychain, const QString& key, const GError* error)
{
    const int status = error ? error->code : 0;
    const QString message = error ? QString::fromUtf8(error->message) : QString();
    throw KeychainError(operation, keychain.service(), key, status, message);
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(QString service, std::optional<QString> accessGroup)
    : Keychain(std::move(service), std::move(accessGroup))
{
}

std::optional<QByteArray> SecretServiceKeychain::data(const QString& key) const
{
    const Attributes attributes(*this, key);
    GError* rawError = nullptr;
    SecretValue* value
        = secret_password_lookupv_binary_sync(genericPasswordSchema(), attributes.table(), nullptr, &rawError);
    const ErrorPtr error(rawError);
    if (error) {
        fail(KeychainError::Operation::CopyMatching, *this, key, error.get());
    }
    if (!value) {
        return std::nullopt;
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::optional<QByteArray> result = unpacked(QByteArrayView(bytes, static_cast<qsizetype>(length)));
    secret_value_unref(value);
    if (!result) {
        throw KeychainError(
            KeychainError::Operation::CopyMatching, service(), key, 0, QStringLiteral("Damaged compressed data"));
    }
    return result;
}

void SecretServiceKeychain::set(const QByteArray& data, const QString& key)
{
    Attributes attributes(*this, key);
    attributes.addDescription();
    const QByteArray itemLabel = label(key).toUtf8();
    SecretValue* value = nullptr;
    {
        // The packed copy is let go as soon as libsecret holds its own.
        const QByteArray secret = packed(data);
        value = secret_value_new(secret.constData(), secret.size(), ContentType);
    }
    GError* rawError = nullptr;
    // The Secret Service replaces an item whose attributes match, so this is update-or-add.
    const gboolean stored = secret_password_storev_binary_sync(genericPasswordSchema(), attributes.table(),
        SECRET_COLLECTION_DEFAULT, itemLabel.constData(), value, nullptr, &rawError);
    secret_value_unref(value);
    const ErrorPtr error(rawError);
    if (error || !stored) {
        fail(KeychainError::Operation::Add, *this, key, error.get());
    }
}

void SecretServiceKeychain::remove(const QString& key)
{
    const Attributes attributes(*this, key);
    GError* rawError = nullptr;
    // Returns false without an error when nothing matched, which is success here.
    secret_password_clearv_sync(genericPasswordSchema(), attributes.table(), nullptr, &rawError);
    const ErrorPtr error(rawError);
    if (error) {
        fail(KeychainError::Operation::Delete, *this, key, error.get());
    }
}

void SecretServiceKeychain::removeAll()
{
    const Attributes attributes(*this, std::nullopt);
    GError* rawError = nullptr;
    secret_password_clearv_sync(genericPasswordSchema(), attributes.table(), nullptr, &rawError);
    const ErrorPtr error(rawError);
    if (error) {
        fail(KeychainError::Operation::Delete, *this, QString(), error.get());
    }
}

QStringList SecretServiceKeychain::allKeys() const
{
    const Attributes attributes(*this, std::nullopt);
    GError* rawError = nullptr;
    GList* items = secret_password_searchv_sync(
        genericPasswordSchema(), attributes.table(), SECRET_SEARCH_ALL, nullptr, &rawError);
    const ErrorPtr error(rawError);
    if (error) {
        fail(KeychainError::Operation::CopyMatching, *this, QString(), error.get());
    }
    QStringList keys;
    for (GList* node = items; node; node = node->next) {
        GHashTable* itemAttributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(node->data));
        if (const auto* account = static_cast<const char*>(g_hash_table_lookup(itemAttributes, AccountAttribute))) {
            keys.append(QString::fromUtf8(account));
        }
        g_hash_table_unref(itemAttributes);
    }
    g_list_free_full(items, g_object_unref);
    keys.sort();
    keys.removeDuplicates();
    return keys;
}

} // namespace quillmar::platform
