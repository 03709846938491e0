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
    VaultObjectCacheItem item { object.credId(), object.title(), object.username() };
    item.createdAt = object.createdAt();
    item.updatedAt = object.updatedAt();
    item.lastUsedAt = object.lastUsedAt();
    item.usageCount = object.usageCount();
    item.isFavorited = object.isFavorited();
    if (const std::optional<QUrl> website = object.websiteURL()) {
        item.imageIcon = website->toString();
    }
    item.isShared = object.isShared();
    return item;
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
