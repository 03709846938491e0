#include "core/VaultSessions/VaultObjectCacheItem.h"

#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace vaultobjectcacheitem {

int compareIgnoringCase(const QString& a, const QString& b)
{
    return a.normalized(QString::NormalizationForm_C)
        .compare(b.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive);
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

} // namespace quillmar
