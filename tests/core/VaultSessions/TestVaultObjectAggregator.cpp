#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/GCMObject.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectAggregator.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionAggregator.h"
#include "core/VaultSessions/VaultSessionManagerError.h"
#include "core/VaultWeb/RawVaultObject.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeVault.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HeldThreadPool.h"
#include "tests/support/LogLines.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using platform::MemoryKeychain;
using quillmar::test::await;
using quillmar::test::FakeVault;
using quillmar::test::FakeWebService;
using quillmar::test::logLines;

namespace {

const UserId ObjectsAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const UserId ObjectsBob = *UserId::fromString(u"1c7f2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");
const SerialNumber ObjectsBlueSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const QByteArray ObjectsBlueKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

QJsonObject loginPayload(const QString& username)
{
    return QJsonObject { { "username", username }, { "password", "pw" } };
}

// An item as the service would hand it over, its payload `plaintext` under a fresh item key that is
// sealed under `cek`.
RawVaultObject rawItem(const ContentEncryptionKey& cek, const QByteArray& plaintext)
{
    const auto itemKey = makeAESKey<AESKey>();
    return RawVaultObject(VaultObjectId(), {},
        SharePackage(encryptAESKeyUnderCEK(cek, itemKey, Nonce(QByteArray(16, 'n')))),
        encryptDataUnderAESKey(itemKey, plaintext, Nonce(QByteArray(16, 'm'))));
}

QList<VaultObjectId> idsOf(const QList<std::shared_ptr<VaultObject>>& objects)
{
    QList<VaultObjectId> ids;
    for (const auto& object : objects) {
        ids.append(object->credId());
    }
    return ids;
}

} // namespace

// Downloading and opening Ann's vault from the fake service, with a session opened for real.
class TestVaultObjectAggregator : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<FakeVault> m_vault;
    std::shared_ptr<VaultObjectCache> m_cache;
    std::unique_ptr<VaultSessionAggregator> m_sessions;
    std::unique_ptr<VaultObjectAggregator> m_objects;

    int requestsTo(const QString& endpoint) const { return int(m_service->requestsTo(u"/api/"_qs + endpoint).size()); }

    std::shared_ptr<VaultObjectStore> download()
    {
        const VaultSessionId session = await(m_sessions->session());
        return await(m_objects->request(session, *m_sessions->vaultKey()));
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_service = std::make_unique<FakeWebService>();
        m_vault = std::make_unique<FakeVault>(*m_service);
        const auto keychain = std::make_shared<MemoryKeychain>();
        const auto localLockId = std::make_shared<LocalLockId>(keychain);
        m_cache = std::make_shared<VaultObjectCache>(keychain);
        m_vault->addAccount(ObjectsAnn, u"ann@example.com"_qs, u"Ann"_qs);
        m_vault->addAccount(ObjectsBob, u"bob@example.com"_qs, u"Bob"_qs, 2);
        m_vault->addCredential(ObjectsAnn, ObjectsBlueSerial.text(), ObjectsBlueKey, u"Blue"_qs);
        m_vault->registerLock(ObjectsAnn, *localLockId->value());
        const auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, ObjectsAnn,
            { std::make_shared<Fob>(u"Blue"_qs, ObjectsAnn, ObjectsBlueSerial, EncryptionKey(AESKey(ObjectsBlueKey)),
                0.0, FirmwareVersion(731)) });
        const auto web = std::make_shared<VaultWebClient>(m_service->makeClient());
        m_sessions = std::make_unique<VaultSessionAggregator>(
            user, web, localLockId, std::make_shared<UserStore>(keychain, UserEnvironment {}));
        m_objects = std::make_unique<VaultObjectAggregator>(user, web, m_cache);
    }

    void firstLoadOpensOwnedAndSharedItemsAndAcceptsTheShare()
    {
        const VaultObjectId owned = m_vault->addItem(ObjectsAnn, loginPayload(u"ann"_qs));
        const VaultObjectId shared = m_vault->addItem(ObjectsBob, loginPayload(u"bob"_qs));
        m_vault->shareItem(shared, ObjectsAnn, 3);
        QVERIFY(!m_vault->package(shared, ObjectsAnn).value("aes").isObject());
        // A fresh aggregator holds nothing, so the first request starts the download.
        using Aggregator = std::remove_reference_t<decltype(m_objects->aggregator())>;
        QVERIFY(std::holds_alternative<Aggregator::Initial>(m_objects->aggregator().loadingState()));

        auto first = download();
        QCOMPARE(first->count(), 2);
        QVERIFY(first->vaultObject(owned));
        QVERIFY(first->vaultObject(shared));
        QCOMPARE(m_cache->allItems(ObjectsAnn).size(), 2);
        QVERIFY(logLines(u"Vault", LogLevel::Info).contains(u"Downloaded 2 vault objects"_qs));
        QVERIFY(logLines(u"Vault", LogLevel::Info).contains(u"Decoded 2 vault objects"_qs));

        QTRY_COMPARE(requestsTo(u"accept-share"_qs), 1);
        const QJsonObject accepted = m_service->requestsTo(u"/api/accept-share"_qs).constFirst().json();
        const QJsonObject sealed = accepted.value("objKey").toObject().value("aes").toObject();
        QCOMPARE(QByteArray::fromBase64(sealed.value("nonce").toString().toLatin1()).size(), 16);
        QCOMPARE(accepted.value("token").toString(), await(m_sessions->session()).uuidString());
        QVERIFY(m_vault->package(shared, ObjectsAnn).value("aes").isObject());
        const QStringList errors = logLines(u"Vault", LogLevel::Error);
        QVERIFY(errors.filter(u"Failed to decrypt"_qs).isEmpty());
        QVERIFY(errors.filter(u"Failed to accept share"_qs).isEmpty());

        // Held: a second request downloads nothing.
        QCOMPARE(await(m_objects->request(await(m_sessions->session()), *m_sessions->vaultKey())), first);
        QCOMPARE(requestsTo(u"get-all-vault-objects"_qs), 1);
    }

    void aDownloadByIdsUsesTheGivenSession()
    {
        const VaultObjectId owned = m_vault->addItem(ObjectsAnn, loginPayload(u"ann"_qs));
        download();
        const VaultObjectId shared = m_vault->addItem(ObjectsBob, loginPayload(u"bob"_qs));
        m_vault->shareItem(shared, ObjectsAnn, 3);
        m_service->clearRequests();
        // A second session of the same vault, as after a reset that the kept store has not seen.
        const VaultSessionId other = await(m_sessions->openSession());

        const auto objects = await(m_objects->getVaultObjects(other, { shared, owned }));

        const QList<VaultObjectId> ids = idsOf(objects);
        QCOMPARE(QSet<VaultObjectId>(ids.begin(), ids.end()), (QSet<VaultObjectId> { shared, owned }));
        QCOMPARE(m_service->requestsTo(u"/api/get-vault-object"_qs).constFirst().json().value("token").toString(),
            other.uuidString());
        QTRY_COMPARE(requestsTo(u"accept-share"_qs), 1);
        QCOMPARE(m_service->requestsTo(u"/api/accept-share"_qs).constFirst().json().value("token").toString(),
            other.uuidString());
    }

    void concurrentRequestsShareOneDownload()
    {
        m_vault->addItem(ObjectsAnn, loginPayload(u"ann"_qs));
        const VaultSessionId session = await(m_sessions->session());
        auto first = m_objects->request(session, *m_sessions->vaultKey());
        auto second = m_objects->request(session, *m_sessions->vaultKey());
        QCOMPARE(await(std::move(first)), await(std::move(second)));
        QCOMPARE(requestsTo(u"get-all-vault-objects"_qs), 1);
    }

    void anEmptyVaultLoadsEmpty()
    {
        QCOMPARE(download()->count(), 0);
        QVERIFY(logLines(u"Vault", LogLevel::Info).contains(u"Decoded 0 vault objects"_qs));
    }

    // A large list is opened in slices on the thread pool: the order, the failures and the items'
    // thread are those of opening one by one.
    void itemsThatDoNotOpenAreLeftOutInServerOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("a few items") << 4;
        QTest::newRow("many slices") << 1500;
    }
    void itemsThatDoNotOpenAreLeftOutInServerOrder()
    {
        QFETCH(int, count);
        download();
        const ContentEncryptionKey cek = m_vault->cek(ObjectsAnn);
        const ContentEncryptionKey otherCek = makeAESKey<ContentEncryptionKey>();
        // Item 1 (and every 97th after it) is sealed under another CEK, item 2 (and every 101st after
        // it) holds no JSON object; the others open.
        QList<RawVaultObject> raw;
        QList<VaultObjectId> opened;
        QList<VaultObjectId> failed;
        QStringList usernames;
        for (int i = 0; i < count; ++i) {
            const QString username = u"user%1"_qs.arg(i);
            if (i % 97 == 1) {
                raw.append(rawItem(otherCek, QJsonDocument(loginPayload(username)).toJson()));
                failed.append(raw.constLast().credId());
            } else if (i % 101 == 2) {
                raw.append(rawItem(cek, "[1, 2]"));
            } else {
                raw.append(rawItem(cek, QJsonDocument(loginPayload(username)).toJson()));
                opened.append(raw.constLast().credId());
                usernames.append(username);
            }
        }
        LogStore::shared().clear();

        const auto objects = m_objects->decodeVaultRawObjects(raw, VaultSessionId());

        QCOMPARE(idsOf(objects), opened);
        // Each item reads its own payload, also after items that did not open, and belongs to this thread.
        for (qsizetype i = 0; i < objects.size(); ++i) {
            QCOMPARE(objects.at(i)->username(), usernames.at(i));
            QCOMPARE(objects.at(i)->thread(), QThread::currentThread());
        }
        const QStringList failures
            = logLines(u"Vault", LogLevel::Error).filter(u"Failed to decrypt ValutObject for <private>: "_qs);
        QCOMPARE(failures.size(), failed.size());
        for (qsizetype i = 0; i < failed.size(); ++i) {
            QVERIFY(failures.at(i).contains(failed.at(i).uuidString()));
        }
    }

    // A download in which no item opens fails with what kept the first item closed, and replaces
    // no summary.
    void aDownloadInWhichNoItemOpensFailsWithTheFirstItemsError_data()
    {
        QTest::addColumn<QString>("items"); // k: an item key of the wrong size, c: sealed under another CEK
        QTest::addColumn<AesCipherErrorCode>("error");
        QTest::newRow("a key that opens no item") << QString() << AesCipherErrorCode::DecryptionFailed;
        QTest::newRow("short item key first") << u"kc"_qs << AesCipherErrorCode::InvalidKeySize;
        QTest::newRow("another CEK first") << u"ck"_qs << AesCipherErrorCode::DecryptionFailed;
    }
    void aDownloadInWhichNoItemOpensFailsWithTheFirstItemsError()
    {
        QFETCH(QString, items);
        QFETCH(AesCipherErrorCode, error);
        m_vault->addItem(ObjectsAnn, loginPayload(u"ann"_qs));
        const VaultSessionId session = await(m_sessions->session());
        const DecryptedVaultKey key = *m_sessions->vaultKey();
        const DecryptedVaultKey wrong(key.KEK(), makeAESKey<ContentEncryptionKey>(), key.privateKey(), key.nonce());
        if (!items.isEmpty()) {
            QJsonArray answer;
            for (const QChar kind : items) {
                RawVaultObject raw = rawItem(makeAESKey<ContentEncryptionKey>(), "{}");
                if (kind == u'k') {
                    const AESKey shortKey(QByteArray(5, 'k'));
                    raw = RawVaultObject(VaultObjectId(), {},
                        SharePackage(encryptAESKeyUnderCEK(key.CEK(), shortKey, Nonce(QByteArray(16, 'n')))),
                        raw.encryptedData());
                }
                answer.append(raw.toJson());
            }
            m_vault->failNext(
                u"get-all-vault-objects"_qs, FakeWebService::Response::envelope(0, { { "vaultData", answer } }));
        }

        QCOMPARE(test::thrownCode<AesCipherError>(
                     [&] { await(m_objects->request(session, items.isEmpty() ? wrong : key)); }),
            std::optional(error));
        QVERIFY(m_cache->allItems(ObjectsAnn).isEmpty());
    }

    // Opening the items leaves Qt's own thread pool alone: Qt splits a paint's work over that pool and
    // waits for it, so items opened there held the window for as long. A vault large enough to be
    // opened in slices on several threads opens while every thread of Qt's pool is taken.
    void itemsOpenWhileQtsThreadPoolIsTaken()
    {
        // Three slices of the smallest size the items are opened in.
        const qsizetype count = 3 * 256;
        for (qsizetype i = 0; i < count; ++i) {
            m_vault->addItem(ObjectsAnn, loginPayload(u"ann"_qs + QString::number(i)));
        }
        const VaultSessionId session = await(m_sessions->session());
        test::HeldThreadPool taken(*QThreadPool::globalInstance());
        const std::shared_ptr<VaultObjectStore> store = await(m_objects->request(session, *m_sessions->vaultKey()));
        QCOMPARE(store->count(), count);
    }

    void downloadingWithoutASessionIsALogicError()
    {
        QVERIFY_THROWS_EXCEPTION(std::logic_error, await(m_objects->getAllVaultObjects()));
    }
};

QTEST_GUILESS_MAIN(TestVaultObjectAggregator)
#include "TestVaultObjectAggregator.moc"
