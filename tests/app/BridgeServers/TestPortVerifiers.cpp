#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/BridgeServers/FirefoxVerifier.h"
#include "app/BridgeServers/PortVerifier.h"
#include "app/BridgeServers/SafariVerifier.h"
#include "base/LogStore.h"
#include "platform/PeerProcess/ExecutableTrust.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace std::chrono_literals;

namespace {

const QString OurExtension = QStringLiteral("vault@quillmar.example");
const QString OtherExtension = QStringLiteral("other@example.org");
const QString ChromeOrigin = QStringLiteral("chrome-extension://abcdefghijklmnopabcdefghijklmnop");
const QString KnownUuid = QStringLiteral("3f1c2a9e-8b7d-4c6e-9a5b-1d2e3f4a5b6c");
const QString SnapUuid = QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");

void writePrefs(const QString& profileDir, const QStringList& lines)
{
    QDir().mkpath(profileDir);
    QFile prefs(profileDir + QStringLiteral("/prefs.js"));
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    prefs.write(lines.join(u'\n').toUtf8());
}

QString uuidsLine(const QString& json)
{
    QString escaped = json;
    escaped.replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral("user_pref(\"extensions.webextensions.uuids\", \"%1\");").arg(escaped);
}

} // namespace

class TestPortVerifiers : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;
    test::ManualClock m_clock;

    std::unique_ptr<PortVerifier> makeVerifier()
    {
        return std::make_unique<PortVerifier>(QSet<QString> { ChromeOrigin },
            std::make_unique<FirefoxVerifier>(QStringList { OurExtension }, m_home.path(), m_clock), nullptr);
    }

    void writeProfiles()
    {
        // Native, snap and flatpak Firefox, two profiles holding the same UUID, and a line giving one
        // UUID to two ids (ignored whole).
        writePrefs(m_home.path() + QStringLiteral("/.mozilla/firefox/a.default"),
            { QStringLiteral("user_pref(\"browser.startup.page\", 3);"),
                uuidsLine(QStringLiteral(R"({"%1":"%2","%3":"11111111-2222-4333-8444-555555555555"})")
                              .arg(OurExtension, KnownUuid, OtherExtension)) });
        writePrefs(m_home.path() + QStringLiteral("/.mozilla/firefox/b.work"),
            { uuidsLine(QStringLiteral(R"({"%1":"%2"})").arg(OurExtension, KnownUuid)) });
        writePrefs(m_home.path() + QStringLiteral("/snap/firefox/common/.mozilla/firefox/c.snap"),
            { uuidsLine(QStringLiteral(R"({"%1":"%2"})").arg(OurExtension, SnapUuid)) });
        writePrefs(m_home.path() + QStringLiteral("/.var/app/org.mozilla.firefox/.mozilla/firefox/d.flat"),
            { uuidsLine(QStringLiteral(
                R"({"%1":"99999999-2222-4333-8444-555555555555","%2":"99999999-2222-4333-8444-555555555555"})")
                            .arg(OurExtension, OtherExtension)) });
        QDir().mkpath(m_home.path() + QStringLiteral("/.mozilla/firefox/no-prefs"));
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_home = QTemporaryDir();
    }

    void origins_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("reread");
        QTest::newRow("moz lower case") << "moz-extension://" + KnownUuid << true << true;
        QTest::newRow("moz capitals") << "moz-extension://" + KnownUuid.toUpper() << true << true;
        QTest::newRow("moz snap profile") << "moz-extension://" + SnapUuid << true << true;
        QTest::newRow("moz duplicate line")
            << QStringLiteral("moz-extension://99999999-2222-4333-8444-555555555555") << false << true;
        QTest::newRow("moz trailing slash") << "moz-extension://" + KnownUuid + "/" << false << false;
        QTest::newRow("moz braces") << "moz-extension://{" + KnownUuid + "}" << false << false;
        QTest::newRow("chrome exact") << ChromeOrigin << true << false;
        QTest::newRow("chrome trailing slash") << ChromeOrigin + "/" << false << false;
        QTest::newRow("chrome capitals") << ChromeOrigin.toUpper() << false << false;
        QTest::newRow("any safari web extension") << QStringLiteral("safari-web-extension://anything") << true << false;
        QTest::newRow("web page") << QStringLiteral("https://example.com") << false << false;
    }

    void origins()
    {
        QFETCH(QString, origin);
        QFETCH(bool, valid);
        QFETCH(bool, reread);
        writeProfiles();
        QCOMPARE(makeVerifier()->isValid(origin), valid);
        const QStringList errors = test::logLines(u"WebSocket", LogLevel::Error);
        QCOMPARE(errors.filter(QStringLiteral("Found duplicate extension ID in firefox")).size(), reread ? 1 : 0);
    }

    void firefoxReadsOneEntryPerUuidAndAtMostEvery5Seconds()
    {
        writeProfiles();
        FirefoxVerifier firefox({ OurExtension }, m_home.path(), m_clock);
        QVERIFY(firefox.reloadProfiles());
        QVERIFY(firefox.contains(*LowercaseUUID::fromString(KnownUuid)));
        // Which extension matched, and under which UUID, are the user's: neither is shown in the log.
        QCOMPARE(test::logLines(u"WebSocket", LogLevel::Info).filter(QStringLiteral("Firefox ID match")),
            QStringList { QStringLiteral("Firefox ID match: <private> <private>") });
        QVERIFY(firefox.contains(*LowercaseUUID::fromString(SnapUuid)));
        QVERIFY(!firefox.contains(*LowercaseUUID::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"))));
        QVERIFY(test::logLines(u"WebSocket", LogLevel::Error)
                    .contains(QStringLiteral("Found duplicate extension ID in firefox, <private>")));

        // Removing the profiles: a re-read within 5 s is refused and keeps the map; a later one
        // fails for want of a profile folder and forgets the UUIDs those profiles named.
        QVERIFY(QDir(m_home.path()).removeRecursively());
        m_clock.advance(4999ms);
        QVERIFY(!firefox.reloadProfiles());
        QVERIFY(firefox.contains(*LowercaseUUID::fromString(KnownUuid)));
        m_clock.advance(1ms);
        QVERIFY(!firefox.reloadProfiles());
        QVERIFY(test::logLines(u"WebSocket", LogLevel::Error).contains(QStringLiteral("Can't find firefox profile")));
        QVERIFY(!firefox.contains(*LowercaseUUID::fromString(KnownUuid)));
        QVERIFY(!firefox.contains(*LowercaseUUID::fromString(SnapUuid)));
    }

    void prefsLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("entries"); // -1: no map
        QTest::addColumn<bool>("wrongFormat"); // the uuids preference, but no map of UUIDs in it
        QTest::newRow("uuids") << uuidsLine(QStringLiteral(R"({"a@b":"%1","c@d":"%2"})").arg(KnownUuid, SnapUuid)) << 2
                               << false;
        QTest::newRow("other preference") << QStringLiteral("user_pref(\"extensions.other\", \"{}\");") << -1 << false;
        QTest::newRow("not a UUID") << uuidsLine(QStringLiteral(R"({"a@b":"nope"})")) << -1 << true;
        QTest::newRow("not JSON") << uuidsLine(QStringLiteral("{")) << -1 << true;
    }

    void prefsLines()
    {
        QFETCH(QString, line);
        QFETCH(int, entries);
        QFETCH(bool, wrongFormat);
        const auto map = FirefoxVerifier::parseExtensionUUIDs(line);
        QCOMPARE(map ? int(map->size()) : -1, entries);
        const QStringList expected = wrongFormat
            ? QStringList { QStringLiteral("extensions.webextensions.uuids is in wrong format: <private>") }
            : QStringList {};
        QCOMPARE(test::logLines(u"WebSocket", LogLevel::Info), expected);
    }

    void safariPort_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("valid");
        QTest::newRow("own address") << QStringLiteral("ws://localhost:35734") << true;
        QTest::newRow("legacy extension")
            << QStringLiteral("safari-extension://com.quillmar.quillmarforsafari-abcde12345") << true;
        QTest::newRow("web extension refused") << QStringLiteral("safari-web-extension://anything") << false;
    }

    void safariPort()
    {
        QFETCH(QString, origin);
        QFETCH(bool, valid);
        SafariVerifier safari(QStringLiteral("ABCDE12345"), QString());
        QCOMPARE(safari.isValid(origin), valid);
    }

    void safariPeerIsTheExtensionHostByFile()
    {
        const QString host = m_home.path() + QStringLiteral("/safari-host");
        QFile file(host);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(host).constData(), &info), 0);
        SafariVerifier safari(QStringLiteral("T"), host);
        const platform::ExecutableIdentity same { QStringLiteral("/app/elsewhere"), quint64(info.st_dev),
            quint64(info.st_ino) };
        QCOMPARE(safari.validatedBrowserName(same), std::optional<QString>(QStringLiteral("safari-host")));
        QCOMPARE(safari.validatedBrowserName({ host, quint64(info.st_dev), quint64(info.st_ino) + 1 }), std::nullopt);
        // Every check says it began; only the host's own file is named as validated, and a refusal
        // adds no line of its own.
        QCOMPARE(test::logLines(u"WebSocket", LogLevel::Info),
            (QStringList { QStringLiteral("Validating Safari extension"), host + QStringLiteral(" is validated"),
                QStringLiteral("Validating Safari extension") }));
    }
    // The programs of one burst of connections are judged on one reading of the allow-list, each
    // with its own answer.
    void allowListIsReadOncePerBurst()
    {
        const QString browser = m_home.path() + QStringLiteral("/browser");
        const QString loose = m_home.path() + QStringLiteral("/loose");
        for (const QString& path : { browser, loose }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(::chmod(QFile::encodeName(browser).constData(), 0755), 0);
        // Writable by the group: skipped with a log line at each reading of the list.
        QCOMPARE(::chmod(QFile::encodeName(loose).constData(), 0775), 0);
        platform::ExecutableTrust::Options options;
        options.builtInPaths = { browser, loose };
        options.listFile = m_home.path() + QStringLiteral("/no-list");
        options.ownerUid = ::geteuid();
        PortVerifier verifier({}, nullptr, std::make_shared<const platform::ExecutableTrust>(options));
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(browser).constData(), &info), 0);
        const platform::ExecutableIdentity running { browser, quint64(info.st_dev), quint64(info.st_ino) };
        const platform::ExecutableIdentity other { loose, quint64(info.st_dev), quint64(info.st_ino) + 1 };

        const QList<std::optional<QString>> names = verifier.validatedBrowserNames({ running, other, running });
        QCOMPARE(names,
            (QList<std::optional<QString>> { QStringLiteral("browser"), std::nullopt, QStringLiteral("browser") }));
        QCOMPARE(
            test::logLines(u"WebSocket", LogLevel::Error).filter(QStringLiteral("Skipping allowed browser")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPortVerifiers)
#include "TestPortVerifiers.moc"
