#pragma once

#include <chrono>
#include <functional>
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
class VaultObjectCacheLoader;
class VaultObjectCacheWriteBehind;

namespace platform {
class Keychain;
} // namespace platform

// A summary of every item of every user of this computer, kept in one keychain item so that the home
// screen's lists and the user-name suggestions are there before any vault is opened. Used on the main
// thread only.
//
// The keychain item is read once, whole, and the summaries are then kept here: this process is the
// item's one writer. A large vault's summaries take a second to read and decode, so the program asks
// for the read on a worker thread after its first paint (`loadInBackground`); a query made before the
// read is done waits for it (or reads here when none was asked for), and a change starts the read if
// need be and is applied to what it brings. A change
// that alters the summaries has them written whole, encoded and stored on a worker thread a moment
// later (`WriteDelay`), so that a burst of changes, such as a sync's, costs one write; a change made
// while a write runs waits for it, rather than copy the summaries the write reads. A write that
// fails is logged and tried again with the next change and at the program's end, whose `flush`
// writes what is still due. When the item cannot be read or decoded, queries answer empty and
// nothing is written over it. The read is VaultObjectCacheLoader's, the writes are
// VaultObjectCacheWriteBehind's, their bytes VaultObjectCacheWriter's, and the lists are answered by
// VaultObjectCacheLookups.
class VaultObjectCache : public QObject {
    Q_OBJECT

public:
    using UserItems = QMap<VaultObjectId, VaultObjectCacheItem>;
    using Cache = QMap<UserId, UserItems>;

    // Touches no keychain: the read starts with `loadInBackground`, the first change or the first query.
    explicit VaultObjectCache(std::shared_ptr<platform::Keychain> keychain, QObject* parent = nullptr);
    // Finishes the writes still due.
    ~VaultObjectCache() override;

    // Starts reading the stored summaries on a worker thread, unless they are read or being read.
    // Where the keychain has none yet, an empty cache is stored.
    void loadInBackground();
    // Blocks until the summaries are read and every change so far is stored (or its write failed,
    // which is logged). Called at the program's end.
    void flush();

    // The user's summaries become exactly those of `objects` (a later duplicate id wins).
    void replaceAllWithVaultObjects(const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId);
    // The user's summaries as they stand now, without waiting: none while they are still read (or when
    // they could not be) and none for a user without any. Taken before a large vault is opened, so that
    // its summaries are compared with them where they are made (see ComparedSummaries).
    std::optional<UserItems> storedSummaries(const UserId& userId) const;
    // Summaries already compared with what `storedSummaries` answered: where the user's summaries are
    // still those, the comparison stands, and a hundred thousand of them are not compared again.
    struct ComparedSummaries {
        UserItems stored;
        bool equal = false;
    };
    // The same with the summaries made beforehand by `summariesOf`.
    void replaceAllWithSummaries(
        UserItems items, const UserId& userId, std::optional<ComparedSummaries> compared = std::nullopt);
    // The summaries of `objects` by id (a later duplicate id wins). Reads the items only, so a large
    // vault's may be made on a worker thread.
    static UserItems summariesOf(const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId);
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
    static constexpr std::chrono::milliseconds WriteDelay { 500 };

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
    // Edits the summaries and tells whether it changed them.
    using Edit = std::function<bool(Cache&)>;

    // The summaries, once read, with every change made so far; none when the item could not be read
    // or decoded.
    const Cache* summaries() const;
    // Waits for the read (or makes it here when none was started) and applies the changes that
    // waited for it.
    void finishLoading();
    void applyWaitingEdits();
    // Applies `edit` to the summaries, at once or when they are free, and has them written when it
    // changed them (or an earlier write is still due). Whether it changed them (true while it
    // waits); none when the summaries could not be read.
    std::optional<bool> change(Edit edit);

    std::shared_ptr<platform::Keychain> m_keychain;
    KeychainStorage<Cache> m_storage;
    std::unique_ptr<VaultObjectCacheLoader> m_loader;
    std::optional<Cache> m_cache;
    std::unique_ptr<VaultObjectCacheWriteBehind> m_writeBehind;
    // Changes made while the summaries are read or written, in order.
    QList<Edit> m_waitingEdits;
};

} // namespace quillmar
