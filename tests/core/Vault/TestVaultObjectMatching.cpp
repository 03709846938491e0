#include <QTest>

#include "base/LogStore.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultObjectIndex.h"
#include "core/Vault/VaultObjectMatching.h"
#include "tests/support/LogLines.h"

using namespace quillmar;

namespace {

const QString MatchPasskeyA = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
const QString MatchPasskeyB = QStringLiteral("4f2504e0-4f89-41d3-9a0c-0305e82c3302");

UserId matchOwner()
{
    return *UserId::fromString(QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"));
}

std::shared_ptr<VaultObject> matchItem(const QString& username, const QList<VaultUsage>& usages)
{
    auto object = VaultObject::make(matchOwner(), username, "pw");
    object->setUsages(usages);
    return object;
}

VaultUsage matchWeb(const QString& url, const QString& navigateUrl = {})
{
    return VaultUsage(CredWeb(url, navigateUrl));
}

VaultUsage matchPasskey(const QString& id, const QString& rpId)
{
    return VaultUsage(CredPasskey(QJsonObject { { "id", id }, { "rpId", rpId } }));
}

QByteArray idBytes(const QString& id)
{
    return LowercaseUUID::fromString(id)->toBytes();
}

QStringList usernames(const VaultObjectList& items)
{
    QStringList names;
    for (const auto& object : items) {
        names.append(object->username());
    }
    return names;
}

// A small vault with site, passkey and mixed items, shared by the scan and the index.
VaultObjectList vault()
{
    return { matchItem("site-b", { matchWeb("https://www.example.com/login") }),
        matchItem("passkey-a", { matchPasskey(MatchPasskeyA, "EXAMPLE.com") }),
        matchItem("both", { matchWeb("", "https://example.com"), matchPasskey(MatchPasskeyB, "example.com") }),
        matchItem("other", { matchWeb("https://other.org") }),
        matchItem("sub-passkey", { matchPasskey(MatchPasskeyB, "login.example.com") }),
        matchItem("no-id", { matchPasskey("not-a-uuid", "example.com") }), matchItem("plain", {}),
        matchItem("site-a", { matchWeb("https://shop.example.com", "") }) };
}

} // namespace

class TestVaultObjectMatching : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void siteMatch_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("navigateUrl");
        QTest::addColumn<bool>("match");

        QTest::newRow("www and path") << "https://www.example.com/login"
                                      << "example.com"
                                      << "" << true;
        QTest::newRow("subdomain, port, path") << "mail.example.com"
                                               << "https://login.example.com:8443/a?b=c"
                                               << "" << true;
        // Registrable domains by the public suffix list, not by country-code labels.
        QTest::newRow("example.de vs www.example.de") << "example.de"
                                                      << "https://www.example.de"
                                                      << "" << true;
        QTest::newRow("co.uk sites differ") << "shop.example.co.uk"
                                            << "https://login.other.co.uk"
                                            << "" << false;
        QTest::newRow("host letter case") << "example.com"
                                          << "https://Example.com"
                                          << "" << true;
        QTest::newRow("ip url is no valid url") << "192.168.1.10"
                                                << "http://192.168.1.10"
                                                << "" << false;
        QTest::newRow("ip navigateUrl") << "192.168.1.10"
                                        << ""
                                        << "http://192.168.1.10:8080/" << true;
        QTest::newRow("localhost navigateUrl") << "localhost"
                                               << ""
                                               << "http://localhost:3000" << true;
        QTest::newRow("fragment") << "example.com"
                                  << "https://example.com/#/login"
                                  << "" << false;
        QTest::newRow("navigateUrl decides alone") << "example.com"
                                                   << "https://example.com"
                                                   << "https://other.org" << false;
        QTest::newRow("ftp scheme") << "example.com"
                                    << "ftp://example.com"
                                    << "" << false;
    }

    void siteMatch()
    {
        QFETCH(QString, page);
        QFETCH(QString, url);
        QFETCH(QString, navigateUrl);
        QFETCH(bool, match);
        const VaultObjectList items { matchItem("ann", { matchWeb(url, navigateUrl) }) };
        QCOMPARE(VaultObjectMatching::filteredObjects(items, { page }).size(), match ? 1 : 0);
        QCOMPARE(VaultObjectIndex(items).filteredObjects({ page }).size(), match ? 1 : 0);
    }

    // The index answers exactly as the scan of the same list does.
    void indexAnswersAsTheScan_data()
    {
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<QString>("rpId");
        QTest::addColumn<QList<QByteArray>>("allowed");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("site and passkeys")
            << QStringList { "https://example.com/x" } << "example.com" << QList<QByteArray> {}
            << QStringList { "both", "site-a", "site-b", "passkey-a" };
        QTest::newRow("passkeys only") << QStringList {} << "example.com" << QList<QByteArray> {}
                                       << QStringList { "both", "passkey-a" };
        QTest::newRow("allow-list") << QStringList {} << "example.com" << QList<QByteArray> { idBytes(MatchPasskeyB) }
                                    << QStringList { "both" };
        QTest::newRow("20-byte entry") << QStringList {} << "example.com"
                                       << QList<QByteArray> { idBytes(MatchPasskeyA) + QByteArray(4, 'x') }
                                       << QStringList {};
        QTest::newRow("subdomain relying party") << QStringList { "other.org" } << "login.example.com"
                                                 << QList<QByteArray> {} << QStringList { "other", "sub-passkey" };
        QTest::newRow("nothing") << QStringList { "none.net" } << "none.net" << QList<QByteArray> {} << QStringList {};
    }

    void indexAnswersAsTheScan()
    {
        QFETCH(QStringList, domains);
        QFETCH(QString, rpId);
        QFETCH(QList<QByteArray>, allowed);
        QFETCH(QStringList, expected);
        const VaultObjectList items = vault();
        const VaultObjectList scanned = VaultObjectMatching::filteredObjects(items, domains, rpId, allowed);
        QCOMPARE(usernames(scanned), expected);
        QCOMPARE(usernames(VaultObjectIndex(items).filteredObjects(domains, rpId, allowed)), expected);
    }

    void emptyDomainsGiveTheWholeList()
    {
        const VaultObjectList items = vault();
        QCOMPARE(VaultObjectMatching::filteredObjects(items, {}), items);
        QCOMPARE(VaultObjectIndex(items).filteredObjects({}), items);
    }

    // Relying parties and credential ids say which accounts a user holds: they stay out of the stored log.
    void passkeyLinesKeepIdsPrivate()
    {
        LogStore::shared().clear();
        VaultObjectMatching::filteredObjects(
            vault(), {}, "example.com", { idBytes(MatchPasskeyA), QByteArray(20, 'x') });
        const QStringList lines = test::logLines(u"Autofill");
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), QStringLiteral("allowedCreds: <private>"));
        for (const QString& line : lines) {
            QVERIFY2(!line.contains("example.com", Qt::CaseInsensitive)
                    && !line.contains(MatchPasskeyA, Qt::CaseInsensitive),
                qPrintable(line));
        }
        QVERIFY(lines.contains(QStringLiteral("Found passkey <private> <private>")));
    }

    void firstItemByAddressText()
    {
        const VaultObjectList items { matchItem("a", { matchWeb("https://www.example.com/login") }),
            matchItem("b", { matchWeb("https://example.com.other.net") }) };
        QCOMPARE(VaultObjectMatching::vaultObjects(items, "example.com")->username(), QStringLiteral("a"));
        QCOMPARE(VaultObjectMatching::vaultObjects({ items.last() }, "example.com")->username(), QStringLiteral("b"));
        QVERIFY(!VaultObjectMatching::vaultObjects(items, ""));
    }

    void itemByPasskeyId()
    {
        const VaultObjectList items = vault();
        const auto found = VaultObjectMatching::vaultObject(items, idBytes(MatchPasskeyB));
        QVERIFY(found);
        QCOMPARE(found->first->username(), QStringLiteral("both"));
        QCOMPARE(found->second.id()->uuidString(), MatchPasskeyB);
        QVERIFY(!VaultObjectMatching::vaultObject(items, idBytes(MatchPasskeyB).left(15)));
        QVERIFY(!VaultObjectMatching::vaultObject(items, idBytes(MatchPasskeyB) + "x"));
    }
};

QTEST_GUILESS_MAIN(TestVaultObjectMatching)
#include "TestVaultObjectMatching.moc"
