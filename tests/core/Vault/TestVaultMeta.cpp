#include <QTest>

#include <QJsonArray>

#include "core/Vault/VaultMeta.h"

using namespace quillmar;

using Type = VaultMeta::MetaType;

namespace {

const QString UText = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const QString VText = QStringLiteral("5c4d3e2f-1a0b-4c9d-8e7f-6a5b4c3d2e1f");

UserId userU()
{
    return *UserId::fromString(UText);
}

UserId userV()
{
    return *UserId::fromString(VText);
}

QDateTime daysAgo(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(-days);
}

UsageHistoryItem use(const UserId& user, const std::optional<QDateTime>& time)
{
    QJsonObject entry { { "usedBy", user.uuidString() } };
    if (time) {
        entry.insert("timestamp", time->toMSecsSinceEpoch());
    }
    return UsageHistoryItem(entry);
}

QList<qint64> ages(const QList<UsageHistoryItem>& items)
{
    QList<qint64> result;
    for (const UsageHistoryItem& item : items) {
        result.append(
            item.timestamp() ? qRound(item.timestamp()->secsTo(QDateTime::currentDateTimeUtc()) / 86400.0) : -1);
    }
    return result;
}

} // namespace

class TestVaultMeta : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void metaDecodesByExactKindAndKeepsUnknownWhole_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<Type>("type");

        QTest::newRow("credentialHistory")
            << QJsonObject { { "type", "credentialHistory" }, { "data", QJsonArray() } } << Type::passwordHistory;
        QTest::newRow("case name passwordHistory") << QJsonObject { { "type", "passwordHistory" } } << Type::unknown;
        QTest::newRow("Favorite capitalised") << QJsonObject { { "type", "Favorite" }, { "data", 1 } } << Type::unknown;
        QTest::newRow("unknown with own key")
            << QJsonObject { { "type", "unknown" }, { "mine", true } } << Type::unknown;
        QTest::newRow("empty") << QJsonObject() << Type::unknown;
        QTest::newRow("type a number") << QJsonObject { { "type", 3 } } << Type::unknown;
        QTest::newRow("2fa") << QJsonObject { { "type", "2fa" }, { "data", QJsonObject { { "enabled", 1 } } } }
                             << Type::twoFactor;
        QTest::newRow("note with extra") << QJsonObject { { "type", "note" }, { "extra", "x" } } << Type::note;
    }

    void metaDecodesByExactKindAndKeepsUnknownWhole()
    {
        QFETCH(QJsonObject, stored);
        QFETCH(Type, type);
        const VaultMeta meta(stored);
        QCOMPARE(meta.type(), type);
        QCOMPARE(meta.rawDictionary(), stored);
    }

    void archivedFlagReadsAndWritesInsideData()
    {
        QCOMPARE(VaultMeta(VaultMeta::Archived(true)).rawDictionary(),
            (QJsonObject { { "data", QJsonObject { { "archived", true } } }, { "type", "archived" } }));

        VaultMeta::Archived bare(QJsonObject { { "type", "archived" } });
        QVERIFY(!bare.value());
        bare.set(true);
        QCOMPARE(bare.rawDictionary(),
            (QJsonObject { { "type", "archived" }, { "data", QJsonObject { { "archived", true } } } }));

        VaultMeta::Archived extra(QJsonObject { { "data", QJsonObject { { "archived", 1 }, { "own", "x" } } } });
        QVERIFY(extra.value());
        extra.set(false);
        QCOMPARE(
            extra.rawDictionary().value("data").toObject(), (QJsonObject { { "archived", false }, { "own", "x" } }));
        QVERIFY(!VaultMeta::Archived(QJsonObject { { "data", QJsonObject { { "archived", 2 } } } }).value());
    }

    void timesAreWholeMilliseconds()
    {
        const auto read = [](const QJsonValue& value) {
            return VaultMeta::CreatedAt(QJsonObject { { "data", QJsonObject { { "createdAt", value } } } }).value();
        };
        QCOMPARE(read(1700000000123.0), QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC));
        QVERIFY(!read("1700000000123"));
        QVERIFY(!read(1700000000123.5));

        VaultMeta::UpdatedAt updated = VaultMeta::UpdatedAt::now();
        QVERIFY(qAbs(updated.value()->msecsTo(QDateTime::currentDateTimeUtc())) < 5000);
        updated.set(std::nullopt);
        QCOMPARE(updated.rawDictionary(), (QJsonObject { { "data", QJsonObject() } }));
    }

    // Elements that are no user id stay where other clients put them.
    void favoriteTogglesKeepForeignElements()
    {
        VaultMeta::Favorite favorite(QJsonObject { { "type", "favorite" },
            { "data", QJsonObject { { "favoritedBy", QJsonArray { "not-a-uuid", UText.toUpper() } } } } });
        QCOMPARE(favorite.favoritedBy(), QList<UserId> { userU() });
        favorite.toggleFavorite(userV());
        QCOMPARE(favorite.rawDictionary().value("data").toObject().value("favoritedBy").toArray(),
            (QJsonArray { "not-a-uuid", UText.toUpper(), VText }));
        favorite.toggleFavorite(userU());
        favorite.toggleFavorite(userV());
        QCOMPARE(favorite.rawDictionary().value("data").toObject().value("favoritedBy").toArray(),
            QJsonArray { "not-a-uuid" });

        VaultMeta::Favorite twice(
            QJsonObject { { "data", QJsonObject { { "favoritedBy", QJsonArray { UText, VText, UText } } } } });
        twice.toggleFavorite(userU());
        QCOMPARE(twice.favoritedBy(), (QList<UserId> { userV(), userU() }));
    }

    void usageCountKeepsForeignEntries()
    {
        VaultMeta::UsageCount bare(QJsonObject { { "type", "usageCount" } });
        QCOMPARE(bare.counter(), 0);
        QCOMPARE(bare.usedBy(userU()), 0);
        bare.incrementCounter(userU());
        QCOMPARE(bare.rawDictionary().value("data").toObject(),
            (QJsonObject { { "counter", 1 }, { "usedBy", QJsonObject { { UText, 1 } } } }));

        const VaultMeta::UsageCount first(userU(), 5);
        QCOMPARE(first.counter(), 5);
        QCOMPARE(first.usedBy(userU()), 1);

        VaultMeta::UsageCount foreign(QJsonObject { { "data",
            QJsonObject { { "counter", 3 }, { "usedBy", QJsonObject { { "web", 2 }, { UText.toUpper(), 1 } } } } } });
        QCOMPARE(foreign.usedBy(userU()), 1);
        foreign.incrementCounter(userU());
        foreign.incrementCounter(userV());
        QCOMPARE(foreign.rawDictionary().value("data").toObject(),
            (QJsonObject {
                { "counter", 5 }, { "usedBy", QJsonObject { { "web", 2 }, { UText.toUpper(), 2 }, { VText, 1 } } } }));
    }

    void replaceOrAppendTakesTheFirstOfAKind()
    {
        QList<VaultMeta> meta { VaultMeta(VaultMeta::Favorite(userU())), VaultMeta(VaultMeta::Note::withNote("A")),
            VaultMeta(VaultMeta::Note::withNote("B")) };
        replaceOrAppend(meta, VaultMeta(VaultMeta::Note::withNote("new")));
        QCOMPARE(meta.size(), 3);
        QCOMPARE(meta.at(1).get<VaultMeta::Note>()->note(), QStringLiteral("new"));
        QCOMPARE(meta.at(2).get<VaultMeta::Note>()->note(), QStringLiteral("B"));
        QList<VaultMeta> one { VaultMeta(VaultMeta::Favorite(userU())) };
        replaceOrAppend(one, VaultMeta(VaultMeta::Note::withNote("new")));
        QCOMPARE(one.size(), 2);
    }

    void historyKeepsFiveNewestAndTheLastMonth_data()
    {
        QTest::addColumn<QList<int>>("storedAges");
        QTest::addColumn<QList<qint64>>("keptAges");

        QTest::newRow("1 2 3 4 5 10 40 days, plus now")
            << QList<int> { 1, 2, 3, 4, 5, 10, 40 } << QList<qint64> { 0, 1, 2, 3, 4, 5, 10 };
        QTest::newRow("six older than a month, plus now")
            << QList<int> { 31, 32, 33, 34, 35, 36 } << QList<qint64> { 0, 31, 32, 33, 34 };
        QTest::newRow("stored oldest first, plus now") << QList<int> { 40, 3, 1 } << QList<qint64> { 0, 1, 3, 40 };
    }

    void historyKeepsFiveNewestAndTheLastMonth()
    {
        QFETCH(QList<int>, storedAges);
        QFETCH(QList<qint64>, keptAges);
        QList<UsageHistoryItem> items;
        for (const int age : storedAges) {
            items.append(use(userU(), daysAgo(age)));
        }
        VaultMeta::UsageHistory history;
        history.setHistory(items);
        history.append(use(userU(), QDateTime::currentDateTimeUtc()));
        QCOMPARE(ages(history.history()), keptAges);
    }

    void historyDropsUndatedAndReadsOnlyObjects()
    {
        VaultMeta::UsageHistory full;
        full.setHistory({ use(userU(), daysAgo(40)), use(userU(), daysAgo(41)), use(userU(), daysAgo(42)),
            use(userU(), daysAgo(43)), use(userU(), daysAgo(44)) });
        full.append(use(userU(), std::nullopt));
        QCOMPARE(full.history().size(), 5);

        VaultMeta::UsageHistory notAList(QJsonObject { { "data", QJsonObject() } });
        QVERIFY(notAList.history().isEmpty());
        notAList.append(use(userU(), daysAgo(1)));
        QCOMPARE(notAList.history().size(), 1);

        VaultMeta::UsageHistory mixed(QJsonObject { { "data",
            QJsonArray {
                use(userU(), daysAgo(1)).rawDictionary(), "text", use(userU(), daysAgo(2)).rawDictionary() } } });
        QCOMPARE(mixed.history().size(), 2);
    }

    void lastUseIsPerUser()
    {
        VaultMeta::UsageHistory history;
        history.setHistory({ use(userU(), daysAgo(3)), use(userV(), daysAgo(0)),
            UsageHistoryItem(
                QJsonObject { { "usedBy", UText.toUpper() }, { "timestamp", daysAgo(1).toMSecsSinceEpoch() } }) });
        QCOMPARE(history.lastUsedAt(userU())->toMSecsSinceEpoch() / 1000, daysAgo(1).toMSecsSinceEpoch() / 1000);
        VaultMeta::UsageHistory others;
        others.setHistory({ use(userV(), daysAgo(0)) });
        QVERIFY(!others.lastUsedAt(userU()));
    }

    void usageEntryOfThisDevice()
    {
        const UsageHistoryItem item(userU(), std::nullopt);
        const QJsonObject stored = item.rawDictionary();
        QCOMPARE(
            stored.value("application").toObject(), (QJsonObject { { "type", "app" }, { "name", "Quillmar iOS" } }));
        QVERIFY(!stored.contains("location"));
        QVERIFY(stored.value("device").toObject().value("platform").toString().startsWith("macOS "));
        QCOMPARE(item.usedBy(), userU());

        const UsageHistoryApplication browser(QJsonObject { { "type", "Browser" } });
        QCOMPARE(browser.type(), UsageHistoryApplication::Kind::app);
        QCOMPARE(browser.name(), QStringLiteral("Quillmar iOS"));
    }

    // The browser bridge names the browser and the page it filled; a one-use history is of this device.
    void applicationPartAndOneUseHistoryWriteTheirKeys()
    {
        UsageHistoryApplication browser(
            UsageHistoryApplication::Kind::browser, u"Firefox"_qs, u"https://example.com/login"_qs);
        QCOMPARE(browser.rawDictionary(),
            (QJsonObject { { "type", "browser" }, { "name", "Firefox" }, { "url", "https://example.com/login" } }));
        browser.setUrl(std::nullopt);
        browser.setType(UsageHistoryApplication::Kind::app);
        QCOMPARE(browser.rawDictionary(), (QJsonObject { { "type", "app" }, { "name", "Firefox" } }));
        QVERIFY(!browser.url());
        QVERIFY(!UsageHistoryApplication(QJsonObject { { "url", 5 } }).url());

        const VaultMeta::UsageHistory history(userU(), u"https://example.com"_qs);
        QCOMPARE(history.history().size(), 1);
        const QJsonObject entry = history.history().constFirst().rawDictionary();
        QCOMPARE(entry.value("application").toObject(),
            (QJsonObject { { "type", "app" }, { "name", "Quillmar iOS" }, { "url", "https://example.com" } }));
        QVERIFY(entry.value("device").toObject().value("platform").toString().startsWith("macOS "));
        QVERIFY(history.lastUsedAt(userU()));
        QCOMPARE(VaultMeta(history).rawDictionary().value("type"), QJsonValue("usageHistory"));
    }

    void credentialHistorySortsByChangeElseLastUse()
    {
        const PasswordHistoryItem changed("a", "1", std::nullopt, daysAgo(3));
        PasswordHistoryItem usedOnly("b", "2", std::nullopt, std::nullopt);
        usedOnly.setLastUsed(daysAgo(1));
        const PasswordHistoryItem undated("c", "3", std::nullopt, std::nullopt);
        QCOMPARE(undated.rawDictionary(), (QJsonObject { { "username", "c" }, { "password", "3" } }));

        VaultMeta::PasswordHistory history;
        history.setHistory({ undated, changed, usedOnly });
        QList<QString> order;
        for (const PasswordHistoryItem& item : history.sortedHistory()) {
            order.append(item.username());
        }
        QCOMPARE(order, (QList<QString> { "b", "a", "c" }));
    }

    // Each property of a credential entry writes its own key only; writing none removes the key, and
    // keys another client wrote stay.
    void credentialEntryPropertiesWriteTheirKeys()
    {
        PasswordHistoryItem entry(QJsonObject { { "username", 5 }, { "strength", "weak" } });
        QCOMPARE(entry.username(), QString());
        entry.setUsername("ann");
        entry.setPassword("pw");
        entry.setChangedBy(userU());
        entry.setChangedTime(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC));
        QCOMPARE(entry.rawDictionary(),
            (QJsonObject { { "username", "ann" }, { "password", "pw" }, { "changedBy", UText },
                { "changedTime", qint64(1'700'000'000'000) }, { "strength", "weak" } }));
        QCOMPARE(entry.changedBy(), userU());
        entry.setChangedBy(std::nullopt);
        entry.setChangedTime(std::nullopt);
        QCOMPARE(entry.rawDictionary(),
            (QJsonObject { { "username", "ann" }, { "password", "pw" }, { "strength", "weak" } }));
    }
};

QTEST_GUILESS_MAIN(TestVaultMeta)
#include "TestVaultMeta.moc"
