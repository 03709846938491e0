#include <QJsonObject>
#include <QTest>

#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultObjectIndex.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultObjectSorter.h"
#include "platform/Keychain/memory/MemoryKeychain.h"

using namespace quillmar;
using Change = VaultState::ChangeStatus;
using StoreChangeType = VaultState::ChangeType;

namespace {

UserId storeOwner()
{
    return *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
}

// A copy of `object` under the same id, as a later download or fetch hands it over.
std::shared_ptr<VaultObject> sameId(
    const std::shared_ptr<VaultObject>& object, const QString& username, const QList<VaultUser>& users = {})
{
    auto copy = std::make_shared<VaultObject>(
        object->userId(), object->credId(), users, object->decryptedVaultRawObject(), object->aesKey());
    copy->setUsername(username);
    return copy;
}

VaultUser entry(const UserId& id, VaultUser::PermissionOptions permission)
{
    return VaultUser(id, u"someone@example.com"_qs, u"Someone"_qs, permission);
}

QStringList usernames(const QList<std::shared_ptr<VaultObject>>& objects)
{
    QStringList result;
    for (const auto& object : objects) {
        result.append(object->username());
    }
    return result;
}

std::shared_ptr<VaultObject> itemWith(const QString& username, const QList<VaultUsage>& usages)
{
    auto object = VaultObject::make(storeOwner(), username, u"pw"_qs);
    object->setUsages(usages);
    return object;
}

VaultUsage storeWeb(const QString& url, const QString& navigateUrl = {})
{
    return VaultUsage(CredWeb(url, navigateUrl));
}

VaultUsage passkey(const QString& rpId)
{
    return VaultUsage(CredPasskey(QJsonObject { { "id", LowercaseUUID().uuidString() }, { "rpId", rpId } }));
}

QStringList cachedTitles(const VaultObjectCache& cache)
{
    QStringList result;
    for (const VaultObjectCacheItem& item : cache.allItems(storeOwner())) {
        result.append(item.title);
    }
    result.sort();
    return result;
}

} // namespace

class TestVaultObjectStore : public QObject {
    Q_OBJECT

    std::shared_ptr<VaultObjectCache> m_cache;

    std::unique_ptr<VaultObjectStore> storeWith(const QList<std::shared_ptr<VaultObject>>& objects)
    {
        return std::make_unique<VaultObjectStore>(objects, storeOwner(), m_cache);
    }

private Q_SLOTS:
    void init() { m_cache = std::make_shared<VaultObjectCache>(std::make_shared<platform::MemoryKeychain>()); }

    void constructionKeepsTheLaterDuplicateAndFillsTheCache()
    {
        const auto first = VaultObject::make(storeOwner(), u"first"_qs, u"pw"_qs);
        const auto later = sameId(first, u"later"_qs);
        const auto other = VaultObject::make(storeOwner(), u"other"_qs, u"pw"_qs);
        const auto store = storeWith({ first, later, other });

        QCOMPARE(store->count(), 2);
        QCOMPARE(store->vaultObject(first->credId()), later);
        QCOMPARE(cachedTitles(*m_cache), (QStringList { u"later"_qs, u"other"_qs }));

        const auto empty = storeWith({});
        QCOMPARE(empty->count(), 0);
        QVERIFY(empty->cachedObjects().isEmpty());
        QVERIFY(empty->sortedCachedObjects().isEmpty());
        QVERIFY(cachedTitles(*m_cache).isEmpty());
    }

    void addingUpdatesStoredItemsInPlaceAndFilesNewOnes()
    {
        const auto stored = VaultObject::make(storeOwner(), u"stored"_qs, u"pw"_qs);
        const auto store = storeWith({ stored });
        const auto fresh = VaultObject::make(storeOwner(), u"fresh"_qs, u"pw"_qs);
        const auto freshAgain = sameId(fresh, u"fresh again"_qs);

        const auto result = store->addVaultObjects({ sameId(stored, u"stored renamed"_qs), fresh, freshAgain });

        QCOMPARE(result.size(), 3);
        QCOMPARE(result[0], stored);
        QCOMPARE(stored->username(), u"stored renamed"_qs);
        QCOMPARE(result[1], fresh);
        QCOMPARE(result[2], fresh);
        QCOMPARE(fresh->username(), u"fresh again"_qs);
        QCOMPARE(store->count(), 2);
        QCOMPARE(cachedTitles(*m_cache), (QStringList { u"fresh again"_qs, u"stored renamed"_qs }));
    }

    // Another client changed a key this version does not read, added one and dropped one; the next
    // local change seals what that client wrote, not what the item held before.
    void aFetchedChangeKeepsTheKeysOtherClientsWrote()
    {
        const auto opened = [](const VaultObjectId& id, const AESKey& key, const QJsonObject& payload) {
            return std::make_shared<VaultObject>(
                storeOwner(), id, QList<VaultUser>(), DecryptedVaultRawObject(payload), key);
        };
        const auto stored = opened(VaultObjectId(), makeAESKey<AESKey>(),
            { { "type", "credBase" }, { "username", "me" }, { "password", "pw" }, { "counter", 1 },
                { "retired", "old" } });
        const auto store = storeWith({ stored });
        const auto fetched = opened(stored->credId(), stored->aesKey(),
            { { "type", "credBase" }, { "username", "me" }, { "password", "pw2" }, { "counter", 2 },
                { "added", QJsonObject { { "nested", true } } } });

        QCOMPARE(store->addVaultObjects({ fetched }), QList { stored });
        stored->updateUsage(std::nullopt);
        stored->toggleFavorite();

        const QJsonObject sealed = stored->decryptedVaultRawObject().rawDictionary();
        QCOMPARE(sealed.value("password"), QJsonValue("pw2"));
        QCOMPARE(sealed.value("counter"), QJsonValue(2));
        QCOMPARE(sealed.value("added"), QJsonValue(QJsonObject { { "nested", true } }));
        QVERIFY(!sealed.contains("retired"));
        QVERIFY(stored->isFavorited());
        QCOMPARE(stored->usageCount(), 1);
    }

    void lookupsSkipUnknownIds()
    {
        const auto a = VaultObject::make(storeOwner(), u"a"_qs, u"pw"_qs);
        const auto b = VaultObject::make(storeOwner(), u"b"_qs, u"pw"_qs);
        const auto store = storeWith({ a, b });
        const VaultObjectId unknown;

        QVERIFY(!store->vaultObject(unknown));
        QCOMPARE(usernames(store->getVaultObjects({ a->credId(), unknown, a->credId() })), QStringList { u"a"_qs });
        QVERIFY(store->getVaultObjects({}).isEmpty());
    }

    void deletingFollowsIntoTheCache()
    {
        const auto a = VaultObject::make(storeOwner(), u"a"_qs, u"pw"_qs);
        const auto b = VaultObject::make(storeOwner(), u"b"_qs, u"pw"_qs);
        const auto c = VaultObject::make(storeOwner(), u"c"_qs, u"pw"_qs);
        const auto store = storeWith({ a, b, c });

        store->deleteObjects({ a->credId(), VaultObjectId() });
        QCOMPARE(store->count(), 2);
        store->deleteObject(*b);
        QCOMPARE(usernames(store->cachedObjects()), QStringList { u"c"_qs });
        QCOMPARE(cachedTitles(*m_cache), QStringList { u"c"_qs });
    }

    void mergeCarriesOnlyNonEmptyUsersLists()
    {
        const VaultUser owner = entry(storeOwner(), VaultUser::PermissionOptions::owner);
        const VaultUser friendEntry = entry(UserId(), VaultUser::PermissionOptions::view);
        auto withOwnUsers = VaultObject::make(storeOwner(), u"own users"_qs, u"pw"_qs);
        withOwnUsers->setUsers({ owner });
        const auto withoutUsers = VaultObject::make(storeOwner(), u"no users"_qs, u"pw"_qs);
        const auto onlyOld = VaultObject::make(storeOwner(), u"only old"_qs, u"pw"_qs);
        const auto keepsOwn = VaultObject::make(storeOwner(), u"keeps own"_qs, u"pw"_qs);
        keepsOwn->setUsers({ owner });

        const auto old = storeWith({ sameId(withOwnUsers, u"x"_qs, { owner, friendEntry }),
            sameId(withoutUsers, u"x"_qs, { friendEntry }), onlyOld, sameId(keepsOwn, u"x"_qs) });
        const auto fresh = storeWith({ withOwnUsers, withoutUsers, keepsOwn });
        fresh->merge(*old);

        QCOMPARE(withOwnUsers->users(), (QList<VaultUser> { owner, friendEntry }));
        QCOMPARE(withoutUsers->users(), QList<VaultUser> { friendEntry });
        QCOMPARE(keepsOwn->users(), QList<VaultUser> { owner });
        QCOMPARE(withOwnUsers->username(), u"own users"_qs);
        QCOMPARE(fresh->count(), 3);
    }

    void applyChangesSortsRecords_data()
    {
        QTest::addColumn<StoreChangeType>("type");
        QTest::addColumn<QString>("holding"); // "none", "owned", "ownedByOther", "noUsers"
        QTest::addColumn<QString>("lists"); // d = download, s = share, r = removal

        for (const StoreChangeType type :
            { StoreChangeType::created, StoreChangeType::updated, StoreChangeType::unknown }) {
            QTest::addRow("%s, stored", qPrintable(enumText(type))) << type << u"owned"_qs << u"d"_qs;
            QTest::addRow("%s, not stored", qPrintable(enumText(type))) << type << u"none"_qs << u"d"_qs;
        }
        for (const StoreChangeType type : { StoreChangeType::dropped, StoreChangeType::deleted }) {
            QTest::addRow("%s, stored owned", qPrintable(enumText(type))) << type << u"owned"_qs << u"r"_qs;
            QTest::addRow("%s, stored shared", qPrintable(enumText(type))) << type << u"ownedByOther"_qs << u"r"_qs;
            QTest::addRow("%s, not stored", qPrintable(enumText(type))) << type << u"none"_qs << QString();
        }
        QTest::newRow("shared, owned") << StoreChangeType::shared << u"owned"_qs << u"s"_qs;
        QTest::newRow("shared, owner entry of another user")
            << StoreChangeType::shared << u"ownedByOther"_qs << u"ds"_qs;
        QTest::newRow("shared, empty users") << StoreChangeType::shared << u"noUsers"_qs << u"ds"_qs;
        QTest::newRow("shared, not stored") << StoreChangeType::shared << u"none"_qs << u"ds"_qs;
    }

    void applyChangesSortsRecords()
    {
        QFETCH(StoreChangeType, type);
        QFETCH(QString, holding);
        QFETCH(QString, lists);

        auto object = VaultObject::make(storeOwner(), u"item"_qs, u"pw"_qs);
        if (holding == u"owned"_qs) {
            object->setUsers({ entry(storeOwner(), VaultUser::PermissionOptions::owner) });
        } else if (holding == u"ownedByOther"_qs) {
            object->setUsers({ entry(UserId(), VaultUser::PermissionOptions::owner),
                entry(storeOwner(), VaultUser::PermissionOptions::edit) });
        }
        const auto store = storeWith(holding == u"none"_qs ? QList<std::shared_ptr<VaultObject>>() : QList { object });
        const Change change { object->credId(), type, QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC) };

        const auto result = store->applyChanges({ { object->credId(), { change } } });

        const auto expect = [&change](bool listed) { return listed ? QList { change } : QList<Change>(); };
        QCOMPARE(result.download, expect(lists.contains(u'd')));
        QCOMPARE(result.share, expect(lists.contains(u's')));
        QCOMPARE(result.removal, expect(lists.contains(u'r')));
    }

    void applyChangesKeepsEachRecordOfOneItemApart()
    {
        const auto object = VaultObject::make(storeOwner(), u"item"_qs, u"pw"_qs);
        const auto store = storeWith({ object });
        const Change updated { object->credId(), StoreChangeType::updated, QDateTime::fromMSecsSinceEpoch(1, Qt::UTC) };
        const Change deleted { object->credId(), StoreChangeType::deleted, QDateTime::fromMSecsSinceEpoch(2, Qt::UTC) };

        const auto result = store->applyChanges({ { object->credId(), { updated, deleted } } });

        QCOMPARE(result.download, QList { updated });
        QCOMPARE(result.removal, QList { deleted });
        QVERIFY(result.share.isEmpty());
    }

    // The site index is kept from read to read and, after a change, takes the unchanged items' sites
    // from the index it replaces. Every answer must still be that of an index built afresh.
    void siteIndexFollowsEveryChangeAsAFreshIndex()
    {
        const auto ann = itemWith(u"ann"_qs, { storeWeb(u"https://www.alpha.com/login"_qs) });
        const auto bob = itemWith(u"bob"_qs, { storeWeb({}, u"https://beta.org"_qs) });
        const auto cat = itemWith(u"cat"_qs, { storeWeb(u"https://gamma.net"_qs), passkey(u"gamma.net"_qs) });
        const auto dan = itemWith(u"dan"_qs, {});
        const auto eve = itemWith(u"eve"_qs, { passkey(u"not a host!"_qs) });
        const auto fay
            = itemWith(u"fay"_qs, { storeWeb(u"https://shop.alpha.com"_qs), storeWeb(u"https://beta.org/x"_qs) });
        const auto store = storeWith({ ann, bob, cat, dan, eve, fay });

        const QStringList pages { u"alpha.com"_qs, u"https://www.beta.org/x"_qs, u"login.gamma.net"_qs, u"delta.io"_qs,
            u"epsilon.com"_qs };
        const QStringList rpIds { u"gamma.net"_qs, u"delta.io"_qs, u"not a host!"_qs, QString() };
        // The first query the kept index answers otherwise than an index built afresh, or nothing.
        const auto firstDifference = [&]() -> QString {
            const auto kept = store->siteIndex();
            if (store->siteIndex() != kept) {
                return u"a second read built another index"_qs;
            }
            const VaultObjectIndex fresh(store->sortedCachedObjects());
            const auto differ
                = [](const VaultObjectList& a, const VaultObjectList& b) { return usernames(a) != usernames(b); };
            if (differ(kept->items(), fresh.items())) {
                return u"items"_qs;
            }
            if (differ(kept->filteredObjects(pages), fresh.filteredObjects(pages))) {
                return u"every page"_qs;
            }
            for (const QString& page : pages) {
                if (differ(kept->filteredObjects({ page }), fresh.filteredObjects({ page }))) {
                    return page;
                }
                for (const QString& rpId : rpIds) {
                    if (differ(kept->filteredObjects({ page }, rpId, {}), fresh.filteredObjects({ page }, rpId, {}))) {
                        return page + u" and "_qs + rpId;
                    }
                }
            }
            for (const QString& rpId : rpIds) {
                if (differ(kept->filteredObjects({}, rpId, {}), fresh.filteredObjects({}, rpId, {}))) {
                    return u"passkeys of "_qs + rpId;
                }
            }
            return {};
        };
        const auto edited = [](const std::shared_ptr<VaultObject>& object, const QList<VaultUsage>& usages) {
            auto copy = sameId(object, object->username());
            copy->setUsages(usages);
            return copy;
        };

        QCOMPARE(firstDifference(), QString());
        // An address edited and saved: the store takes the copy's usages into the item it holds.
        store->addVaultObjects({ edited(ann, { storeWeb(u"https://delta.io/login"_qs) }) });
        QCOMPARE(firstDifference(), QString());
        // Another holder changes an item's usages in place, without telling the store.
        bob->setUsages({ storeWeb({}, u"https://epsilon.com"_qs) });
        QCOMPARE(firstDifference(), QString());
        QVERIFY(bob->update(CredWeb(u"https://gamma.net/b"_qs, {})));
        QCOMPARE(firstDifference(), QString());
        // A passkey moved to another relying party, and one to a relying party without a host.
        store->addVaultObjects({ edited(cat, { storeWeb(u"https://gamma.net"_qs), passkey(u"delta.io"_qs) }) });
        store->addVaultObjects({ edited(dan, { passkey(u"not a host!"_qs) }) });
        QCOMPARE(firstDifference(), QString());
        store->deleteObject(*fay);
        QCOMPARE(firstDifference(), QString());
        // A new item sharing another item's usages, and one with the addresses a deleted item had.
        const auto gus = itemWith(u"gus"_qs, ann->usages());
        store->addVaultObjects({ gus, itemWith(u"hal"_qs, fay->usages()) });
        QCOMPARE(firstDifference(), QString());
        // Renamed to the front, with and without new usages: every other item's position moves.
        store->addVaultObjects({ sameId(gus, u"aaron"_qs) });
        QCOMPARE(firstDifference(), QString());
        eve->setUsername(u"abe"_qs);
        store->addVaultObjects({ eve });
        QCOMPARE(firstDifference(), QString());
        store->addVaultObjects(
            { sameId(eve, u"zed"_qs), edited(ann, { storeWeb(u"https://www.alpha.com/login"_qs) }) });
        QCOMPARE(firstDifference(), QString());
    }

    void sortedViewIgnoresLetterCase()
    {
        const auto store = storeWith({ VaultObject::make(storeOwner(), u"carol"_qs, u"pw"_qs),
            VaultObject::make(storeOwner(), u"Bob"_qs, u"pw"_qs),
            VaultObject::make(storeOwner(), u"alice"_qs, u"pw"_qs) });
        QCOMPARE(usernames(store->sortedCachedObjects()), (QStringList { u"alice"_qs, u"Bob"_qs, u"carol"_qs }));
    }

    // The sorted view is kept between reads; every way the store's items change still lands in order.
    void sortedViewFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("renamed through a fetched copy")
            << "fetched" << QStringList { u"bob"_qs, u"dave"_qs, u"erin"_qs };
        QTest::newRow("renamed in place, then saved")
            << "in place" << QStringList { u"bob"_qs, u"dave"_qs, u"erin"_qs };
        QTest::newRow("saved unchanged") << "unchanged" << QStringList { u"alice"_qs, u"bob"_qs, u"dave"_qs };
        QTest::newRow("added") << "added" << QStringList { u"alice"_qs, u"bob"_qs, u"carol"_qs, u"dave"_qs };
        QTest::newRow("deleted") << "deleted" << QStringList { u"bob"_qs, u"dave"_qs };
        QTest::newRow("added first") << "added first"
                                     << QStringList { u"aaron"_qs, u"alice"_qs, u"bob"_qs, u"dave"_qs };
        QTest::newRow("added last") << "added last" << QStringList { u"alice"_qs, u"bob"_qs, u"dave"_qs, u"zoe"_qs };
        QTest::newRow("deleted, then filed again")
            << "deleted and back" << QStringList { u"alice"_qs, u"bob"_qs, u"dave"_qs };
        QTest::newRow("added, then deleted before a read")
            << "added and gone" << QStringList { u"alice"_qs, u"bob"_qs, u"dave"_qs };
        QTest::newRow("deleted after a rename in place")
            << "renamed and deleted" << QStringList { u"bob"_qs, u"dave"_qs };
    }
    void sortedViewFollowsEveryChange()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, sorted);
        const auto alice = VaultObject::make(storeOwner(), u"alice"_qs, u"pw"_qs);
        const auto bob = VaultObject::make(storeOwner(), u"bob"_qs, u"pw"_qs);
        const auto dave = VaultObject::make(storeOwner(), u"dave"_qs, u"pw"_qs);
        const auto store = storeWith({ dave, alice, bob });
        QCOMPARE(usernames(store->sortedCachedObjects()), (QStringList { u"alice"_qs, u"bob"_qs, u"dave"_qs }));
        if (change == u"fetched") {
            store->addVaultObjects({ sameId(alice, u"erin"_qs) });
        } else if (change == u"in place") {
            alice->setUsername(u"erin"_qs);
            store->addVaultObjects({ alice });
        } else if (change == u"unchanged") {
            store->addVaultObjects({ bob });
        } else if (change == u"added") {
            store->addVaultObjects({ VaultObject::make(storeOwner(), u"carol"_qs, u"pw"_qs) });
        } else if (change == u"deleted") {
            store->deleteObject(*alice);
        } else if (change == u"added first") {
            store->addVaultObjects({ VaultObject::make(storeOwner(), u"aaron"_qs, u"pw"_qs) });
        } else if (change == u"added last") {
            store->addVaultObjects({ VaultObject::make(storeOwner(), u"zoe"_qs, u"pw"_qs) });
        } else if (change == u"deleted and back") {
            store->deleteObject(*alice);
            store->addVaultObjects({ alice });
        } else if (change == u"added and gone") {
            const auto carol = VaultObject::make(storeOwner(), u"carol"_qs, u"pw"_qs);
            store->addVaultObjects({ carol });
            store->deleteObjects({ carol->credId() });
        } else if (change == u"renamed and deleted") {
            alice->setUsername(u"erin"_qs);
            store->addVaultObjects({ alice });
            store->deleteObject(*alice);
        }
        QCOMPARE(usernames(store->sortedCachedObjects()), sorted);
    }

    // Items coming and going, a few at a time or many at once (an import), with the order read after
    // each change or once: always the order a fresh sort of the store's items gives. A list read
    // earlier and still held (as a screen holds the one it shows until the next) stays as it was read.
    void sortedViewMatchesAFreshSort_data()
    {
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<bool>("readEach");
        QTest::addColumn<bool>("holdEvery");
        QTest::newRow("a few, read once") << 3 << 2 << false << false;
        QTest::newRow("a few, read after each, the last one held") << 3 << 2 << true << false;
        QTest::newRow("a few, read after each, all held") << 3 << 2 << true << true;
        QTest::newRow("many at once") << 300 << 40 << false << false;
    }
    void sortedViewMatchesAFreshSort()
    {
        QFETCH(int, added);
        QFETCH(int, deleted);
        QFETCH(bool, readEach);
        QFETCH(bool, holdEvery);
        QList<std::pair<QList<std::shared_ptr<VaultObject>>, QStringList>> held;
        QList<std::shared_ptr<VaultObject>> objects;
        for (int i = 0; i < 50; ++i) {
            objects.append(
                VaultObject::make(storeOwner(), u"user%1"_qs.arg((i * 37) % 50 * 10, 4, 10, QChar(u'0')), u"pw"_qs));
        }
        const auto store = storeWith(objects);
        store->sortedCachedObjects();
        for (int i = 0; i < std::max(added, deleted); ++i) {
            if (i < added) {
                store->addVaultObjects({ VaultObject::make(
                    storeOwner(), u"user%1"_qs.arg((i * 7919) % 5000 * 10 + 5, 6, 10, QChar(u'0')), u"pw"_qs) });
            }
            if (i < deleted) {
                store->deleteObject(*objects[(i * 13) % objects.size()]);
            }
            if (readEach) {
                const auto read = store->sortedCachedObjects();
                QCOMPARE(usernames(read), usernames(VaultObjectSorter::sortedByTitle(store->cachedObjects())));
                if (!holdEvery) {
                    held.clear();
                }
                held.append({ read, usernames(read) });
                for (const auto& [list, asRead] : std::as_const(held)) {
                    QCOMPARE(usernames(list), asRead);
                }
            }
        }
        QCOMPARE(store->sortedCachedObjects().size(), store->count());
        QCOMPARE(usernames(store->sortedCachedObjects()),
            usernames(VaultObjectSorter::sortedByTitle(store->cachedObjects())));
    }
};

QTEST_GUILESS_MAIN(TestVaultObjectStore)
#include "TestVaultObjectStore.moc"
