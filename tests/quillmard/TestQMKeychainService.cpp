#include <QTest>

#include "platform/Ipc/memory/MemoryPeerIdentities.h"
#include "platform/SystemKeychain/QMKeychainServiceWire.h"
#include "platform/SystemKeychain/memory/MemorySystemKeychain.h"
#include "quillmard/QMKeychainService.h"

using namespace quillmar;
using namespace quillmar::platform::QMKeychainServiceWire;
using Step = platform::MemorySystemKeychain::Step;

Q_DECLARE_METATYPE(Step)

// The daemon's statuses over a store whose steps fail at will: every status a call can answer, and
// what a search answers when some of its items cannot be read. (Over the bus, with the caller check
// and the desktop's store, in TestQuillmardProcess.)
class TestQMKeychainService : public QObject {
    Q_OBJECT

    platform::MemorySystemKeychain m_store;
    std::unique_ptr<quillmard::QMKeychainService> m_service;

    void add(const QString& account, const QByteArray& secret)
    {
        QCOMPARE(m_service->storeSecretData(u"label"_qs, u"svc"_qs, account, u"d"_qs, secret), int(Success));
    }

private Q_SLOTS:
    void init()
    {
        m_store = platform::MemorySystemKeychain();
        m_service = std::make_unique<quillmard::QMKeychainService>(
            m_store, std::make_shared<platform::MemoryPeerIdentities>(), platform::IpcTrust(0, {}));
    }

    void everyFailingStepHasItsStatus_data()
    {
        QTest::addColumn<Step>("failing");
        QTest::addColumn<QList<int>>("statuses"); // store new, store existing, read, delete, search
        QTest::newRow("no store") << Step::Open << QList<int> { -3, -3, -3, -3, -3 };
        QTest::newRow("locked") << Step::Unlock << QList<int> { -4, -4, -4, -4, -4 };
        QTest::newRow("create") << Step::Create << QList<int> { -5, 0, 0, 0, -9 };
        QTest::newRow("update") << Step::Update << QList<int> { 0, -6, 0, 0, 0 };
        QTest::newRow("remove") << Step::Remove << QList<int> { 0, 0, 0, -7, 0 };
        QTest::newRow("look-up") << Step::Find << QList<int> { -8, -8, 0, -8, 0 };
        QTest::newRow("read") << Step::Read << QList<int> { 0, 0, -8, 0, -8 };
        QTest::newRow("search") << Step::Search << QList<int> { 0, 0, 0, 0, -9 };
    }
    void everyFailingStepHasItsStatus()
    {
        QFETCH(Step, failing);
        QFETCH(QList<int>, statuses);
        add(u"existing"_qs, "old");
        m_store.fail(failing);
        QString text = u"stale"_qs;
        QList<QVariantMap> items;
        const QList<int> answered { m_service->storeSecret(u"l"_qs, u"svc"_qs, u"new"_qs, u"d"_qs, u"s"_qs),
            m_service->storeSecret(u"l"_qs, u"svc"_qs, u"existing"_qs, u"d"_qs, u"s"_qs),
            m_service->retrieveSecret(u"svc"_qs, u"existing"_qs, text),
            m_service->deleteSecret(u"svc"_qs, u"existing"_qs), m_service->searchAllSecretData(u"svc"_qs, items) };
        QCOMPARE(answered, statuses);
        // A failed read answers the empty text, never a stale or missing one.
        QCOMPARE(text.isEmpty(), statuses[2] != 0);
        if (statuses[4] != 0) {
            QVERIFY(items.isEmpty());
        }
    }

    void missingItemsReadAsFailedAndDeleteAsDone()
    {
        QString text = u"x"_qs;
        QByteArray data = "x";
        QCOMPARE(m_service->retrieveSecret(u"svc"_qs, u"none"_qs, text), -8);
        QVERIFY(text.isEmpty());
        QCOMPARE(m_service->retrieveSecretData(u"svc"_qs, u"none"_qs, data), -8);
        QVERIFY(data.isEmpty());
        QCOMPARE(m_service->deleteSecret(u"svc"_qs, u"none"_qs), 0);
        QList<QVariantMap> items { {} };
        QCOMPARE(m_service->searchAllSecrets(u"svc"_qs, items), -9);
        QVERIFY(items.isEmpty());
        QCOMPARE(m_service->searchAllWebFormPasswords(items), -9);
    }

    void aSearchAnswersTheStatusOfItsLastItem_data()
    {
        QTest::addColumn<QString>("unreadable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answered");
        QTest::newRow("last unread") << u"b"_qs << -8 << u"a"_qs;
        QTest::newRow("first unread") << u"a"_qs << 0 << u"b"_qs;
    }
    void aSearchAnswersTheStatusOfItsLastItem()
    {
        QFETCH(QString, unreadable);
        QFETCH(int, status);
        QFETCH(QString, answered);
        add(u"a"_qs, "1");
        add(u"b"_qs, "2");
        m_store.failReading(unreadable);
        QList<QVariantMap> items;
        QCOMPARE(m_service->searchAllSecretData(u"svc"_qs, items), status);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].value(Account.toString()).toString(), answered);
    }

    void equalItemsAreAnsweredOnceAndTextOnlyAsText()
    {
        add(u"a"_qs, "1");
        m_store.addCopy(m_store.entries().constFirst());
        add(u"bin"_qs, QByteArray("\xff\xfe", 2));
        QList<QVariantMap> items;
        QCOMPARE(m_service->searchAllSecretData(u"svc"_qs, items), 0);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[1].value(Password.toString()).toByteArray(), QByteArray("\xff\xfe", 2));
        // A secret that is no UTF-8 cannot be answered as text: it is left out, and it was the last.
        QCOMPARE(m_service->searchAllSecrets(u"svc"_qs, items), -8);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].value(Password.toString()), QVariant(u"1"_qs));
    }
};

QTEST_GUILESS_MAIN(TestQMKeychainService)
#include "TestQMKeychainService.moc"
