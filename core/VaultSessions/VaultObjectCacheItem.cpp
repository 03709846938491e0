#include "core/VaultSessions/VaultObjectCacheItem.h"

#include <QHashFunctions>

#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace vaultobjectcacheitem {

int compareIgnoringCase(const QString& a, const QString& b)
{
    return a.normalized(QString::NormalizationForm_C)
        .compare(b.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive);
}

// The hash of an optional field; an absent one hashes as 0. Qt has no hash of a bool: it goes as a
// number.
template <typename T> size_t optionalHash(const std::optional<T>& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        return value ? ::qHash(int(*value), size_t(1)) : 0;
    } else {
        return value ? qHash(*value, size_t(1)) : 0;
    }
}

} // namespace vaultobjectcacheitem

VaultObjectCacheItem VaultObjectCacheItem::make(const VaultObject& object, const UserId& /*userId*/)
{
    return { object.credId(), object.title(), object.username(), object.createdAt(), object.updatedAt(),
        object.lastUsedAt(), object.usageCount(), object.isFavorited(), object.websiteURLText(), object.isShared() };
}

bool operator<(const VaultObjectCacheItem& a, const VaultObjectCacheItem& b)
{
    const int titles = vaultobjectcacheitem::compareIgnoringCase(a.title, b.title);
    if (titles != 0) {
        return titles < 0;
    }
    return vaultobjectcacheitem::compareIgnoringCase(a.username, b.username) < 0;
}

size_t qHash(const VaultObjectCacheItem& item, size_t seed) noexcept
{
    using vaultobjectcacheitem::optionalHash;
    return qHashMulti(seed, item.id, item.title, item.username, optionalHash(item.createdAt),
        optionalHash(item.updatedAt), optionalHash(item.lastUsedAt), item.usageCount, int(item.isFavorited),
        optionalHash(item.imageIcon), optionalHash(item.isShared));
}

} // namespace quillmar
