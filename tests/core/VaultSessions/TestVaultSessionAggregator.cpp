#include <QTest>

#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Networking/APIError.h"
#include "core/VaultSessions/VaultSessionAggregator.h"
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

const UserId SessionsAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const SerialNumber SessionsBlueSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const QByteArray SessionsBlueKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

} // namespace

// Opening a vault session against the fake service, which checks the signature with OpenSSL itself.
class TestVaultSessionAggregator : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<FakeVault> m_vault;
    std::shared_ptr<MemoryKeychain> m_keychain;
    std::shared_ptr<LocalLockId> m_localLockId;
    std::unique_ptr<VaultSessionAggregator> m_sessions;

    int requestsTo(const QString& endpoint) const { return int(m_service->requestsTo(u"/api/"_qs + endpoint).size()); }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_service = std::make_unique<FakeWebService>();
        m_vault = std::make_unique<FakeVault>(*m_service);
        m_keychain = std::make_shared<MemoryKeychain>();
        m_localLockId = std::make_shared<LocalLockId>(m_keychain);
        m_vault->addAccount(SessionsAnn, u"ann@example.com"_qs, u"Ann"_qs);
        m_vault->addCredential(SessionsAnn, SessionsBlueSerial.text(), SessionsBlueKey, u"Blue"_qs);
        m_vault->registerLock(SessionsAnn, *m_localLockId->value());
        const auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, SessionsAnn,
            { std::make_shared<Fob>(u"Blue"_qs, SessionsAnn, SessionsBlueSerial, EncryptionKey(AESKey(SessionsBlueKey)),
                0.0, FirmwareVersion(731)) });
        m_sessions
            = std::make_unique<VaultSessionAggregator>(user, std::make_shared<VaultWebClient>(m_service->makeClient()),
                m_localLockId, std::make_shared<UserStore>(m_keychain, UserEnvironment {}));
    }

    void concurrentRequestsShareOneOpening()
    {
        auto first = m_sessions->session();
        auto second = m_sessions->session();
        const VaultSessionId a = await(std::move(first));
        const VaultSessionId b = await(std::move(second));
        QCOMPARE(a, b);
        QCOMPARE(m_vault->sessions(SessionsAnn), QList<VaultSessionId> { a });
        QCOMPARE(requestsTo(u"register-vault-session"_qs), 1);
        QCOMPARE(requestsTo(u"open-vault-session"_qs), 1);
        const QJsonObject registration = m_service->requestsTo(u"/api/register-vault-session"_qs).constFirst().json();
        QCOMPARE(registration.value("lockId").toString(), m_localLockId->value()->uuidString());
        QCOMPARE(m_sessions->vaultKey()->CEK(), m_vault->cek(SessionsAnn));
        QVERIFY(
            logLines(u"Vault", LogLevel::Info).contains(u"Creating a vault session for <private> with <private>"_qs));
        // A held session is handed out without asking the service again.
        QCOMPARE(await(m_sessions->session()), a);
        QCOMPARE(requestsTo(u"open-vault-session"_qs), 1);
    }

    void anOpeningOutlivesItsAggregator()
    {
        auto pending = m_sessions->session();
        m_sessions.reset();
        const VaultSessionId id = await(std::move(pending));
        QCOMPARE(m_vault->sessions(SessionsAnn), QList<VaultSessionId> { id });
    }

    void aRefusedRegistrationNeedsLogin()
    {
        m_vault->failNext(u"register-vault-session"_qs, FakeVault::InvalidRequest);
        QCOMPARE(test::thrownCode<VaultSessionManagerError>([&] { await(m_sessions->session()); }),
            std::optional(VaultSessionManagerErrorCode::needLogin));
        QCOMPARE(logLines(u"Vault", LogLevel::Error).count(u"Credential <private> needs login"_qs), 1);
        QCOMPARE(requestsTo(u"open-vault-session"_qs), 0);
    }

    void aRefusedOpeningKeepsTheKeyAndTheNextRequestReopens()
    {
        m_vault->failNext(u"open-vault-session"_qs, FakeVault::InvalidRequest);
        QCOMPARE(test::thrownCode<APIError>([&] { await(m_sessions->session()); }),
            std::optional(APIErrorCode::invalidRequest));
        QVERIFY(m_sessions->vaultKey());
        QCOMPARE(m_sessions->vaultKey()->KEK(), m_vault->kek(SessionsAnn));
        QVERIFY(logLines(u"Vault", LogLevel::Error).filter(u"needs login"_qs).isEmpty());

        const VaultSessionId id = await(m_sessions->session());
        QCOMPARE(m_vault->sessions(SessionsAnn), QList<VaultSessionId> { id });
        QCOMPARE(requestsTo(u"register-vault-session"_qs), 2);
    }
};

QTEST_GUILESS_MAIN(TestVaultSessionAggregator)
#include "TestVaultSessionAggregator.moc"
