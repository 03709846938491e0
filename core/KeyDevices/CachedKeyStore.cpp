#include "core/KeyDevices/CachedKeyStore.h"

#include <algorithm>

#include "base/QMLogger.h"
#include "core/Crypto/Bytes.h"

namespace quillmar {

CachedKeyStore::CachedKeyStore(std::shared_ptr<platform::Keychain> keychain)
    : m_cachedKeyDataInKeychain(std::move(keychain), QList<CachedKeyData>(), KeychainStorageKey::cachedKeyData)
{
}

int CachedKeyStore::count() const
{
    return int(allItems().size());
}

QList<CachedKeyData> CachedKeyStore::allItems() const
{
    return m_cachedKeyDataInKeychain.value().value_or(QList<CachedKeyData>());
}

std::optional<CachedKeyData> CachedKeyStore::cachedKeyData(const UserId& userId) const
{
    for (const CachedKeyData& item : allItems()) {
        if (item.userId == userId) {
            return item;
        }
    }
    return std::nullopt;
}

void CachedKeyStore::saveCachedKeyData(const CachedKeyData& data) const
{
    std::optional<QList<CachedKeyData>> items = m_cachedKeyDataInKeychain.value();
    if (!items) {
        return;
    }
    const auto existing = std::find_if(
        items->begin(), items->end(), [&](const CachedKeyData& item) { return item.userId == data.userId; });
    if (existing != items->end()) {
        QMLogger::generic().info(u"Cached key for %s exists. %{bool}d %{bool}d",
            { data.userId.description(), existing->serialNumber == data.serialNumber,
                Bytes::constantTimeEquals(existing->KEK.rawValue(), data.KEK.rawValue()) });
        *existing = data;
    } else {
        items->append(data);
    }
    try {
        m_cachedKeyDataInKeychain.set(items);
    } catch (const std::exception&) {
        // The storage logged it.
    }
}

void CachedKeyStore::deleteItem(const UserId& userId) const
{
    std::optional<QList<CachedKeyData>> items = m_cachedKeyDataInKeychain.value();
    if (!items) {
        return;
    }
    items->removeIf([&](const CachedKeyData& item) { return item.userId == userId; });
    try {
        m_cachedKeyDataInKeychain.set(items);
    } catch (const std::exception&) {
        // The storage logged it.
    }
}

void CachedKeyStore::deleteAllItems() const
{
    // Removing the item first, so that elements this version cannot read go as well.
    try {
        m_cachedKeyDataInKeychain.set(std::nullopt);
        m_cachedKeyDataInKeychain.set(QList<CachedKeyData>());
    } catch (const std::exception&) {
        // The storage logged it.
    }
}

} // namespace quillmar
