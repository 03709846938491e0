#include <QTest>

#include "core/VaultSessions/VaultKeyService.h"
#include "app/Onboarding/ChooseFobOrQuillmarGoViewModel.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Networking/SetupError.h"
#include "core/VaultSessions/VaultSessionAggregator.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RsaTestKeyPair.h"
#include "tests/support/RsaTestKeys.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeKeyService;
using quillmar::test::FakeWebService;
using Kind = ChooseFobOrQuillmarGoViewModel::Result::Kind;

namespace {

const SerialNumber BlueSerial = *SerialNumber::fromString(QStringLiteral("B1:00:00:00:00:01"));
const QByteArray BlueKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

} // namespace

class TestChooseFobOrQuillmarGo : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_web;
    std::unique_ptr<FakeKeyService> m_keys;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::shared_ptr<CachedKeyStore> m_cachedKeys;
    std::shared_ptr<LocalLockId> m_localLockId;
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<VaultWebClient> m_vaultWeb;
    test::ManualClock m_clock;
    std::shared_ptr<VaultKeyService> m_vaultKeys;

    QStringList endpoints() const
    {
        QStringList names;
        for (const FakeWebService::Request& request : m_web->requests()) {
            names.append(request.path.mid(5));
        }
        return names;
    }

    ChooseFobOrQuillmarGoViewModel::Result useAppWithoutKey(const LoginResponse& login)
    {
        ChooseFobOrQuillmarGoViewModel model(login, m_vaultWeb, m_userStore, m_cachedKeys, m_vaultKeys);
        return await(model.useAppWithoutKey());
    }

    // A vaulted account whose key "Blue" this computer once held, with the KEK cached here.
    LoginResponse vaultedWithCache(bool cacheOpens)
    {
        const FakeKeyService::VaultedSeed seed = m_keys->seedVaultedAccount();
        m_keys->addKey(seed.login.userId, BlueSerial.text(), BlueKey, *m_localLockId->value());
        m_cachedKeys->saveCachedKeyData(
            { cacheOpens ? m_keys->seededKek(seed.login.userId) : KeyEncryptionKey(QByteArray(32, 's')), BlueSerial,
                seed.login.userId });
        return seed.login;
    }

private Q_SLOTS:
    void init()
    {
        m_web = std::make_unique<FakeWebService>();
        m_keys = std::make_unique<FakeKeyService>(*m_web);
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_cachedKeys = std::make_shared<CachedKeyStore>(m_keychain);
        m_localLockId = std::make_shared<LocalLockId>(m_keychain);
        m_userStore = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        m_vaultWeb = std::make_shared<VaultWebClient>(m_web->makeClient());
        m_vaultKeys
            = std::make_shared<VaultKeyService>(m_vaultWeb, std::make_shared<SetupWebClient>(m_web->makeClient()),
                m_cachedKeys, m_localLockId, m_clock, &test::fixtureKeyPair);
    }

    void cleanup()
    {
        m_vaultKeys.reset();
        m_vaultWeb.reset();
        m_keys.reset();
        m_web.reset();
    }

    void anAccountWithoutVaultGetsThisComputerAsItsFirstKey()
    {
        const LoginResponse login = m_keys->seedAccountWithoutVault();

        const auto result = useAppWithoutKey(login);

        QCOMPARE(result.kind(), Kind::signedIn);
        QCOMPARE(endpoints(),
            QStringList(
                { "get-vault-public-key", "dezuziduze/get-key-sn", "initiate-pair", "register-lock-install", "pair" }));
        QCOMPARE(result.user()->id(), login.userId);
        QCOMPARE(result.user()->serialNumber()->text(), m_keys->issuedSerialNumbers().constFirst());
        QVERIFY(result.user()->encryptionKey());
        QCOMPARE(m_cachedKeys->cachedKeyData(login.userId)->serialNumber, *result.user()->serialNumber());
    }

    void aVaultedAccountWithNothingCachedAsksForTheRecoveryCode()
    {
        const LoginResponse login = m_keys->seedVaultedAccount().login;

        const auto result = useAppWithoutKey(login);

        QCOMPARE(result.kind(), Kind::needRecoveryCode);
        QCOMPARE(endpoints(), QStringList { "get-vault-public-key" });
        QCOMPARE(result.publicKey()->rawValue(), m_keys->vaultKey(login.userId).value("publicKey").toString());
    }

    void cachedKeyDataThatOpensTheVaultAddsThisComputer()
    {
        const LoginResponse login = vaultedWithCache(true);

        const auto result = useAppWithoutKey(login);

        QCOMPARE(result.kind(), Kind::signedIn);
        QCOMPARE(endpoints(),
            QStringList({ "get-vault-public-key", "get-vault-key", "initiate-pair", "register-lock-install", "pair" }));
        QCOMPARE(*result.user()->serialNumber(), BlueSerial);
        QCOMPARE(m_web->requestsTo("/api/pair").constLast().json().value("isFirstTime").toBool(), false);
        // What the pairing uploaded opens the vault for the new computer key.
        VaultSessionAggregator sessions(result.user(), m_vaultWeb, m_localLockId, m_userStore);
        await(sessions.openSession());
        QCOMPARE(m_keys->openedSessions(), 1);
        QCOMPARE(sessions.vaultKey()->KEK(), m_keys->seededKek(login.userId));
    }

    void cachedKeyDataThatDoesNotOpenAsksForTheRecoveryCode()
    {
        const LoginResponse login = vaultedWithCache(false);

        const auto result = useAppWithoutKey(login);

        QCOMPARE(result.kind(), Kind::needRecoveryCode);
        QCOMPARE(endpoints(), QStringList({ "get-vault-public-key", "get-vault-key" }));
    }

    void cachedKeyDataOfAnAccountWithoutVaultIsIgnored()
    {
        const LoginResponse login = m_keys->seedAccountWithoutVault();
        m_cachedKeys->saveCachedKeyData({ KeyEncryptionKey(QByteArray(32, 's')), BlueSerial, login.userId });

        const auto result = useAppWithoutKey(login);

        QCOMPARE(result.kind(), Kind::signedIn);
        QVERIFY(!endpoints().contains("get-vault-key"));
        QVERIFY(m_cachedKeys->cachedKeyData(login.userId)->serialNumber != BlueSerial);
    }

    void anEmailSignedInHereAlreadyAsksNothing()
    {
        const LoginResponse login = vaultedWithCache(true);
        m_userStore->addUser(User::make(login));
        m_web->clearRequests();

        const auto result = useAppWithoutKey(login);

        QCOMPARE(result.kind(), Kind::alreadySignedIn);
        QVERIFY(m_web->requests().isEmpty());
    }

    void refusalsOfTheService_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("notLoggedIn");
        QTest::newRow("public key: login refused") << "get-vault-public-key" << false << -24 << true;
        QTest::newRow("public key: other account") << "get-vault-public-key" << false << -42 << false;
        QTest::newRow("joining: login refused") << "initiate-pair" << true << -24 << true;
        QTest::newRow("joining: other account") << "pair" << true << -42 << false;
    }
    void refusalsOfTheService()
    {
        QFETCH(QString, endpoint);
        QFETCH(bool, cached);
        QFETCH(int, status);
        QFETCH(bool, notLoggedIn);
        const LoginResponse login = cached ? vaultedWithCache(true) : m_keys->seedVaultedAccount().login;
        m_keys->failNext(endpoint, status);

        std::optional<Kind> kind;
        const auto code = test::thrownCode<SetupError>([&] { kind = useAppWithoutKey(login).kind(); });

        if (notLoggedIn) {
            QCOMPARE(kind, Kind::notLoggedIn);
        } else {
            QCOMPARE(code, SetupErrorCode::ownedByDifferentAccount);
        }
    }
};

QTEST_GUILESS_MAIN(TestChooseFobOrQuillmarGo)
#include "TestChooseFobOrQuillmarGo.moc"
