#include <memory>

#include <QTest>

#include "app/Onboarding/ChooseFobOrQuillmarGoViewModel.h"
#include "app/Shell/AppManager.h"
#include "core/VaultSessions/VaultKeyService.h"
#include "core/Account/RecoveryWebClient.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Account/RecoveryKeyText.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/VaultSessions/VaultSessionAggregator.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeVault.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/MockFobCentralManager.h"
#include "tests/support/demo/DemoService.h"
#include "tests/support/demo/FakeAccountService.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::DemoSeed;
using quillmar::test::DemoService;

// The demo's vaulted account, whose vault lives in the vault fake while keys are paired through the
// key fake, recovered on a new computer with the code the demo prints, through the application's own
// key service: the computer's new key, or a fob whose own pairing failed, must open that vault.
class TestDemoRecoveryPairing : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoService> m_demo;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::shared_ptr<CachedKeyStore> m_cachedKeys;
    std::shared_ptr<LocalLockId> m_localLockId;
    std::shared_ptr<VaultWebClient> m_vaultWeb;
    std::unique_ptr<test::ManualClock> m_clock;
    std::shared_ptr<VaultKeyService> m_service;

    // What a person types from the demo's printout.
    static RecoveryKey printed(const RecoveryKey& code)
    {
        const std::optional<RecoveryKey> key = recoveryKeyFromCode(prettyString(code));
        if (!key) {
            qFatal("the printed recovery code does not read");
        }
        return *key;
    }
    RecoveryKey printedCode() const { return printed(m_demo->seed().recoveryKey); }

    LoginResponse signIn(const DemoSeed::Person& person)
    {
        AuthenticationClient authentication(m_demo->web().makeClient());
        return await(authentication.performLogin(person.email, person.password));
    }
    LoginResponse signInVaulted() { return signIn(m_demo->seed().vaulted); }

    GetVaultKeyResponse recoveryAnswer(const LoginId& loginId)
    {
        RecoveryWebClient recovery(m_demo->web().makeClient());
        return await(recovery.getRecoveryKey(loginId));
    }

    PEM::PublicKey publicKey(const UserId& userId) { return await(m_vaultWeb->getVaultPublicKey(userId)).rsaPublicKey; }

private Q_SLOTS:
    void init()
    {
        m_demo = std::make_unique<DemoService>(DemoSeed::make(4));
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_cachedKeys = std::make_shared<CachedKeyStore>(m_keychain);
        m_localLockId = std::make_shared<LocalLockId>(m_keychain);
        m_vaultWeb = std::make_shared<VaultWebClient>(m_demo->web().makeClient());
        m_clock = std::make_unique<test::ManualClock>();
        m_service = std::make_shared<VaultKeyService>(m_vaultWeb,
            std::make_shared<SetupWebClient>(m_demo->web().makeClient()), m_cachedKeys, m_localLockId, *m_clock);
    }

    void cleanup()
    {
        m_service.reset();
        m_vaultWeb.reset();
        m_demo.reset();
    }

    void theRecoveredComputerKeyOpensTheVaultAndItsItems_data()
    {
        QTest::addColumn<bool>("sharer");
        QTest::newRow("account with a vault") << false;
        // It has no key: its printed code is the only way onto a computer.
        QTest::newRow("account that shares items") << true;
    }
    void theRecoveredComputerKeyOpensTheVaultAndItsItems()
    {
        QFETCH(bool, sharer);
        const DemoSeed& seed = m_demo->seed();
        const LoginResponse login = signIn(sharer ? seed.sharer : seed.vaulted);
        const std::shared_ptr<User> user
            = await(m_service->recoverComputerKey(printed(sharer ? seed.sharerRecoveryKey : seed.recoveryKey), login,
                recoveryAnswer(login.loginId), publicKey(login.userId)));
        QVERIFY(user->serialNumber().has_value());
        QVERIFY(m_cachedKeys->cachedKeyData(login.userId).has_value());

        // A session opened the way every start-up opens it, with the computer's own pairing key.
        auto store = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        store->addUser(user);
        VaultSessionAggregator sessions(user, m_vaultWeb, m_localLockId, store);
        const VaultSessionId session = await(sessions.openSession());
        const GetVaultResponse vault = await(m_vaultWeb->getAllVaultObjects(login.userId, session));
        QCOMPARE(vault.vaultData.size(), sharer ? 3 : seed.ownedItems + 3);
    }

    // The account pane's logout takes the account's keys from this computer's lock, not from the
    // account: signed in again, "use without a key" opens the vault with the key data the logout left.
    void signedInAgainAfterALogoutWithoutAKey()
    {
        m_demo->storeSignedInUser(m_keychain);
        UserEnvironment environment;
        environment.keys.localLockId = m_localLockId;
        auto store = std::make_shared<UserStore>(m_keychain, environment);
        const std::shared_ptr<User> user = store->activeUser();
        QVERIFY(user);
        auto fobs = std::make_shared<MockFobCentralManager>();
        AppManager app({ store, m_demo->web().makeClient(), m_localLockId, [] { return nullptr; },
            [fobs] { return fobs; }, [] { return nullptr; }, [] { return nullptr; } });

        m_demo->web().clearRequests();
        app.logout(user, signInVaulted().loginId);
        QVERIFY(!store->hasAnyUser());
        // The fob's and this computer's own key, each at this computer's lock.
        const auto detached
            = [this] { return m_demo->web().requestsTo(QStringLiteral("/api/remove-key-from-lock")).size(); };
        QTRY_COMPARE(detached(), 2);

        const auto setUp = ChooseFobOrQuillmarGoViewModel::keylessSetUp(m_vaultWeb, store, m_cachedKeys, m_service);
        const KeylessSetupResult result = await(setUp(signInVaulted()));
        QCOMPARE(result.kind(), KeylessSetupResult::Kind::signedIn);
        QVERIFY(result.user());
    }

    // The account pane deletes the code and creates a new one, with a fresh login each time.
    void theRecoveryCodeIsDeletedAndCreatedAgain()
    {
        const LoginResponse login = signInVaulted();
        const GetVaultKeyResponse before = recoveryAnswer(login.loginId);
        RecoveryWebClient recovery(m_demo->web().makeClient());
        await(recovery.deleteRecoveryKey(login.loginId));
        QVERIFY_THROWS_EXCEPTION(std::exception, recoveryAnswer(login.loginId));

        await(recovery.createRecoveryKey(login.loginId, before.KEK));
        QCOMPARE(recoveryAnswer(login.loginId).KEK.toJson(), before.KEK.toJson());
        // A login of another account deletes that account's own code and nothing of this one's.
        const LoginResponse other = signIn(m_demo->seed().sharer);
        await(recovery.deleteRecoveryKey(other.loginId));
        QVERIFY_THROWS_EXCEPTION(std::exception, recoveryAnswer(other.loginId));
        QCOMPARE(recoveryAnswer(login.loginId).KEK.toJson(), before.KEK.toJson());
    }

    void aFobPairedWithTheRecoveryCodeOpensTheVault()
    {
        const LoginResponse login = signInVaulted();
        const SerialNumber serial = *SerialNumber::fromString(QStringLiteral("DE:40:F0:B0:00:02"));
        const EncryptionKey fobKey(AESKey(QByteArray::fromHex("0f0e0d0c0b0a09080706050403020100")));
        await(m_service->pairWithRecoveryKey(printedCode(), serial, fobKey, login, recoveryAnswer(login.loginId),
            publicKey(login.userId), QStringLiteral("Spare Fob"), FirmwareVersion(731)));

        const std::optional<CachedKeyData> cached = m_cachedKeys->cachedKeyData(login.userId);
        QVERIFY(cached.has_value());
        QCOMPARE(cached->serialNumber, serial);
        const LockId lock = *m_localLockId->value();
        // The fob's own key opens what the service now hands it at this computer's lock.
        const DecryptedVaultKey opened
            = VaultKeyService::decryptVaultKey(await(m_vaultWeb->getVaultKey(login.userId, lock, serial)), fobKey);
        QCOMPARE(opened.KEK(), cached->KEK);
        await(m_service->openVaultSession(lock, *cached));
        QCOMPARE(m_demo->vault().sessions(login.userId).size(), 1);
    }

    // The account whose address is confirmed late, once confirmed, sets this computer up as the first
    // key of its new vault, as the fresh account does; its vault then opens with that key.
    void theLateConfirmedAccountSetsUpThisComputer()
    {
        const DemoSeed::Person& person = m_demo->seed().confirmsAtThirdSignIn;
        AuthenticationClient authentication(m_demo->web().makeClient());
        for (int unconfirmed = 0; unconfirmed < 2; ++unconfirmed) {
            QVERIFY_THROWS_EXCEPTION(std::exception, await(authentication.performLogin(person.email, person.password)));
        }
        const LoginResponse login = await(authentication.performLogin(person.email, person.password));
        QCOMPARE(login.userId, person.userId);

        const std::shared_ptr<User> user = await(m_service->registerComputerKey(login));
        QVERIFY(user->serialNumber().has_value());
        const std::optional<CachedKeyData> cached = m_cachedKeys->cachedKeyData(login.userId);
        QVERIFY(cached.has_value());
        await(m_service->openVaultSession(*m_localLockId->value(), *cached));
        QCOMPARE(m_demo->vault().sessions(login.userId).size(), 1);
    }

    // The fob central's low-battery request reaches the demo's service, which only records it; an
    // address it does not know is refused and recorded nowhere.
    void theLowBatteryRequestIsRecorded()
    {
        AuthenticationClient client(m_demo->web().makeClient());
        const SerialNumber serial = *SerialNumber::fromString(m_demo->seed().fobSerial);
        const LockId lock = *m_localLockId->value();
        await(client.sendLowBatteryEmail(m_demo->seed().vaulted.email, lock, serial, 24));
        QVERIFY_THROWS_EXCEPTION(
            std::exception, await(client.sendLowBatteryEmail(u"nobody@example.com"_qs, lock, serial, 24)));
        const auto& recorded = m_demo->accounts().lowBatteryEmails();
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.constFirst().email, m_demo->seed().vaulted.email);
        QCOMPARE(recorded.constFirst().keyId, serial.text());
        QCOMPARE(recorded.constFirst().lockId, lock.uuidString());
        QCOMPARE(recorded.constFirst().batteryPercent, 24);
    }
};

QTEST_GUILESS_MAIN(TestDemoRecoveryPairing)
#include "TestDemoRecoveryPairing.moc"
