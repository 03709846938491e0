#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/VaultKey.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Networking/APIError.h"
#include "core/Networking/WebRequestError.h"
#include "core/VaultSessions/VaultKeyAggregator.h"
#include "core/VaultSessions/VaultSessionManagerError.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeVault.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using platform::MemoryKeychain;
using quillmar::test::await;
using quillmar::test::FakeVault;
using quillmar::test::FakeWebService;
using quillmar::test::logLines;

namespace {

const UserId Ann = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const LockId ThisLock = *LockId::fromString(u"7d9e8f70-1a2b-4c3d-9e8f-7a6b5c4d3e2f");
const SerialNumber BlueSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const SerialNumber GreenSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:60"_qs);
const SerialNumber LocalSerial = *SerialNumber::fromString(u"AA:BB:CC:DD:EE:02"_qs);
const QByteArray BlueKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const QByteArray GreenKey = QByteArray::fromHex("101112131415161718191a1b1c1d1e1f");
const QByteArray LocalKey = QByteArray::fromHex("202122232425262728292a2b2c2d2e2f");

std::shared_ptr<Fob> fob(const QString& name, const SerialNumber& serial, const QByteArray& key)
{
    return std::make_shared<Fob>(name, Ann, serial, EncryptionKey(AESKey(key)), 0.0, FirmwareVersion(731));
}

VaultSessionCredential credentialOf(const std::shared_ptr<User>& user, const SerialNumber& serial)
{
    const QList<VaultSessionCredential> credentials = user->vaultSessionCredential();
    for (const VaultSessionCredential& credential : credentials) {
        if (credential.serialNumber == serial) {
            return credential;
        }
    }
    return credentials.constFirst();
}

} // namespace

// The choice of a credential against the fake service: the remembered one first, the others in turn,
// and what is remembered, forgotten and saved.
class TestVaultKeyAggregator : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<FakeVault> m_vault;
    std::unique_ptr<VaultWebClient> m_web;
    std::shared_ptr<MemoryKeychain> m_keychain;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<User> m_user;

    // Ann with the fobs Blue and Green and this computer's own key, each known to the service.
    void makeAnn(QList<std::shared_ptr<Key>> keys, bool ownKey = true)
    {
        m_user = User::make(u"ann@example.com"_qs, u"Ann"_qs, Ann, keys);
        if (ownKey) {
            m_user->setSerialNumber(LocalSerial);
            m_user->setEncryptionKey(EncryptionKey(AESKey(LocalKey)));
        }
        m_store->addUser(m_user);
        QCoreApplication::processEvents();
        m_keychain->putRaw(u"Users"_qs, "unsaved");
    }

    std::exception_ptr failureOf(QCoro::Task<VaultKeyAggregator::ValidVaultKey> task)
    {
        try {
            await(std::move(task));
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    }

    QCoro::Task<VaultKeyAggregator::ValidVaultKey> choose()
    {
        return VaultKeyAggregator::getValidVaultKey(m_user, *m_web, ThisLock, m_store);
    }

    int keyRequests() const { return int(m_service->requestsTo(u"/api/get-vault-key"_qs).size()); }

    // The saved form of Ann, once the queued save has run; nothing when the users were not saved.
    std::optional<QJsonObject> savedAnn()
    {
        QCoreApplication::processEvents();
        const QByteArray users = m_keychain->items().value(u"Users"_qs);
        if (users == "unsaved") {
            return std::nullopt;
        }
        return QJsonDocument::fromJson(users).array().first().toObject();
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_service = std::make_unique<FakeWebService>();
        m_vault = std::make_unique<FakeVault>(*m_service);
        m_vault->addAccount(Ann, u"ann@example.com"_qs, u"Ann"_qs);
        m_vault->addCredential(Ann, BlueSerial.text(), BlueKey, u"Blue"_qs);
        m_vault->addCredential(Ann, GreenSerial.text(), GreenKey, u"Green"_qs);
        m_vault->addCredential(Ann, LocalSerial.text(), LocalKey);
        m_vault->registerLock(Ann, ThisLock);
        m_web = std::make_unique<VaultWebClient>(m_service->makeClient());
        m_keychain = std::make_shared<MemoryKeychain>();
        m_store = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
    }

    void aWorkingRememberedCredentialCostsOneRequestAndNoSave()
    {
        makeAnn({ fob(u"Blue"_qs, BlueSerial, BlueKey), fob(u"Green"_qs, GreenSerial, GreenKey) });
        m_user->setValidVaultSessionCredential(credentialOf(m_user, GreenSerial));
        const auto valid = await(choose());
        QCOMPARE(valid.credential.serialNumber, GreenSerial);
        QCOMPARE(valid.key.CEK(), m_vault->cek(Ann));
        QCOMPARE(keyRequests(), 1);
        QCOMPARE(savedAnn(), std::nullopt);
    }

    void concurrentLoadsShareOneUnwrap()
    {
        makeAnn({ fob(u"Blue"_qs, BlueSerial, BlueKey) });
        const auto localLockId = std::make_shared<LocalLockId>(m_keychain);
        QVERIFY(localLockId->set(ThisLock));
        VaultKeyAggregator keys(
            m_user, std::make_shared<VaultWebClient>(m_service->makeClient()), localLockId, m_store);
        auto first = keys.vaultKey();
        auto second = keys.vaultKey();
        QCOMPARE(await(std::move(first)).CEK(), m_vault->cek(Ann));
        QCOMPARE(await(std::move(second)).CEK(), m_vault->cek(Ann));
        QCOMPARE(await(keys.vaultKey()).KEK(), m_vault->kek(Ann));
        QCOMPARE(keyRequests(), 1);
    }

    void anUnknownLockMovesOnAndRemembersTheNext()
    {
        makeAnn({ fob(u"Blue"_qs, BlueSerial, BlueKey), fob(u"Green"_qs, GreenSerial, GreenKey) });
        m_user->setValidVaultSessionCredential(credentialOf(m_user, BlueSerial));
        m_vault->failNext(u"get-vault-key"_qs, FakeVault::UnknownLock);
        const auto valid = await(choose());
        QCOMPARE(valid.credential.serialNumber, GreenSerial);
        QCOMPARE(keyRequests(), 2);
        QCOMPARE(m_user->validVaultSessionCredential()->serialNumber, GreenSerial);
        const auto saved = savedAnn();
        QVERIFY(saved);
        QCOMPARE(saved->value("validVaultSessionCredential").toObject().value("serialNumber").toString(),
            GreenSerial.text());
        QCOMPARE(logLines(u"Vault", LogLevel::Error),
            (QStringList { u"Vault key does not exist for <private>"_qs,
                u"Credential <private> is no longer valid: <private>"_qs }));
    }

    void aTransportFailureReachesTheCallerAndChangesNothing()
    {
        makeAnn({ fob(u"Blue"_qs, BlueSerial, BlueKey), fob(u"Green"_qs, GreenSerial, GreenKey) });
        m_user->setValidVaultSessionCredential(credentialOf(m_user, BlueSerial));
        // An HTTP failure is a transport failure (`failedRequest`) like a time-out, without the wait.
        m_vault->failNext(u"get-vault-key"_qs, FakeWebService::Response::raw(500, "busy"));
        const std::exception_ptr failure = failureOf(choose());
        QVERIFY(failure);
        QVERIFY_THROWS_EXCEPTION(WebRequestError, std::rethrow_exception(failure));
        QCOMPARE(keyRequests(), 1);
        QCOMPARE(m_user->validVaultSessionCredential()->serialNumber, BlueSerial);
        QCOMPARE(savedAnn(), std::nullopt);
    }

    void theServicesOwnTroubleReachesTheCallerAndChangesNothing()
    {
        makeAnn({ fob(u"Blue"_qs, BlueSerial, BlueKey), fob(u"Green"_qs, GreenSerial, GreenKey) });
        for (int i = 0; i < 3; ++i) {
            m_vault->failNext(u"get-vault-key"_qs, -11);
        }
        QCOMPARE(
            test::thrownCode<APIError>([&] { await(choose()); }), std::optional(APIErrorCode::mySQLConnectionError));
        QCOMPARE(keyRequests(), 1);
        QVERIFY(m_user->encryptionKey());
        QCOMPARE(savedAnn(), std::nullopt);
    }

    void withoutCredentialsNothingIsAsked()
    {
        auto frozen = fob(u"Blue"_qs, BlueSerial, BlueKey);
        frozen->setIsFrozen(true);
        makeAnn({ frozen }, false);
        QCOMPARE(test::thrownCode<VaultSessionManagerError>([&] { await(choose()); }),
            std::optional(VaultSessionManagerErrorCode::noKey));
        QCOMPARE(keyRequests(), 0);
        QVERIFY(logLines(u"Vault", LogLevel::Error).contains(u"No valid credential is available for <private>"_qs));
    }

    void aFrozenRememberedKeyIsNotTried()
    {
        auto blue = fob(u"Blue"_qs, BlueSerial, BlueKey);
        makeAnn({ blue, fob(u"Green"_qs, GreenSerial, GreenKey) });
        m_user->setValidVaultSessionCredential(credentialOf(m_user, BlueSerial));
        blue->setIsFrozen(true);
        const auto valid = await(choose());
        QCOMPARE(valid.credential.serialNumber, GreenSerial);
        QCOMPARE(keyRequests(), 1);
        QCOMPARE(m_service->requestsTo(u"/api/get-vault-key"_qs).constFirst().json().value("keyId").toString(),
            GreenSerial.text());
    }

    void serialsInAnotherLetterCaseAreOneCredential()
    {
        const SerialNumber lower = *SerialNumber::fromString(BlueSerial.text().toLower());
        makeAnn({ fob(u"Blue"_qs, BlueSerial, BlueKey), fob(u"blue"_qs, lower, BlueKey),
                    fob(u"Green"_qs, GreenSerial, GreenKey) },
            false);
        m_user->setValidVaultSessionCredential(credentialOf(m_user, BlueSerial));
        m_vault->failNext(u"get-vault-key"_qs, FakeVault::UnknownKey);
        const auto valid = await(choose());
        QCOMPARE(valid.credential.serialNumber, GreenSerial);
        // The remembered Blue once, its twin never, then Green.
        QCOMPARE(keyRequests(), 2);
    }

    void whenNoKeyOpensTheVaultThisComputersKeyIsForgotten()
    {
        makeAnn({ fob(u"Blue"_qs, BlueSerial, GreenKey) });
        m_user->setEncryptionKey(EncryptionKey(AESKey(BlueKey)));
        m_user->setValidVaultSessionCredential(credentialOf(m_user, BlueSerial));
        QCOMPARE(test::thrownCode<VaultSessionManagerError>([&] { await(choose()); }),
            std::optional(VaultSessionManagerErrorCode::noKey));
        QCOMPARE(keyRequests(), 2);
        const auto saved = savedAnn();
        QVERIFY(saved);
        QVERIFY(!m_user->validVaultSessionCredential());
        QVERIFY(!m_user->encryptionKey());
        QVERIFY(
            !saved->contains("validVaultSessionCredential") || saved->value("validVaultSessionCredential").isNull());
        QVERIFY(!saved->contains("encryptionKey") || saved->value("encryptionKey").isNull());
    }

    void anOwnKeyThatOpenedTheKEKIsKept()
    {
        makeAnn({});
        // The service's vault key answers with a CEK that the private key cannot decrypt.
        QJsonObject vaultKey = VaultKey(
            m_vault->publicKey(Ann), m_vault->privateKey(Ann), m_vault->kek(Ann), m_vault->cek(Ann), makeNonce())
                                   .toJson();
        vaultKey.insert("CEK", QString::fromLatin1(QByteArray(512, 'x').toBase64()));
        const auto sealedKEK = encrypt(AESKey(LocalKey), m_vault->kek(Ann), makeNonce());
        m_vault->failNext(u"get-vault-key"_qs,
            FakeWebService::Response::envelope(0, { { "KEK", sealedKEK.toJson() }, { "vaultKey", vaultKey } }));
        QCOMPARE(test::thrownCode<VaultSessionManagerError>([&] { await(choose()); }),
            std::optional(VaultSessionManagerErrorCode::noKey));
        QVERIFY(savedAnn());
        QVERIFY(m_user->encryptionKey());
    }
};

QTEST_GUILESS_MAIN(TestVaultKeyAggregator)
#include "TestVaultKeyAggregator.moc"
