#include <cstring>

#include <libsecret/secret.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QProcess>
#include <QTest>

#include "app/Shell/QuillmarDaemonClient.h"
#include "platform/LegacyCleanup/linux/DaemonLegacyCleanup.h"
#include "platform/SystemKeychain/QMKeychainServiceWire.h"
#include "platform/SystemKeychain/linux/SecretServiceSystemKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/KeyedArchiveWriter.h"
#include "tests/support/KeyringSession.h"

using namespace quillmar;
using namespace quillmar::platform::QMKeychainServiceWire;

namespace {

struct StoredItem {
    QString label;
    QString description;
};

// What the desktop's store holds under the daemon's schema for `service`, read past the daemon.
QList<StoredItem> storedItems(const QString& service)
{
    static const SecretSchema schema = [] {
        SecretSchema s {};
        s.name = "com.quillmar.quillmard";
        s.attributes[0] = { "service", SECRET_SCHEMA_ATTRIBUTE_STRING };
        return s;
    }();
    const QByteArray serviceBytes = service.toUtf8();
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(serviceBytes.constData()));
    SecretService* secretService = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    GList* items = secret_service_search_sync(secretService, &schema, attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
    QList<StoredItem> found;
    for (GList* node = items; node; node = node->next) {
        auto* item = SECRET_ITEM(node->data);
        gchar* label = secret_item_get_label(item);
        GHashTable* itemAttributes = secret_item_get_attributes(item);
        found.append({ QString::fromUtf8(label),
            QString::fromUtf8(static_cast<const char*>(g_hash_table_lookup(itemAttributes, "description"))) });
        g_free(label);
        g_hash_table_unref(itemAttributes);
    }
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    g_object_unref(secretService);
    return found;
}

} // namespace

// The real daemon program on the throwaway keyring session's bus, over the desktop's store: its
// answers, its caller check, the application's client reading from it, and the clean-up stopping it.
class TestQuillmardProcess : public QObject {
    Q_OBJECT

    QProcess m_daemon;

    static QDBusMessage call(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            ServiceName.toString(), ObjectPath.toString(), Interface.toString(), method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
    }

    static int status(const QDBusMessage& reply)
    {
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toInt() : 1000;
    }

    static QList<QVariantMap> items(const QDBusMessage& reply)
    {
        return qdbus_cast<QList<QVariantMap>>(reply.arguments().value(1).value<QDBusArgument>());
    }

    bool startDaemon(const QStringList& arguments)
    {
        m_daemon.start(QStringLiteral(QUILLMARD), arguments);
        if (!m_daemon.waitForStarted(5000)) {
            return false;
        }
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        for (int i = 0; i < 100 && !bus->isServiceRegistered(ServiceName.toString()); ++i) {
            QTest::qWait(50);
        }
        return bus->isServiceRegistered(ServiceName.toString());
    }

    void stopDaemon()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

private Q_SLOTS:
    void initTestCase() { qDBusRegisterMetaType<QList<QVariantMap>>(); }

    void cleanupTestCase() { stopDaemon(); }

    void anUntrustedCallerIsRefused()
    {
        QVERIFY(startDaemon({}));
        const QDBusMessage reply = call(retrieveSecret.toString(), { u"svc"_qs, u"a"_qs });
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), u"org.freedesktop.DBus.Error.AccessDenied"_qs);
        stopDaemon();
        QVERIFY(startDaemon({ u"--trust"_qs, QCoreApplication::applicationFilePath() }));
        QCOMPARE(status(call(retrieveSecret.toString(), { u"svc"_qs, u"a"_qs })), int(LookupFailed));
    }

    void storingTwiceUpdatesTheOneItem()
    {
        QCOMPARE(status(call(storeSecret.toString(), { u"first"_qs, u"svc"_qs, u"acct"_qs, u"d1"_qs, u"one"_qs })), 0);
        QCOMPARE(status(call(storeSecret.toString(), { u"second"_qs, u"svc"_qs, u"acct"_qs, u"d2"_qs, u"two"_qs })), 0);
        const QList<StoredItem> stored = storedItems(u"svc"_qs);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].label, u"second"_qs);
        QCOMPARE(stored[0].description, u"d2"_qs);
        const QDBusMessage reply = call(retrieveSecret.toString(), { u"svc"_qs, u"acct"_qs });
        QCOMPARE(reply.arguments(), (QVariantList { 0, u"two"_qs }));
    }

    void textOutsideAsciiComesBackWhole()
    {
        const QString secret = u"pässwörd ✓ 密码"_qs;
        QCOMPARE(status(call(storeSecret.toString(), { u"l"_qs, u"text"_qs, u"a"_qs, u"d"_qs, secret })), 0);
        QCOMPARE(call(retrieveSecret.toString(), { u"text"_qs, u"a"_qs }).arguments(), (QVariantList { 0, secret }));
        QCOMPARE(call(retrieveSecretData.toString(), { u"text"_qs, u"a"_qs }).arguments(),
            (QVariantList { 0, secret.toUtf8() }));
    }

    void missingItemsAnswerTheirStatus()
    {
        QCOMPARE(call(deleteSecret.toString(), { u"none"_qs, u"a"_qs }).arguments(), QVariantList { 0 });
        QCOMPARE(
            call(retrieveSecret.toString(), { u"none"_qs, u"a"_qs }).arguments(), (QVariantList { -8, QString() }));
        QCOMPARE(call(retrieveSecretData.toString(), { u"none"_qs, u"a"_qs }).arguments(),
            (QVariantList { -8, QByteArray() }));
        const QDBusMessage search = call(searchAllSecretData.toString(), { u"none"_qs });
        QCOMPARE(status(search), -9);
        QVERIFY(items(search).isEmpty());
        QCOMPARE(status(call(searchAllWebFormPasswords.toString(), {})), -9);
        // Deleting a stored item removes it.
        QCOMPARE(
            status(call(storeSecretData.toString(), { u"l"_qs, u"gone"_qs, u"a"_qs, u"d"_qs, QByteArray("x") })), 0);
        QCOMPARE(status(call(deleteSecret.toString(), { u"gone"_qs, u"a"_qs })), 0);
        QCOMPARE(storedItems(u"gone"_qs).size(), 0);
    }

    void theApplicationsClientReadsWhatThePreviousVersionStored()
    {
        const QString account = QuillmarDaemonClient::loginName();
        const QString userId = u"6b29fc40-ca47-1067-b31d-00dd010662da"_qs;
        QCOMPARE(
            status(call(storeSecret.toString(),
                { u"l"_qs, LockIdService.toString(), account, u"d"_qs, u"6F9619FF-8B86-D011-B42D-00CF4FC964FF"_qs })),
            0);
        const QByteArray key = test::KeyedArchiveWriter({ u"QMKey"_qs, u"NSObject"_qs })
                                   .setString(u"SerialNumber"_qs, u"00:11:22:33:44:55"_qs)
                                   .setString(u"UserId"_qs, userId)
                                   .toBinary();
        QCOMPARE(
            status(call(storeSecretData.toString(), { u"l"_qs, KeyRecordsService.toString(), u"k1"_qs, u"d"_qs, key })),
            0);
        const QByteArray userData = test::KeyedArchiveWriter({ u"Quillmar.QMUserData"_qs, u"NSObject"_qs })
                                        .setData(u"kekData"_qs, QByteArray(32, 'k'))
                                        .setString(u"keyId"_qs, u"00:11:22:33:44:55"_qs)
                                        .setString(u"userId"_qs, userId)
                                        .toBinary();
        QCOMPARE(status(call(
                     storeSecretData.toString(), { u"l"_qs, UserDataService.toString(), userId, u"d"_qs, userData })),
            0);
        // The product's own client, trusting the built daemon only.
        const std::unique_ptr<QuillmarDaemonClient> client = QuillmarDaemonClient::create();
        QVERIFY(client);
        QVERIFY(test::await(client->checkDaemon()));
        const std::optional<QuillmarDaemonClient::Result> result = test::await(client->retrieveAllData());
        QVERIFY(result);
        QCOMPARE(result->lockId.uuidString(), u"6f9619ff-8b86-d011-b42d-00cf4fc964ff"_qs);
        QVERIFY(!result->computerPassword);
        QCOMPARE(result->keyInfo.size(), 1);
        QCOMPARE(result->userInfo.size(), 1);
        QCOMPARE(result->userInfo[0].kekData, QByteArray(32, 'k'));
    }

    void theCleanupDeletesTheItemsAndStopsTheDaemon()
    {
        QVERIFY(!storedItems(KeyRecordsService.toString()).isEmpty());
        const std::unique_ptr<platform::LegacyCleanup> cleanup = platform::DaemonLegacyCleanup::make();
        const platform::LegacyCleanup::Result result = cleanup->run();
        QCOMPARE(result.error, QString());
        QCOMPARE(result.outcome, platform::LegacyCleanup::Outcome::done);
        QVERIFY(storedItems(KeyRecordsService.toString()).isEmpty());
        QVERIFY(storedItems(u"svc"_qs).isEmpty());
        QVERIFY(m_daemon.waitForFinished(5000));
        // Nothing left to stop or delete: done again.
        QCOMPARE(cleanup->run().outcome, platform::LegacyCleanup::Outcome::done);
    }
};

int main(int argc, char** argv)
{
    return test::runInThrowawayKeyring(argc, argv, [](int innerArgc, char** innerArgv) {
        QCoreApplication app(innerArgc, innerArgv);
        TestQuillmardProcess test;
        return QTest::qExec(&test, innerArgc, innerArgv);
    });
}

#include "TestQuillmardProcess.moc"
