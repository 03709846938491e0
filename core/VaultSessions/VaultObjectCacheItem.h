#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

class VaultObject;

// The summary of one vault item that the home screen and the user-name suggestions read without the
// vault being open: no password, no history, no key. Kept in the keychain, dates as seconds since
// 2001; the optional fields are left out when absent.
struct VaultObjectCacheItem {
    VaultObjectId id;
    QString title;
    QString username;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> lastUsedAt;
    qint64 usageCount = 0;
    bool isFavorited = false;
    std::optional<QString> imageIcon;
    std::optional<bool> isShared;

    // The summary of `object` as its own user sees it; `userId` is that same user.
    static VaultObjectCacheItem make(const VaultObject& object, const UserId& userId);

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"id", &VaultObjectCacheItem::id },
            json::Field { u"title", &VaultObjectCacheItem::title },
            json::Field { u"username", &VaultObjectCacheItem::username },
            json::Field { u"createdAt", &VaultObjectCacheItem::createdAt },
            json::Field { u"updatedAt", &VaultObjectCacheItem::updatedAt },
            json::Field { u"lastUsedAt", &VaultObjectCacheItem::lastUsedAt },
            json::Field { u"usageCount", &VaultObjectCacheItem::usageCount },
            json::Field { u"isFavorited", &VaultObjectCacheItem::isFavorited },
            json::Field { u"imageIcon", &VaultObjectCacheItem::imageIcon },
            json::Field { u"isShared", &VaultObjectCacheItem::isShared } };
    }

    friend bool operator==(const VaultObjectCacheItem&, const VaultObjectCacheItem&) = default;
    // By title, then user name, ignoring letter case. Two records with the same title and user name
    // come neither before nor after each other, equal or not, so the order is no three-way one.
    friend bool operator<(const VaultObjectCacheItem& a, const VaultObjectCacheItem& b);
    friend bool operator>(const VaultObjectCacheItem& a, const VaultObjectCacheItem& b) { return b < a; }
    friend bool operator<=(const VaultObjectCacheItem& a, const VaultObjectCacheItem& b) { return !(b < a); }
    friend bool operator>=(const VaultObjectCacheItem& a, const VaultObjectCacheItem& b) { return !(a < b); }
};

// Over all ten fields, as equality.
size_t qHash(const VaultObjectCacheItem& item, size_t seed = 0) noexcept;

} // namespace quillmar
