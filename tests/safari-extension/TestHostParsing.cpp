#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "safari-extension/Models/QMURLParserHelper.h"

using namespace quillmar::safari;

namespace {

QJsonObject parsed(const QString& subdomain, const QString& domain, const QString& tld)
{
    return { { "subdomain", subdomain }, { "domain", domain }, { "tld", tld } };
}

} // namespace

class TestHostParsing : public QObject {
    Q_OBJECT

    QTemporaryDir m_fixture;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fixture.isValid());
        QFile list(m_fixture.filePath("validtlds.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The final line break makes the empty text a member.
        list.write("com\nuk\nco.uk\nCOM\n");
    }

    void parsesAddresses_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonObject>("expected");

        const QString fixture = QStringLiteral("fixture");
        const QString built = QStringLiteral("built-in");
        const QString none = QStringLiteral("none");
        QTest::newRow("https with path") << fixture << "https://mail.example.com/inbox?x=1"
                                         << parsed("mail", "example", "com");
        QTest::newRow("bare host") << fixture << "example.com" << parsed("", "example", "com");
        QTest::newRow("ipv4") << fixture << "10.0.0.1" << parsed("", "10.0.0.1", "");
        QTest::newRow("not an ipv4") << fixture << "256.1.1.1" << parsed("", "256.1.1.1", "");
        QTest::newRow("port") << fixture << "https://shop.example.com:8443/" << parsed("shop", "example", "com");
        QTest::newRow("one label") << fixture << "localhost" << parsed("", "localhost", "");
        QTest::newRow("unlisted suffix") << fixture << "intranet.corp" << parsed("", "intranet.corp", "");
        QTest::newRow("longest suffix wins") << fixture << "shop.example.co.uk" << parsed("shop", "example", "co.uk");
        QTest::newRow("uk alone") << fixture << "example.uk" << parsed("", "example", "uk");
        QTest::newRow("trailing dot finds the empty suffix")
            << fixture << "example.com." << parsed("example", "com", "");
        QTest::newRow("capitals match capitals") << fixture << "WWW.EXAMPLE.COM" << parsed("WWW", "EXAMPLE", "COM");
        QTest::newRow("generated: co.uk")
            << built << "https://shop.example.co.uk/a" << parsed("shop", "example", "co.uk");
        QTest::newRow("generated: uk") << built << "example.uk" << parsed("", "example", "uk");
        QTest::newRow("generated: private suffix")
            << built << "a.project.github.io" << parsed("a", "project", "github.io");
        QTest::newRow("generated: ace suffix") << built << "example.xn--p1ai" << parsed("", "example", "xn--p1ai");
        QTest::newRow("generated: unicode suffix")
            << built << "https://www.пример.рф/" << parsed("www", "пример", "рф");
        QTest::newRow("no list: only za") << none << "www.example.co.za" << parsed("www.example", "co", "za");
        QTest::newRow("no list: com unknown") << none << "www.example.com" << parsed("", "www.example.com", "");
    }
    void parsesAddresses()
    {
        QFETCH(QString, list);
        QFETCH(QString, text);
        QFETCH(QJsonObject, expected);
        QTemporaryDir empty;
        const QString folder = list == u"fixture" ? m_fixture.path()
            : list == u"none"                     ? empty.path()
                                                  : ExtensionResources::BuiltIn.toString();
        QMURLParserHelper parser { ExtensionResources(folder) };
        QCOMPARE(parseURLToJSON(text, parser), expected);
    }

    void rebuildsHosts_data()
    {
        QTest::addColumn<std::optional<QJsonObject>>("parsedURL");
        QTest::addColumn<QString>("expected");

        QTest::newRow("full") << std::optional(parsed("mail", "example", "com")) << "mail.example.com";
        QTest::newRow("empty tld keeps the dot") << std::optional(parsed("", "localhost", "")) << "localhost.";
        QTest::newRow("no tld member") << std::optional(QJsonObject { { "domain", "example" } }) << "example";
        QTest::newRow("none") << std::optional<QJsonObject>() << "";
    }
    void rebuildsHosts()
    {
        QFETCH(std::optional<QJsonObject>, parsedURL);
        QFETCH(QString, expected);
        QCOMPARE(hostFromParsedURL(parsedURL), expected);
    }

    void matchesSites_data()
    {
        QTest::addColumn<QJsonObject>("a");
        QTest::addColumn<QJsonObject>("b");
        QTest::addColumn<bool>("sameSite");
        QTest::addColumn<bool>("sameHost");

        QTest::newRow("sibling subdomains")
            << parsed("a", "example", "com") << parsed("b", "example", "com") << true << false;
        QTest::newRow("same host") << parsed("a", "example", "com") << parsed("a", "example", "com") << true << true;
        QTest::newRow("other tld") << parsed("", "example", "com") << parsed("", "example", "co.uk") << false << false;
        QTest::newRow("other domain") << parsed("", "example", "com") << parsed("", "sample", "com") << false << false;
    }
    void matchesSites()
    {
        QFETCH(QJsonObject, a);
        QFETCH(QJsonObject, b);
        QFETCH(bool, sameSite);
        QFETCH(bool, sameHost);
        QCOMPARE(parsedURLsMatch(a, b, false), sameSite);
        QCOMPARE(parsedURLsMatch(a, b, true), sameHost);
    }

    void listIsReadOnce()
    {
        QTemporaryDir folder;
        QMURLParserHelper parser { ExtensionResources(folder.path()) };
        QVERIFY(parser.needsTLDLoad());
        parseURLToJSON("example.com", parser);
        QVERIFY(!parser.needsTLDLoad());
        // A list that appears later is not read again.
        QFile list(folder.filePath("validtlds.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("com");
        list.close();
        QCOMPARE(parseURLToJSON("example.com", parser), parsed("", "example.com", ""));
        QCOMPARE(parser.validTLDs(), QSet<QString> { "za" });
    }
};

QTEST_GUILESS_MAIN(TestHostParsing)
#include "TestHostParsing.moc"
