#include <QTest>

#include "app/MainWindow/TileSet.h"
#include "app/MainWindow/UserTileSets.h"
#include "core/Account/HomeViewTileKind.h"
#include "core/Account/User.h"

using namespace quillmar;
using TileKind = HomeViewTileKind;

namespace {

QString kinds(const QList<Tile<TileKind>>& tiles)
{
    QStringList names;
    for (const Tile<TileKind>& tile : tiles) {
        names << tile.title();
    }
    return names.join(u", "_qs);
}

} // namespace

// The split of any tile list, shown here over the home screen's kinds.
class TestTileSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitsByUseKeepingTheOrder_data()
    {
        // Tiles as "<raw kind>:<1 used, 0 not>", comma-separated; the expected lists give source positions.
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<QList<int>>("more");
        QTest::newRow("empty") << "" << QList<int> {} << QList<int> {};
        QTest::newRow("all used") << "Keys:1, Favorites:1" << QList<int> { 0, 1 } << QList<int> {};
        QTest::newRow("none used") << "Tips:0, Locks:0" << QList<int> {} << QList<int> { 0, 1 };
        QTest::newRow("interleaved") << "Locks:0, Recently Used:1, Keys:0, Favorites:1, Tips:1"
                                     << QList<int> { 1, 3, 4 } << QList<int> { 0, 2 };
        // Two tiles of one kind are two tiles: each lands on its own side.
        QTest::newRow("same kind twice") << "Keys:1, Keys:0" << QList<int> { 0 } << QList<int> { 1 };
    }

    void splitsByUseKeepingTheOrder()
    {
        QFETCH(QString, tiles);
        QFETCH(QList<int>, used);
        QFETCH(QList<int>, more);
        QList<Tile<TileKind>> source;
        for (const QString& entry : tiles.split(u", "_qs, Qt::SkipEmptyParts)) {
            const qsizetype colon = entry.lastIndexOf(u':');
            source << Tile(*enumFromRawValue<TileKind>(entry.left(colon)), entry.mid(colon + 1) == u"1"_qs);
        }
        const TileSet<TileKind> set(u"Home"_qs, source);
        QCOMPARE(set.title, u"Home"_qs);
        QList<Tile<TileKind>> expectedUsed;
        for (int i : used) {
            expectedUsed << source.at(i);
        }
        QList<Tile<TileKind>> expectedMore;
        for (int i : more) {
            expectedMore << source.at(i);
        }
        QCOMPARE(set.usedTiles, expectedUsed);
        QCOMPARE(set.moreTiles, expectedMore);
    }

    // Edits name tiles by id; what moves gets a new id and lands last on the other side.
    void edits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("more");
        QTest::newRow("remove middle") << "remove 1"
                                       << "Favorites, Recently Used"
                                       << "Locks, Keys";
        QTest::newRow("remove fixed") << "remove 2"
                                      << "Favorites, Keys, Recently Used"
                                      << "Locks";
        QTest::newRow("add") << "add 3"
                             << "Favorites, Keys, Recently Used, Locks"
                             << "";
        QTest::newRow("move first to end") << "move 0 3"
                                           << "Keys, Recently Used, Favorites"
                                           << "Locks";
        QTest::newRow("move last to front") << "move 2 0"
                                            << "Recently Used, Favorites, Keys"
                                            << "Locks";
        QTest::newRow("move onto itself") << "move 1 1"
                                          << "Favorites, Keys, Recently Used"
                                          << "Locks";
        QTest::newRow("unknown id") << "remove 9"
                                    << "Favorites, Keys, Recently Used"
                                    << "Locks";
        QTest::newRow("remove a more tile") << "remove 3"
                                            << "Favorites, Keys, Recently Used"
                                            << "Locks";
    }
    void edits()
    {
        QFETCH(QString, edit);
        QFETCH(QString, used);
        QFETCH(QString, more);
        const QList<Tile<TileKind>> source { Tile(TileKind::favorites, true), Tile(TileKind::keys, true),
            Tile(TileKind::recentlyUsed, true, false), Tile(TileKind::locks, false) };
        const TileSet<TileKind> set(u"Home"_qs, source);
        const QStringList words = edit.split(u' ');
        const int index = words[1].toInt();
        const QUuid id = index < source.size() ? source[index].id : QUuid::createUuid();
        TileSet<TileKind> edited = set;
        if (words[0] == u"remove"_qs) {
            edited = set.removingTile(id);
        } else if (words[0] == u"add"_qs) {
            edited = set.addingTile(id);
        } else {
            edited = set.movingUsedTile(id, words[2].toInt());
        }
        QCOMPARE(kinds(edited.usedTiles), used);
        QCOMPARE(kinds(edited.moreTiles), more);
        // Only a tile that changed sides has a new id.
        const QList<Tile<TileKind>> all = edited.usedTiles + edited.moreTiles;
        const auto renewed
            = std::count_if(all.cbegin(), all.cend(), [&](const auto& tile) { return !source.contains(tile); });
        const bool changedSides = words[0] != u"move"_qs && used != kinds(set.usedTiles);
        QCOMPARE(renewed, changedSides ? 1 : 0);
    }

    // The home set hides the kinds the home screen never shows; written back, they are gone.
    void homeTilesFromAndToTheUser()
    {
        const auto user = User::make(
            u"a@example.com"_qs, u"A"_qs, *UserId::fromString(u"11111111-1111-4111-8111-111111111111"), {});
        TileSet<TileKind> set = homeTileSet(*user);
        QCOMPARE(set.title, u"Home"_qs);
        QCOMPARE(kinds(set.usedTiles),
            u"Favorites, Frequently Used, Recently Used, Recently Created, Recently Updated, Keys"_qs);
        QCOMPARE(kinds(set.moreTiles), QString());

        set = set.removingTile(set.usedTiles[0].id).movingUsedTile(set.usedTiles[5].id, 0);
        const TileConfig<TileKind> config = homeTileConfig(set);
        QCOMPARE(kinds(config.items),
            u"Keys, Frequently Used, Recently Used, Recently Created, Recently Updated, Favorites"_qs);
        QList<bool> used;
        for (const Tile<TileKind>& tile : config.items) {
            used << tile.isUsed;
        }
        QCOMPARE(used, (QList<bool> { true, true, true, true, true, false }));
        user->setHomeViewConfig(config);
        QCOMPARE(kinds(homeTileSet(*user).moreTiles), u"Favorites"_qs);
    }
};

QTEST_GUILESS_MAIN(TestTileSet)
#include "TestTileSet.moc"
