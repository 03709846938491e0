#include <QTest>

#include "app/MainWindow/TileSet.h"
#include "core/Account/HomeViewTileKind.h"

using namespace quillmar;
using TileKind = HomeViewTileKind;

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
};

QTEST_GUILESS_MAIN(TestTileSet)
#include "TestTileSet.moc"
