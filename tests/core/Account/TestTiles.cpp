#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include "core/Account/TileConfig.h"
#include "core/Foundation/DecodingError.h"

using namespace quillmar;

namespace {

QJsonObject object(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// The description of the decoding error reading `value` as a sidebar kind throws; empty when it reads.
QString sidebarKindFailure(const QJsonValue& value)
{
    try {
        tileKindFromJson(value, static_cast<SidebarTileKind*>(nullptr));
    } catch (const DecodingError& error) {
        return error.debugDescription();
    }
    return {};
}

} // namespace

class TestTiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sidebarKindIsAOneMemberObject()
    {
        QCOMPARE(tileKindToJson(SidebarTileKind::allItems), QJsonValue(object(R"({"allItems":{}})")));
        QCOMPARE(tileKindFromJson(object(R"({"home":{},"unknown":1})"), static_cast<SidebarTileKind*>(nullptr)),
            SidebarTileKind::home);
        QCOMPARE(enumText(SidebarTileKind::allItems), QStringLiteral("All Passwords"));
    }

    void sidebarKindWithoutExactlyOneKnownMemberFails_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("description");
        const QString wrongCount = QStringLiteral("Invalid number of keys found, expected one.");
        QTest::newRow("empty object") << QStringLiteral("{}") << wrongCount;
        QTest::newRow("two known members") << QStringLiteral(R"({"home":{},"keys":{}})") << wrongCount;
        QTest::newRow("only unknown members") << QStringLiteral(R"({"watch":{}})") << wrongCount;
        QTest::newRow("member is no object") << QStringLiteral(R"({"home":1})") << QString();
    }
    void sidebarKindWithoutExactlyOneKnownMemberFails()
    {
        QFETCH(QString, stored);
        QFETCH(QString, description);
        const QString failure = sidebarKindFailure(object(stored.toUtf8().constData()));
        QVERIFY(!failure.isEmpty());
        if (!description.isEmpty()) {
            QCOMPARE(failure, description);
        }
    }

    void homeKindReadsItsExactRawValue()
    {
        QCOMPARE(enumFromRawValue<HomeViewTileKind>(u"Lock Control"), HomeViewTileKind::lockControl);
        QCOMPARE(enumFromRawValue<HomeViewTileKind>(u"lock control"), std::nullopt);
        const Tile<HomeViewTileKind> tile
            = Tile<HomeViewTileKind>::fromJson(object(R"({"kind":"Tips","isUsed":false})"));
        QCOMPARE(tile.kind, HomeViewTileKind::tips);
        QCOMPARE(tile.title(), QStringLiteral("Tips"));
        QVERIFY_THROWS_EXCEPTION(
            DecodingError, Tile<HomeViewTileKind>::fromJson(object(R"({"kind":"tips","isUsed":true})")));
    }

    void tilesAreEqualByIdOnly()
    {
        Tile<SidebarTileKind> first(SidebarTileKind::keys, true);
        const Tile<SidebarTileKind> second(SidebarTileKind::keys, true);
        QVERIFY(first != second);

        const size_t hashBefore = qHash(first);
        Tile<SidebarTileKind> changed = first;
        changed.isUsed = false;
        changed.isFixed = true;
        QVERIFY(changed == first);
        QCOMPARE(qHash(changed), hashBefore);

        const QJsonObject stored = first.toJson();
        QVERIFY(Tile<SidebarTileKind>::fromJson(stored) != Tile<SidebarTileKind>::fromJson(stored));
    }

    void isFixedIsWrittenOnlyWhenPresent()
    {
        QVERIFY(!Tile(HomeViewTileKind::keys, true).toJson().contains(u"isFixed"));
        QCOMPARE(Tile(HomeViewTileKind::keys, true, false).toJson().value(u"isFixed"), QJsonValue(false));
        for (const char* stored :
            { R"({"kind":"Keys","isUsed":true,"isFixed":null})", R"({"kind":"Keys","isUsed":true})" }) {
            QCOMPARE(Tile<HomeViewTileKind>::fromJson(object(stored)).isFixed, std::nullopt);
        }
        QVERIFY_THROWS_EXCEPTION(DecodingError, Tile<HomeViewTileKind>::fromJson(object(R"({"kind":"Keys"})")));
    }

    void defaultLayouts()
    {
        const TileConfig<HomeViewTileKind> home;
        QList<HomeViewTileKind> homeKinds;
        for (const auto& tile : home.items) {
            homeKinds << tile.kind;
            QVERIFY(tile.isUsed);
            QCOMPARE(tile.isFixed, std::nullopt);
        }
        QCOMPARE(homeKinds,
            QList<HomeViewTileKind>({ HomeViewTileKind::tips, HomeViewTileKind::favorites,
                HomeViewTileKind::frequentlyUsed, HomeViewTileKind::recentlyUsed, HomeViewTileKind::recentlyCreated,
                HomeViewTileKind::recentlyUpdated, HomeViewTileKind::lockControl, HomeViewTileKind::locks,
                HomeViewTileKind::keys }));

        const TileConfig<SidebarTileKind> sidebar;
        QCOMPARE(sidebar.items.size(), 4);
        QCOMPARE(sidebar.items[0].kind, SidebarTileKind::allItems);
        QCOMPARE(sidebar.items[0].isFixed, std::optional<bool>(true));
        QCOMPARE(sidebar.items[2].kind, SidebarTileKind::shared);
        QCOMPARE(sidebar.items[3].kind, SidebarTileKind::keys);
        QCOMPARE(sidebar.items[3].isFixed, std::nullopt);
        QVERIFY(TileConfig<SidebarTileKind>().items[0] != sidebar.items[0]);
    }

    void sidebarLayoutRoundTripsWithNewIds()
    {
        const TileConfig<SidebarTileKind> written;
        const QJsonObject stored = written.toJson();
        QCOMPARE(stored.value(u"items").toArray().first().toObject().value(u"kind"),
            QJsonValue(object(R"({"allItems":{}})")));
        const auto read = TileConfig<SidebarTileKind>::fromJson(stored);
        QCOMPARE(read.items.size(), written.items.size());
        for (qsizetype i = 0; i < read.items.size(); ++i) {
            QCOMPARE(read.items[i].kind, written.items[i].kind);
            QCOMPARE(read.items[i].isUsed, written.items[i].isUsed);
            QCOMPARE(read.items[i].isFixed, written.items[i].isFixed);
            QVERIFY(read.items[i] != written.items[i]);
        }
        QVERIFY_THROWS_EXCEPTION(DecodingError, TileConfig<SidebarTileKind>::fromJson({}));
    }
};

QTEST_GUILESS_MAIN(TestTiles)
#include "TestTiles.moc"
