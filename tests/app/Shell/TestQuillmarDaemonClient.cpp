#include <unistd.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

#include "app/Shell/QuillmarDaemonClient.h"
#include "base/LogStore.h"
#include "platform/Ipc/linux/DBusPeerIdentities.h"
#include "platform/SystemKeychain/QMKeychainServiceWire.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeQuillmard.h"
#include "tests/support/KeyedArchiveWriter.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateDBusDaemon.h"

using namespace quillmar;
using namespace quillmar::platform::QMKeychainServiceWire;
using test::FakeQuillmard;
using test::KeyedArchiveWriter;

namespace {

const QString LockIdText = u"6F9619FF-8B86-D011-B42D-00CF4FC964FF"_qs;
const QString UserIdText = u"6b29fc40-ca47-1067-b31d-00dd010662da"_qs;
const QString InvalidLine = u"Invalid XPC Connection (com.quillmar.quillmard)"_qs;

QByteArray keyArchive(const QString& serial)
{
    return KeyedArchiveWriter({ u"QMKey"_qs, u"NSObject"_qs })
        .setString(u"SerialNumber"_qs, serial)
        .setString(u"UserId"_qs, UserIdText)
        .toBinary();
}

QByteArray userDataArchive(const QString& userId, const QString& keyId)
{
    return KeyedArchiveWriter({ u"Quillmar.QMUserData"_qs, u"NSObject"_qs })
        .setData(u"kekData"_qs, QByteArray(16, 'k'))
        .setString(u"keyId"_qs, keyId)
        .setString(u"userId"_qs, userId)
        .toBinary();
}

} // namespace

// The daemon client against a daemon double of the test's on a private bus: the owner check, the
// order of the requests, what is taken from the answers, and a daemon that is missing, foreign,
// silent or leaving.
class TestQuillmarDaemonClient : public QObject {
    Q_OBJECT

    test::PrivateDBusDaemon m_bus;
    std::unique_ptr<FakeQuillmard> m_daemon;
    int m_connections = 0;

    std::unique_ptr<QuillmarDaemonClient> client(QStringList trusted = { QCoreApplication::applicationFilePath() })
    {
        QDBusConnection bus
            = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("client-%1").arg(++m_connections));
        return std::make_unique<QuillmarDaemonClient>(bus, std::make_shared<platform::DBusPeerIdentities>(bus),
            platform::IpcTrust(::getuid(), trusted), u"ann"_qs, 500);
    }

    void publish() { QVERIFY(m_daemon->publish(m_bus.address())); }

private Q_SLOTS:
    void initTestCase()
    {
        if (const std::optional<QString> failed = m_bus.start()) {
            QSKIP(qPrintable(*failed));
        }
    }

    void init()
    {
        LogStore::shared().clear();
        m_daemon = std::make_unique<FakeQuillmard>();
    }

    void cleanup()
    {
        m_daemon->leave();
        m_daemon.reset();
    }

    void anyAnswerMeansTheDaemonIsThere()
    {
        publish();
        m_daemon->secrets.insert(QString(), { LookupFailed, QString() });
        auto daemon = client();
        QVERIFY(test::await(daemon->checkDaemon()));
        QCOMPARE(m_daemon->calls, QStringList { u"retrieveSecret  ann"_qs });
        QVERIFY(!daemon->invalidXPCConnection());
    }

    void noOrAForeignOwnerInvalidatesOnce_data()
    {
        QTest::addColumn<bool>("published");
        QTest::newRow("no daemon") << false;
        QTest::newRow("foreign program") << true;
    }
    void noOrAForeignOwnerInvalidatesOnce()
    {
        QFETCH(bool, published);
        if (published) {
            publish();
        }
        auto daemon = client({ u"/usr/libexec/quillmar/quillmard"_qs });
        QVERIFY(!test::await(daemon->checkDaemon()));
        QVERIFY(daemon->invalidXPCConnection());
        QVERIFY(!test::await(daemon->checkDaemon()));
        QVERIFY(!test::await(daemon->retrieveSecret(LockIdService.toString())));
        QCOMPARE(test::logLines(u"Migration").count(InvalidLine), 1);
        QVERIFY(m_daemon->calls.isEmpty());
    }

    void everythingIsAskedForInOrderAndDecoded()
    {
        publish();
        m_daemon->secrets.insert(LockIdService.toString(), { Success, LockIdText });
        m_daemon->secrets.insert(DevicePasswordService.toString(), { Success, u"hunter2"_qs });
        m_daemon->searches.insert(KeyRecordsService.toString(),
            { Success,
                { FakeQuillmard::item(u"a"_qs, keyArchive(u"00:11:22:33:44:55"_qs)),
                    FakeQuillmard::item(u"b"_qs, QByteArray("not an archive")),
                    FakeQuillmard::item(u"c"_qs, keyArchive(u"00:11:22:33:44:66"_qs)) } });
        m_daemon->searches.insert(UserDataService.toString(),
            { Success,
                { FakeQuillmard::item(UserIdText.toUpper(), userDataArchive(UserIdText, u"00:11:22:33:44:55"_qs)),
                    FakeQuillmard::item(u"someone-else"_qs, userDataArchive(UserIdText, u"00:11:22:33:44:66"_qs)),
                    FakeQuillmard::item(
                        UserIdText, userDataArchive(UserIdText.toUpper(), u"00:11:22:33:44:77"_qs)) } });
        auto daemon = client();
        QVERIFY(test::await(daemon->checkDaemon()));
        const std::optional<QuillmarDaemonClient::Result> result = test::await(daemon->retrieveAllData());
        QVERIFY(result);
        QCOMPARE(m_daemon->calls,
            (QStringList { u"retrieveSecret  ann"_qs, u"retrieveSecret com.quillmar.lockid ann"_qs,
                u"retrieveSecret com.quillmar.lock2 ann"_qs, u"searchAllSecretData com.quillmar.key2"_qs,
                u"searchAllSecretData com.quillmar.user2"_qs }));
        QCOMPARE(result->lockId.uuidString(), LockIdText.toLower());
        QCOMPARE(result->computerPassword, u"hunter2"_qs);
        QCOMPARE(result->keyInfo.size(), 2);
        QCOMPARE(result->keyInfo[0].serialNumber, u"00:11:22:33:44:55"_qs);
        QCOMPARE(result->keyInfo[1].serialNumber, u"00:11:22:33:44:66"_qs);
        // Taken when the item's account is the record's user id in any letter case; not otherwise.
        QCOMPARE(result->userInfo.size(), 2);
        QCOMPARE(result->userInfo[0].keyId, u"00:11:22:33:44:55"_qs);
        QCOMPARE(result->userInfo[1].keyId, u"00:11:22:33:44:77"_qs);
    }

    void withoutALockIdNothingMoreIsAsked_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("not a UUID") << int(Success) << u"lock-1"_qs;
        QTest::newRow("not stored") << int(LookupFailed) << QString();
    }
    void withoutALockIdNothingMoreIsAsked()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        publish();
        m_daemon->secrets.insert(LockIdService.toString(), { status, text });
        auto daemon = client();
        QVERIFY(!test::await(daemon->retrieveAllData()));
        QCOMPARE(m_daemon->calls, QStringList { u"retrieveSecret com.quillmar.lockid ann"_qs });
        QVERIFY(test::logLines(u"Migration").contains(u"No Lock ID found"_qs));
    }

    void searchesKeepTheItemsThatAreAccountAndBytes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expected");
        QTest::newRow("all read") << int(Success) << 2;
        // The last item could not be read: those that were are answered all the same.
        QTest::newRow("last unread") << int(LookupFailed) << 2;
        QTest::newRow("search failed") << int(SearchFailed) << 0;
        QTest::newRow("locked") << int(Locked) << 0;
    }
    void searchesKeepTheItemsThatAreAccountAndBytes()
    {
        QFETCH(int, status);
        QFETCH(int, expected);
        publish();
        m_daemon->searches.insert(u"s"_qs,
            { status,
                { FakeQuillmard::item(u"first"_qs, QByteArray("1")), FakeQuillmard::item(u"text"_qs, u"as text"_qs),
                    QVariantMap { { u"Account"_qs, u"x"_qs } }, FakeQuillmard::item(u"second"_qs, QByteArray("2")) } });
        auto daemon = client();
        const QList<QuillmarDaemonClient::RawData> found = test::await(daemon->searchData(u"s"_qs));
        QCOMPARE(found.size(), expected);
        if (expected == 2) {
            QCOMPARE(found[0].account, u"first"_qs);
            QCOMPARE(found[1].account, u"second"_qs);
            QCOMPARE(found[1].data, QByteArray("2"));
        }
    }

    void aSilentOrLeavingDaemonFails()
    {
        publish();
        m_daemon->silent = true;
        auto daemon = client();
        QVERIFY(!test::await(daemon->checkDaemon()));
        QCOMPARE(test::logLines(u"Migration").count(InvalidLine), 1);

        // A call under way when the owner leaves fails at once, well before its time-out.
        auto patient
            = std::make_unique<QuillmarDaemonClient>(QDBusConnection::connectToBus(m_bus.address(), u"patient"_qs),
                std::make_shared<platform::DBusPeerIdentities>(
                    QDBusConnection::connectToBus(m_bus.address(), u"patient"_qs)),
                platform::IpcTrust(::getuid(), { QCoreApplication::applicationFilePath() }), u"ann"_qs, 20000);
        auto checking = patient->checkDaemon();
        QTRY_VERIFY(m_daemon->calls.size() == 2);
        m_daemon->leave();
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!test::await(std::move(checking)));
        QVERIFY(elapsed.elapsed() < 10000);
    }
};

QTEST_GUILESS_MAIN(TestQuillmarDaemonClient)
#include "TestQuillmarDaemonClient.moc"
