#include <QTest>

#include "app/MainWindow/SidebarItem.h"
#include "app/MainWindow/UserTileSets.h"
#include "core/Account/User.h"
#include "core/KeyDevices/Lock.h"
#include "tests/support/ScriptedKey.h"

using namespace quillmar;
using ItemKind = SidebarItem::Kind;
using SidebarTile = SidebarTileKind;

namespace {

const UserId Owner = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
const QString LockIdText = u"3f2504e0-4f89-41d3-9a0c-0305e82c3301"_qs;

std::shared_ptr<Lock> desk()
{
    return std::make_shared<Lock>(*CentralId::fromString(u"22222222-2222-4222-8222-222222222222"),
        *LockId::fromString(LockIdText), u"Desk"_qs, *SerialNumber::fromString(u"AA:BB:CC:DD:EE:01"_qs));
}

QStringList titles(const QList<Tile<SidebarTile>>& tiles)
{
    QStringList out;
    for (const auto& tile : tiles) {
        out << tile.title();
    }
    return out;
}

} // namespace

class TestSidebarItem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyAndLockItemsAreNamedByTheirDevice()
    {
        const auto key = test::ScriptedKey::make(u"Blue"_qs, Owner, u"0A:1B:2C:3D:4E:5F"_qs);
        const SidebarItem keyItem = SidebarItem::forKey(key, key->name());
        QCOMPARE(keyItem.rawValue(), u"key 0A:1B:2C:3D:4E:5F"_qs);
        QCOMPARE(keyItem.id(), u"0A:1B:2C:3D:4E:5F"_qs);
        // Another object for the same key, under another name, is the same item.
        const auto sameKey = test::ScriptedKey::make(u"Renamed"_qs, Owner, u"0A:1B:2C:3D:4E:5F"_qs);
        QCOMPARE(SidebarItem::forKey(sameKey, sameKey->name()), keyItem);
        QCOMPARE(qHash(SidebarItem::forKey(sameKey, sameKey->name())), qHash(keyItem));

        const SidebarItem lockItem = SidebarItem::forLock(desk(), u"Desk"_qs);
        QCOMPARE(lockItem.rawValue(), u"lock "_qs + LockIdText.toUpper());
        QCOMPARE(lockItem.id(), LockIdText);
        QVERIFY(!(lockItem == keyItem));
        QCOMPARE(lockItem.lock()->name(), u"Desk"_qs);
    }

    void rawValuesParseOnlyAsTheEightListNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("title");
        QTest::newRow("home") << "home" << true << "Home";
        QTest::newRow("allItems") << "allItems" << true << "All Passwords";
        QTest::newRow("favorites") << "favorites" << true << "Favorites";
        QTest::newRow("shared") << "shared" << true << "Shared";
        QTest::newRow("frequentlyUsed") << "frequentlyUsed" << true << "Frequently Used";
        QTest::newRow("recentlyUsed") << "recentlyUsed" << true << "Recently Used";
        QTest::newRow("recentlyCreated") << "recentlyCreated" << true << "Recently Created";
        QTest::newRow("recentlyUpdated") << "recentlyUpdated" << true << "Recently Updated";
        QTest::newRow("display text") << "Favorites" << false << "";
        QTest::newRow("key form") << "key 0A:1B:2C:3D:4E:5F" << false << "";
        QTest::newRow("lock form") << u"lock "_qs + LockIdText.toUpper() << false << "";
        QTest::newRow("bare key") << "key" << false << "";
        QTest::newRow("bare lock") << "lock" << false << "";
        QTest::newRow("tile group") << "keys" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }

    void rawValuesParseOnlyAsTheEightListNames()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(QString, title);
        const std::optional<SidebarItem> item = SidebarItem::fromRawValue(text);
        QCOMPARE(item.has_value(), parses);
        QCOMPARE(SidebarItem::kindFromRawValue(text).has_value(), parses);
        if (item) {
            QCOMPARE(item->title(), title);
            QCOMPARE(item->id(), title);
            QCOMPARE(item->rawValue(), text);
        }
    }

    void itemsFromTiles_data()
    {
        QTest::addColumn<SidebarTile>("tile");
        QTest::addColumn<bool>("hasItem");
        QTest::addColumn<ItemKind>("kind");
        QTest::newRow("home") << SidebarTile::home << true << ItemKind::home;
        QTest::newRow("all") << SidebarTile::allItems << true << ItemKind::allItems;
        QTest::newRow("recently updated") << SidebarTile::recentlyUpdated << true << ItemKind::recentlyUpdated;
        QTest::newRow("keys group") << SidebarTile::keys << false << ItemKind::key;
        QTest::newRow("locks group") << SidebarTile::locks << false << ItemKind::lock;
    }

    void itemsFromTiles()
    {
        QFETCH(SidebarTile, tile);
        QFETCH(bool, hasItem);
        QFETCH(ItemKind, kind);
        const auto item = SidebarItem::fromTile(Tile(tile, false));
        QCOMPARE(item.has_value(), hasItem);
        if (item) {
            QCOMPARE(item->kind(), kind);
            QCOMPARE(item->title(), enumText(tile));
        }
    }

    void theTileSetDropsHomeAndSplitsByUse_data()
    {
        // Each tile as "<raw kind>:<1 used, 0 not>"; "default" is the configuration of a new user.
        QTest::addColumn<QString>("config");
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QStringList>("more");
        QTest::newRow("default") << "default" << QStringList { "All Passwords", "Favorites", "Shared", "Keys" }
                                 << QStringList {};
        QTest::newRow("home only") << "home:1" << QStringList {} << QStringList {};
        QTest::newRow("mixed, order kept")
            << "recentlyUsed:0 home:0 locks:1 shared:0 allItems:1" << QStringList { "Locks", "All Passwords" }
            << QStringList { "Recently Used", "Shared" };
    }

    void theTileSetDropsHomeAndSplitsByUse()
    {
        QFETCH(QString, config);
        QFETCH(QStringList, used);
        QFETCH(QStringList, more);
        TileConfig<SidebarTile> tiles;
        if (config != u"default"_qs) {
            tiles.items.clear();
            for (const QString& entry : config.split(u' ')) {
                const QStringList parts = entry.split(u':');
                tiles.items << Tile(*enumFromRawValue<SidebarTile>(parts[0]), parts[1] == u"1"_qs);
            }
        }
        const auto user = User::make(u"a@example.com"_qs, u"A"_qs, Owner, {});
        user->setSidebarConfig(tiles);
        const TileSet<SidebarTile> set = sidebarTileSet(*user);
        QCOMPARE(set.title, u"Sidebar"_qs);
        QCOMPARE(titles(set.usedTiles), used);
        QCOMPARE(titles(set.moreTiles), more);
    }
};

QTEST_GUILESS_MAIN(TestSidebarItem)
#include "TestSidebarItem.moc"
