#include <QTest>

#include <QJsonArray>
#include <QThread>

#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/KeychainStorageKey.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultStateManager.h"
#include "core/VaultSessions/VaultStateManagerSession.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeVault.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HoldingKeychain.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SessionDependencies.h"

using namespace quillmar;
using quillmar::test::await;

namespace {

const UserId StateAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const SerialNumber StateBlueSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const QByteArray StateBlueKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

QJsonObject stateLoginPayload(const QString& username)
{
    return QJsonObject { { "username", username }, { "password", "pw" } };
}

} // namespace

// The polling with Ann's real session manager against the fake vault: what another client changes
// reaches her store, and a session the service forgot is renewed and her items reloaded.
class TestVaultStateManagerWithVault : public QObject {
    Q_OBJECT

    std::unique_ptr<test::FakeWebService> m_service;
    std::unique_ptr<test::FakeVault> m_vault;
    std::shared_ptr<test::HoldingKeychain> m_keychain;
    std::shared_ptr<UserStore> m_store;
    std::unique_ptr<test::ManualClock> m_clock;
    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultSessionManager> m_manager;
    std::shared_ptr<VaultStateManager> m_polling;

    void startPolling()
    {
        VaultStateManager::Dependencies dependencies;
        dependencies.web = std::make_shared<VaultWebClient>(m_service->makeClient());
        dependencies.userStore = m_store;
        dependencies.clock = m_clock.get();
        m_polling = VaultStateManager::start(dependencies);
        waitForPollEnd();
    }
    void waitForPollEnd() { QTRY_COMPARE(m_clock->activeTimerCount(), 1); }
    void nextPoll()
    {
        m_clock->advance(VaultStateManager::PollInterval);
        waitForPollEnd();
    }
    qsizetype requestsTo(const QString& endpoint) const { return m_service->requestsTo(u"/api/"_qs + endpoint).size(); }
    // Ann's vault loaded with one item, and the polling started: her session.
    VaultSessionId pollingALoadedVault()
    {
        m_vault->addItem(StateAnn, stateLoginPayload(u"ann"_qs));
        await(m_manager->getAllVaultObjects());
        const VaultSessionId session = *m_manager->sessionId();
        startPolling();
        return session;
    }
    QJsonArray lastAskedSessions() const
    {
        return m_service->requestsTo(u"/api/vault-status"_qs).last().json().value("sessions").toArray();
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_service = std::make_unique<test::FakeWebService>();
        m_vault = std::make_unique<test::FakeVault>(*m_service);
        m_keychain = std::make_shared<test::HoldingKeychain>();
        const auto localLockId = std::make_shared<LocalLockId>(m_keychain);
        m_store = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        m_clock = std::make_unique<test::ManualClock>();
        m_vault->addAccount(StateAnn, u"ann@example.com"_qs, u"Ann"_qs);
        m_vault->addCredential(StateAnn, StateBlueSerial.text(), StateBlueKey, u"Blue"_qs);
        m_vault->registerLock(StateAnn, *localLockId->value());
        m_vault->setPin(StateAnn, u"1234"_qs);
        m_user = User::make(u"ann@example.com"_qs, u"Ann"_qs, StateAnn,
            { std::make_shared<Fob>(u"Blue"_qs, StateAnn, StateBlueSerial, EncryptionKey(AESKey(StateBlueKey)), 0.0,
                FirmwareVersion(731)) });

        const auto client = m_service->makeClient();
        m_manager = std::make_shared<VaultSessionManager>(m_user,
            test::sessionDependencies(
                client, std::make_shared<VaultObjectCache>(m_keychain), m_keychain, localLockId, m_store));
        m_user->setSessionManager(m_manager);
        m_store->addUser(m_user);
    }
    void cleanup()
    {
        m_polling.reset();
        if (m_manager) {
            m_manager->endVault();
        }
        m_manager.reset();
        m_user.reset();
    }

    void aChangeMadeElsewhereReachesTheStoreAndThePINStatusIsLearnt()
    {
        const VaultObjectId item = m_vault->addItem(StateAnn, stateLoginPayload(u"old"_qs));
        await(m_manager->getAllVaultObjects());

        startPolling();
        QCOMPARE(requestsTo(u"vault-status"_qs), 1);
        QCOMPARE(m_user->twoFactorPINStatus(), User::TwoFactorPINStatus::set);

        m_vault->updateByAnotherClient(item, stateLoginPayload(u"new"_qs));
        nextPoll();

        QTRY_COMPARE(m_manager->vaultObjectStore()->getVaultObjects({ item }).value(0)->username(), u"new"_qs);
        // Nothing more is asked once the status is known.
        QCOMPARE(requestsTo(u"2fa/enabled"_qs), 1);
    }

    void aPollReadsTheSessionWithoutHoldingUpTheWindow()
    {
        const VaultSessionId session = pollingALoadedVault();
        const qsizetype polls = requestsTo(u"vault-status"_qs);

        m_keychain->holdNextRead(KeychainStorageKey::vaultSessionCache.name);
        m_clock->advance(VaultStateManager::PollInterval);
        QTRY_VERIFY(m_keychain->heldThread());
        QVERIFY(m_keychain->heldThread() != QThread::currentThread());
        QCOMPARE(requestsTo(u"vault-status"_qs), polls);

        m_keychain->release();
        waitForPollEnd();
        QCOMPARE(requestsTo(u"vault-status"_qs), polls + 1);
        QCOMPARE(lastAskedSessions(), QJsonArray { session.uuidString() });
    }

    void aSessionTheServiceForgotIsRenewedAndTheItemsReloaded()
    {
        const VaultSessionId old = pollingALoadedVault();
        const qsizetype downloads = requestsTo(u"get-all-vault-objects"_qs);

        m_vault->expireSession(old);
        nextPoll();

        QVERIFY(m_manager->sessionId().has_value());
        QVERIFY(*m_manager->sessionId() != old);
        QCOMPARE(requestsTo(u"get-all-vault-objects"_qs), downloads + 1);
        QCOMPARE(m_manager->vaultObjectStore()->cachedObjects().size(), 1);

        nextPoll();
        QCOMPARE(lastAskedSessions(), QJsonArray { m_manager->sessionId()->uuidString() });
    }

    // At a start the list asks for the items while the polling renews the session the service forgot
    // and reloads them: the list's download under the renewed session is the reload's too, whether it
    // is still on its way or done, and the vault is downloaded once.
    void aReloadAfterARenewalTakesTheListsDownload_data()
    {
        QTest::addColumn<bool>("listDone");
        QTest::newRow("list's download on its way") << false;
        QTest::newRow("list's download done") << true;
    }

    void aReloadAfterARenewalTakesTheListsDownload()
    {
        QFETCH(bool, listDone);
        m_vault->addItem(StateAnn, stateLoginPayload(u"ann"_qs));
        const VaultSessionId stale = await(m_manager->requestSession());
        m_vault->expireSession(stale);
        const std::shared_ptr<VaultStateManagerSession> polling = m_manager->pollingSession();
        // Each started and not awaited, as the list and the polling run.
        const auto started = [](QCoro::Task<> task) {
            auto run = [](QCoro::Task<> running, std::shared_ptr<bool> done) -> QCoro::Task<> {
                co_await running;
                *done = true;
            };
            const auto done = std::make_shared<bool>(false);
            run(std::move(task), done);
            return done;
        };
        const auto list = [](std::shared_ptr<VaultSessionManager> manager) -> QCoro::Task<> {
            auto loading = manager->getAllVaultObjects();
            co_await loading;
        };

        await(polling->resetSession());
        std::shared_ptr<bool> reloaded;
        QObject handlers;
        if (!listDone) {
            // The moment the list's request reaches the service, before it is answered.
            connect(m_service.get(), &test::FakeWebService::requestReceived, &handlers, [&] {
                if (!reloaded && requestsTo(u"get-all-vault-objects"_qs) == 1) {
                    reloaded = started(polling->reloadAllVaultObject());
                }
            });
        }
        const std::shared_ptr<bool> listed = started(list(m_manager));
        if (listDone) {
            QTRY_VERIFY(*listed);
            reloaded = started(polling->reloadAllVaultObject());
        }
        QTRY_VERIFY(reloaded && *reloaded && *listed);
        QCOMPARE(m_manager->vaultObjectStore()->count(), 1);
        QCOMPARE(requestsTo(u"get-all-vault-objects"_qs), 1);

        // A reload under a session the download did not use still downloads anew.
        await(polling->resetSession());
        await(polling->reloadAllVaultObject());
        QCOMPARE(requestsTo(u"get-all-vault-objects"_qs), 2);
    }
};

QTEST_GUILESS_MAIN(TestVaultStateManagerWithVault)
#include "TestVaultStateManagerWithVault.moc"
