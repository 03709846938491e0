#include <QStringList>
#include <QTest>
#include <QtConcurrent>

#include "core/Foundation/RegexUtil.h"
#include "core/Foundation/URLUtil.h"

using namespace quillmar;

class TestURLUtil : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void siteDomains_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* text, const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(expected);
        };
        row("generic top-level domain", "https://login.example.com/path", "example.com");
        row("no scheme", "login.example.com", "example.com");
        row("two-label public suffix", "https://shop.example.co.uk", "example.co.uk");
        row("country code", "https://shop.example.de/", "example.de");
        row("already registrable", "https://example.de", "example.de");
        row("three labels under jp", "https://shop.example.co.jp", "example.co.jp");
        row("private suffix", "https://a.github.io/x", "a.github.io");
        row("host is a public suffix", "https://co.uk", "co.uk");
        row("letter case folded", "https://Login.Example.COM/A", "example.com");
        row("port and query", "https://www.example.com:8443/a?b=c", "example.com");
        row("percent escapes in the path", "https://www.example.com/a%20b", "example.com");
        row("international name", "https://shop.münchen.de/", "münchen.de");
        row("IPv4 host", "http://192.168.1.10:8080/admin", "192.168.1.10");
        row("numeric host that is no IPv4 address", "http://19162.161.10/", "19162.161.10");
        row("unlisted top-level label", "https://x.a.corp/", "x.a.corp");
        row("wildcard rule of the list", "https://shop.example.ck/", "shop.example.ck");
        row("single label", "http://localhost:3000", "localhost");
        row("single label without scheme", "localhost:3000", "localhost");
        // A lone word is a typed title, no address: it stays as typed, capitals and all.
        row("typed title", "Bakery", "Bakery");
        row("typed title in capitals", "BAKERY", "BAKERY");
        row("typed title with digits", "Shop24", "Shop24");
        row("typed title of digits", "123", "123");
        row("typed title in other letters", "Bäckerei", "Bäckerei");
        row("other scheme", "ftp://example.com", "ftp://example.com");
        row("user information", "https://user@example.com/", "https://user@example.com/");
        row("fragment", "https://example.com/#top", "https://example.com/#top");
        row("not an address", "https://example.com/a b", "https://example.com/a b");
        row("empty", "", "");
    }
    void siteDomains()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(URLUtil::prettyDomainName(text), expected);
        // A second lookup comes from the cache and agrees.
        QCOMPARE(URLUtil::prettyDomainName(text), expected);
    }

    // Plain addresses take a short road to their site domain; it must give what the full parse
    // gives, or a stored login would be offered to another site. `plain` says whether the short road
    // takes the text at all: every text it declines is read by the full parse alone.
    void plainAddressesAgreeWithTheFullParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plain");
        const auto row
            = [](const char* name, const QString& text, bool plain) { QTest::newRow(name) << text << plain; };
        const auto utf8 = [](const char* text) { return QString::fromUtf8(text); };
        // A host of the longest label DNS allows, and one of the longest host.
        const QString longLabel(63, u'a');
        const QString longHost = QStringList { QString(63, u'b'), QString(63, u'c'), QString(63, u'd'),
            QString(57, u'e'), QStringLiteral("com") }
                                     .join(u'.');

        row("https with a path", utf8("https://login.example.com/path"), true);
        row("http", utf8("http://shop.example.co.uk"), true);
        row("no scheme", utf8("login.example.com"), true);
        row("no scheme with a path", utf8("login.example.com/a/b"), true);
        row("empty path", utf8("https://example.com/"), true);
        row("private suffix", utf8("https://a.github.io/x"), true);
        row("host is a public suffix", utf8("https://co.uk"), true);
        row("unlisted top-level label", utf8("https://x.a.corp/"), true);
        row("wildcard rule of the list", utf8("https://shop.example.ck/"), true);
        row("single label", utf8("localhost"), true);
        row("single label after a scheme", utf8("https://intranet/"), true);
        row("a scheme's name alone", utf8("https"), true);
        row("typed title", utf8("Bakery"), true);
        row("typed title of digits", utf8("123"), true);
        row("hyphens and digits inside labels", utf8("http://a-1.b2b.example.com/"), true);
        row("digits in a label before the last", utf8("https://123.example.com"), true);
        row("path with every plain character", utf8("https://example.com/A-Z_a.z~0/9"), true);
        row("dot segments", utf8("example.com/../x/./y"), true);
        row("doubled slashes in the path", utf8("https://example.com//x//"), true);
        row("longest label", QStringLiteral("https://%1.example.com/").arg(longLabel), true);
        row("longest host", QStringLiteral("https://") + longHost, true);

        row("label too long", QStringLiteral("https://%1a.example.com/").arg(longLabel), false);
        row("host too long", QStringLiteral("https://b.") + longHost, false);
        row("trailing dot", utf8("example.com."), false);
        row("leading dot", utf8(".example.com"), false);
        row("empty label", utf8("https://a..example.com"), false);
        row("label starts with a hyphen", utf8("https://-a.example.com"), false);
        row("label ends with a hyphen", utf8("https://a-.example.com"), false);
        row("ACE label", utf8("https://shop.xn--mnchen-3ya.de/"), false);
        row("double hyphen", utf8("https://ab--cd.example.com"), false);
        row("dotted quad", utf8("http://192.168.1.10/admin"), false);
        row("numeric name", utf8("http://19162.161.10/"), false);
        row("hexadecimal last label", utf8("http://10.0xff/"), false);
        row("last label with a digit", utf8("https://example.c0m"), false);
        row("upper-case host", utf8("https://Login.Example.COM/"), false);
        row("upper-case scheme", utf8("HTTPS://example.com/"), false);
        row("port", utf8("https://www.example.com:8443/a"), false);
        row("port without scheme", utf8("localhost:3000"), false);
        row("user information", utf8("https://user@example.com/"), false);
        row("fragment", utf8("https://example.com/#top"), false);
        row("query", utf8("https://example.com/a?b=c"), false);
        row("percent escape in the path", utf8("https://www.example.com/a%20b"), false);
        row("escaped slash in the host", utf8("https://bank.com%2F@evil.com/"), false);
        row("backslash", utf8("https://evil.com\\@bank.com/"), false);
        row("space in the path", utf8("https://example.com/a b"), false);
        row("leading space", utf8(" example.com"), false);
        row("international name", utf8("https://shop.münchen.de/"), false);
        row("full-width letter", utf8("https://ｅxample.com"), false);
        row("other scheme", utf8("ftp://example.com"), false);
        row("scheme without slashes", utf8("http:example.com"), false);
        row("one slash after the scheme", utf8("http:/example.com"), false);
        row("three slashes after the scheme", utf8("https:///example.com"), false);
        row("scheme twice", utf8("https://https://example.com"), false);
        row("scheme alone", utf8("https://"), false);
        row("network-path reference", utf8("//example.com/x"), false);
        row("path alone", utf8("/login"), false);
        row("empty", QString(), false);
    }
    void plainAddressesAgreeWithTheFullParse()
    {
        QFETCH(QString, text);
        QFETCH(bool, plain);
        const detail::SiteDomain full = detail::siteDomainOfAnyText(text);
        const std::optional<detail::SiteDomain> fast = detail::siteDomainOfPlainAddress(text);
        QCOMPARE(fast.has_value(), plain);
        if (fast) {
            QCOMPARE(fast->domain, full.domain);
            QCOMPARE(fast->hasHost, full.hasHost);
        }
        QCOMPARE(URLUtil::prettyDomainName(text), full.domain);
        QCOMPARE(URLUtil::isSameDomain(text, text), full.hasHost);
    }

    // The threads that open a vault's items look their sites up at once, many of them the same
    // addresses for the first time: each answer is the one a single thread gets.
    void threadsLookingUpTheSameAddressesAgree()
    {
        QStringList addresses;
        for (int i = 0; i < 3000; ++i) {
            addresses.append(u"https://login%1.site%2.co.uk/signin"_qs.arg(i).arg(i % 50));
        }
        QStringList asked;
        for (int round = 0; round < 4; ++round) {
            asked.append(addresses);
        }
        const QStringList answers = QtConcurrent::blockingMapped<QStringList>(
            asked, [](const QString& address) { return URLUtil::prettyDomainName(address); });
        for (qsizetype i = 0; i < asked.size(); ++i) {
            QCOMPARE(answers[i], detail::siteDomainOfAnyText(asked[i]).domain);
        }
        QCOMPARE(answers.first(), u"site0.co.uk"_qs);
    }

    void domainNames()
    {
        QVERIFY(URLUtil::isDomainName(QStringLiteral("example.com")));
        QVERIFY(URLUtil::isDomainName(QStringLiteral("example.co.uk")));
        QVERIFY(!URLUtil::isDomainName(QStringLiteral("login.example.com")));
        QVERIFY(!URLUtil::isDomainName(QStringLiteral("https://example.com")));
        // Inputs without a host are their own site domain.
        QVERIFY(URLUtil::isDomainName(QString()));
        QVERIFY(URLUtil::isDomainName(QStringLiteral("ftp://example.com")));
    }

    void validURLs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("bare domain") << QStringLiteral("example.com") << true;
        QTest::newRow("country code") << QStringLiteral("https://shop.example.co.uk/x") << true;
        QTest::newRow("upper-case domain") << QStringLiteral("https://EXAMPLE.ORG") << true;
        QTest::newRow("trailing dot") << QStringLiteral("example.com.") << false;
        QTest::newRow("single label") << QStringLiteral("localhost") << false;
        QTest::newRow("unknown top-level domain") << QStringLiteral("https://example.notatld") << false;
        QTest::newRow("international top-level domain") << QString::fromUtf8("https://пример.рф/") << true;
        QTest::newRow("other scheme") << QStringLiteral("ftp://example.com") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void validURLs()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(URLUtil::isValidURL(text), valid);
    }

    void sameHost_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("case and scheme differ")
            << QStringLiteral("https://Example.com/a") << QStringLiteral("http://example.com/b") << true;
        QTest::newRow("scheme-less against full")
            << QStringLiteral("example.com") << QStringLiteral("https://example.com/") << true;
        QTest::newRow("subdomain") << QStringLiteral("https://a.example.com") << QStringLiteral("https://example.com")
                                   << false;
        QTest::newRow("neither has a host") << QStringLiteral("ftp://a") << QStringLiteral("mailto:b") << false;
        QTest::newRow("same hostless address") << QStringLiteral("ftp://a") << QStringLiteral("ftp://a") << false;
        QTest::newRow("one has no host") << QStringLiteral("https://example.com") << QStringLiteral("ftp://example.com")
                                         << false;
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("equal texts that do not parse") << QStringLiteral("a b") << QStringLiteral("a b") << true;
        QTest::newRow("different texts that do not parse") << QStringLiteral("a b") << QStringLiteral("a c") << false;
    }
    void sameHost()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        QCOMPARE(URLUtil::isSameHost(first, second), same);
        QCOMPARE(URLUtil::isSameHost(second, first), same);
    }

    void sameDomain()
    {
        QVERIFY(URLUtil::isSameDomain(QStringLiteral("https://a.example.co.uk"), QStringLiteral("b.example.co.uk/x")));
        // Different sites under the same public suffix are different domains.
        QVERIFY(!URLUtil::isSameDomain(QStringLiteral("https://x.co.uk"), QStringLiteral("https://y.co.uk")));
        QVERIFY(!URLUtil::isSameDomain(QStringLiteral("ftp://a"), QStringLiteral("ftp://a")));

        QVERIFY(URLUtil::isSameDomain(
            URLUtil::Domain { QStringLiteral("example.com") }, QStringLiteral("https://login.example.com")));
        // The given domain is compared as it stands, not reduced.
        QVERIFY(!URLUtil::isSameDomain(
            URLUtil::Domain { QStringLiteral("login.example.com") }, QStringLiteral("https://login.example.com")));
        QVERIFY(!URLUtil::isSameDomain(URLUtil::Domain { QString() }, QString()));
        QVERIFY(!URLUtil::isSameDomain(URLUtil::Domain { QStringLiteral("ftp://a") }, QStringLiteral("ftp://a")));
    }

    // The host is read from the address as written (percent escapes stay escaped, so an escaped "/"
    // cannot end the host early) and lower-cased, so hosts compare and key caches as they are.
    void hostStringTakesOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        const auto row = [](const char* name, const char* address, const char* host) {
            QTest::newRow(name) << QString::fromUtf8(address) << QString::fromUtf8(host);
        };
        row("port, path and query", "https://WWW.Example.com:8443/a?b", "www.example.com");
        row("scheme-less", "www.example.com/a", "www.example.com");
        row("percent-encoded query", "https://example.com/search?q=a%20b", "example.com");
        row("host keeps no capitals", "https://Example.com:8443/", "example.com");
        row("bare domain", "example.com", "example.com");
        row("plain http", "http://login.example.com/", "login.example.com");
        // Rows without a host: the empty text stands for none.
        row("websocket scheme", "wss://example.com", "");
        row("ftp scheme", "ftp://example.com/file", "");
        row("user information", "https://u:p@example.com", "");
        row("escaped slash before user information", "https://bank.com%2F@evil.com/", "");
        row("fragment", "https://example.com/#top", "");
        row("empty", "", "");
    }
    void hostStringTakesOnlyWebAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QCOMPARE(URLUtil::hostString(QUrl(address)).value_or(QString()), host);
    }

    // The one rule by which a stored website text becomes the address the browser opens (the website
    // field's "Open" button and the item's `websiteURL`). The empty text stands for nothing opened.
    void secureWebAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opened");
        const auto row = [](const char* name, const char* text, const char* opened) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(opened);
        };
        row("https stays", "https://example.com/a", "https://example.com/a");
        row("http made secure", "http://example.com/a?b=c", "https://example.com/a?b=c");
        row("only the leading scheme is replaced", "ftp://h/x?u=ftp://y", "https://h/x?u=ftp://y");
        row("address in the query of a bare host", "example.com/?next=http://other.org",
            "https://example.com/?next=http://other.org");
        row("bare host", "example.com", "https://example.com");
        row("host and port", "example.com:8443/a", "https://example.com:8443/a");
        row("host and port alone", "localhost:3000", "https://localhost:3000");
        row("script", "javascript:alert(1)", "");
        row("script with slashes", "javascript://%0Aalert(1)", "");
        row("mail", "mailto:ann@example.com", "");
        row("data", "data:text/html,<b>x</b>", "");
        row("file", "file:///etc/passwd", "");
        row("scheme without host", "http://", "");
        row("empty", "", "");
        // Plain addresses, whose text is read without a parse, next to near ones that are parsed.
        row("plain bare host and path", "login.example.com/a/b", "https://login.example.com/a/b");
        row("plain with dot segments", "http://example.com/a/../b", "https://example.com/a/../b");
        row("upper-case host", "https://Example.COM/a", "https://example.com/a");
        row("escaped path", "https://example.com/a%20b", "https://example.com/a b");
        row("space in path", "https://example.com/a b", "https://example.com/a b");
    }
    void secureWebAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, opened);
        const std::optional<QUrl> url = URLUtil::secureWebAddress(text);
        QCOMPARE(url ? url->toString() : QString(), opened);
        QCOMPARE(URLUtil::secureWebAddressText(text).value_or(QString()), opened);
        if (url) {
            QCOMPARE(url->scheme(), QStringLiteral("https"));
        }
    }

    void regularExpressions()
    {
        QVERIFY(RegexUtil::isIPAddress(u"999.999.999.999"));
        QVERIFY(RegexUtil::isIPAddress(u"10.0.0.1"));
        QVERIFY(!RegexUtil::isIPAddress(u"1.2.3"));
        QVERIFY(!RegexUtil::isIPAddress(u" 1.2.3.4"));
        // The whole text, so nothing may follow, not even a line break.
        QVERIFY(!RegexUtil::isIPAddress(u"1.2.3.4\n"));
        QVERIFY(!RegexUtil::isIPAddress(u"1.2.3.4\r\n"));
        QVERIFY(!RegexUtil::isIPAddress(u"1.2.3.4 "));

        QVERIFY(RegexUtil::isURL(u"see ab.cd"));
        QVERIFY(RegexUtil::isURL(u"HTTPS://EXAMPLE.COM/PATH"));
        QVERIFY(!RegexUtil::isURL(u"a.bc"));
        QVERIFY(!RegexUtil::isURL(u"no address here"));

        QVERIFY(RegexUtil::isEmail(u"JOHN.DOE+VAULT@EXAMPLE.COM"));
        QVERIFY(RegexUtil::isEmail(u"write to jane@example.org today"));
        QVERIFY(!RegexUtil::isEmail(u"jane@example"));
        QVERIFY(!RegexUtil::isEmail(u"@example.org"));
    }
};

QTEST_GUILESS_MAIN(TestURLUtil)
#include "TestURLUtil.moc"
