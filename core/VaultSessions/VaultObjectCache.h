#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/KeychainStorage.h"
#include "core/VaultSessions/VaultObjectCacheItem.h"

namespace quillmar {

class VaultObject;

namespace platform {
class Keychain;
} // namespace platform

// A summary of every item of every user of this computer, kept in one keychain item so that the home
// screen's lists and the user-name suggestions are there before any vault is opened. The keychain
// item is the only state: each query reads it whole and each change writes it whole. Used on the main
// thread only, which keeps two read-modify-writes from overlapping. When the item cannot be read or
// decoded, queries answer empty and nothing is written over it.
//
// Decoding the item is what a query costs (tens of milliseconds for a vault of thousands of items),
// so the last bytes read or written are kept with the cache they hold, and bytes equal to them are
// not decoded again; anything else the keychain hands back, whoever wrote it, is decoded anew.
class VaultObjectCache : public QObject {
    Q_OBJECT

public:
    using UserItems = QMap<VaultObjectId, VaultObjectCacheItem>;
    using Cache = QMap<UserId, UserItems>;

    // Stores an empty cache when the keychain has none yet.
    explicit VaultObjectCache(std::shared_ptr<platform::Keychain> keychain, QObject* parent = nullptr);

    // The user's summaries become exactly those of `objects` (a later duplicate id wins).
    void replaceAllWithVaultObjects(const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId);
    void updateVaultObjects(const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId);
    // The user's entry stays, empty, when its last summary goes.
    void deleteVaultObjects(const QList<VaultObjectId>& ids, const UserId& userId);
    // Forgets the user's summaries entirely: a user who signs out leaves nothing of the vault behind.
    void removeUser(const UserId& userId);

    QList<VaultObjectCacheItem> allItems(const UserId& userId) const;
    // Each user name (as written, never empty) with the number of summaries that carry it.
    QMap<QString, qsizetype> allUsernameDict(const UserId& userId, bool emailOnly, bool includeShared) const;
    // The names of allUsernameDict, the most frequent first.
    QStringList allUsernames(const UserId& userId, bool emailOnly, bool includeShared) const;
    // Every favourite, by title and then user name, ignoring letter case.
    QList<VaultObjectCacheItem> favorites(const UserId& userId) const;
    // The five newest by their date; summaries without it never appear.
    QList<VaultObjectCacheItem> recentlyCreated(const UserId& userId) const;
    QList<VaultObjectCacheItem> recentlyUpdated(const UserId& userId) const;
    QList<VaultObjectCacheItem> recentlyUsed(const UserId& userId) const;
    // The five most used (count above 0); equal counts put the later title, then user name, first.
    QList<VaultObjectCacheItem> frequentlyUsed(const UserId& userId) const;

    static constexpr qsizetype RecentLimit = 5;

    // The keychain item's bytes for `cache`: the compact JSON the generic coder writes
    // (`json::encodeToBytes`), byte for byte, written straight from the summaries. Writing a vault
    // of thousands of items through the coder's tree of JSON objects cost more than making them.
    // One difference: a text that opens with U+FEFF has it escaped ("\ufeff"), as Qt's reader drops
    // that mark when the coder writes it as it stands.
    static QByteArray encode(const Cache& cache);

Q_SIGNALS:
    // The stored summaries may have changed; the lists are to be read again.
    void cacheChanged();

private:
    std::optional<Cache> read() const;
    // What read() answers, for a change that writes the whole cache back.
    std::optional<Cache> readForChange();
    // Writes the whole cache; a failure is logged by the storage and leaves what the keychain kept.
    void write(const Cache& cache);
    QList<VaultObjectCacheItem> newest(
        const UserId& userId, std::optional<QDateTime> VaultObjectCacheItem::*date) const;

    std::shared_ptr<platform::Keychain> m_keychain;
    KeychainStorage<Cache> m_storage;
    struct Decoded {
        QByteArray bytes;
        Cache cache;
    };
    // Replaced by every write that succeeded and dropped by every one that failed, so a removed
    // user's summaries do not outlive their removal here.
    mutable std::optional<Decoded> m_lastRead;
};

} // namespace quillmar
