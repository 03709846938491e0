#include <chrono>
#include <functional>

#include <QTest>

#include "core/VaultSessions/VaultKeyService.h"
#include "core/VaultSessions/VaultKeyServiceError.h"
#include "core/Account/RecoveryWebClient.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/AesCipherError.h"
#include "core/Foundation/DeviceInfo.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Networking/SetupError.h"
#include "core/Networking/WebRequestError.h"
#include "core/VaultSessions/VaultSessionAggregator.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RsaTestKeyPair.h"
#include "tests/support/RsaTestKeys.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using namespace std::chrono_literals;
using quillmar::test::await;
using quillmar::test::FakeKeyService;
using quillmar::test::FakeWebService;
using quillmar::test::ManualClock;

namespace {

const SerialNumber KeyServiceBlueSerial = *SerialNumber::fromString(QStringLiteral("B1:00:00:00:00:01"));
const QByteArray KeyServiceBlueKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const SerialNumber SpareSerial = *SerialNumber::fromString(QStringLiteral("C1:00:00:00:00:02"));
const KeyEncryptionKey StaleKek { QByteArray(32, 's') };

// A committed pair, so that no test waits for a 4096-bit key.
// Everything one row of the per-operation table needs.
struct Scene {
    VaultKeyService& service;
    LoginResponse vaultless;
    FakeKeyService::VaultedSeed vaulted;
    GetVaultKeyResponse recoveryAnswer;
    GetVaultKeyResponse blueAnswer;
    PEM::PublicKey publicKey;
    std::shared_ptr<Fob> blue;
    LockId localLock;
    KeyEncryptionKey kek;
};

// Runs one operation; gives the user whose cached key data it may write.
using Operation = std::function<UserId(Scene&)>;

struct Expected {
    bool computerName;
    QString keyName;
    int firmware;
    bool isFirstTime;
    bool writesCache;
};

} // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(Expected)

class TestVaultKeyService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_web;
    std::unique_ptr<FakeKeyService> m_keys;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::shared_ptr<CachedKeyStore> m_cachedKeys;
    std::shared_ptr<LocalLockId> m_localLockId;
    std::shared_ptr<VaultWebClient> m_vaultWeb;
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<VaultKeyService> m_service;

    LockId localLock() const { return *m_localLockId->value(); }

    // The endpoints asked, in order, without "/api/".
    QStringList endpoints() const
    {
        QStringList names;
        for (const FakeWebService::Request& request : m_web->requests()) {
            names.append(request.path.mid(5));
        }
        return names;
    }

    QJsonObject lastPairBody() const
    {
        const auto pairs = m_web->requestsTo(QStringLiteral("/api/pair"));
        return pairs.isEmpty() ? QJsonObject() : pairs.constLast().json();
    }

    GetVaultKeyResponse recoveryAnswer(const LoginId& loginId)
    {
        RecoveryWebClient recovery(m_web->makeClient());
        return await(recovery.getRecoveryKey(loginId));
    }

    Scene scene()
    {
        const LoginResponse vaultless = m_keys->seedAccountWithoutVault();
        const FakeKeyService::VaultedSeed vaulted = m_keys->seedVaultedAccount();
        m_keys->addKey(
            vaulted.login.userId, KeyServiceBlueSerial.text(), KeyServiceBlueKey, localLock(), QStringLiteral("Blue"));
        const GetVaultKeyResponse fromRecovery = recoveryAnswer(vaulted.login.loginId);
        const GetVaultKeyResponse forBlue
            = await(m_vaultWeb->getVaultKey(vaulted.login.userId, localLock(), KeyServiceBlueSerial));
        const PEM::PublicKey publicKey = await(m_vaultWeb->getVaultPublicKey(vaulted.login.userId)).rsaPublicKey;
        auto blue = std::make_shared<Fob>(QStringLiteral("Blue"), vaulted.login.userId, KeyServiceBlueSerial,
            EncryptionKey(AESKey(KeyServiceBlueKey)), 0.0, FirmwareVersion(731));
        for (const UserId& id : { vaultless.userId, vaulted.login.userId }) {
            m_cachedKeys->saveCachedKeyData({ StaleKek, SpareSerial, id });
        }
        m_web->clearRequests();
        return { *m_service, vaultless, vaulted, fromRecovery, forBlue, publicKey, blue, localLock(),
            m_keys->seededKek(vaulted.login.userId) };
    }

    // Moves the injected clock on by each retry wait as soon as one is running, until `done`.
    void advanceWaitsUntil(const std::function<bool()>& done)
    {
        while (!done()) {
            QTRY_VERIFY_WITH_TIMEOUT(done() || m_clock->activeTimerCount() > 0, 10000);
            if (m_clock->activeTimerCount() > 0) {
                m_clock->advance(3s);
            }
        }
    }

    void operationTable()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Expected>("expected");

        const auto fresh = [] { return EncryptionKey(AESKey(QByteArray(16, 'p'))); };
        QTest::newRow("registerComputerKey") << Operation([](Scene& s) {
            await(s.service.registerComputerKey(s.vaultless));
            return s.vaultless.userId;
        }) << Expected { true, {}, 200, true, true };
        QTest::newRow("createVaultKey") << Operation([fresh](Scene& s) {
            await(s.service.createVaultKey(
                SpareSerial, fresh(), s.vaultless, QStringLiteral("Gift"), FirmwareVersion(99), true));
            return s.vaultless.userId;
        }) << Expected { false, QStringLiteral("Gift"), 99, true, true };
        QTest::newRow("recoverComputerKey") << Operation([](Scene& s) {
            await(s.service.recoverComputerKey(s.vaulted.recoveryKey, s.vaulted.login, s.recoveryAnswer, s.publicKey));
            return s.vaulted.login.userId;
        }) << Expected { true, {}, 200, true, true };
        QTest::newRow("pairWithRecoveryKey") << Operation([fresh](Scene& s) {
            await(s.service.pairWithRecoveryKey(s.vaulted.recoveryKey, SpareSerial, fresh(), s.vaulted.login,
                s.recoveryAnswer, s.publicKey, QStringLiteral("Spare"), FirmwareVersion(412)));
            return s.vaulted.login.userId;
        }) << Expected { false, QStringLiteral("Spare"), 412, true, true };
        QTest::newRow("addComputerAsKey") << Operation([](Scene& s) {
            await(s.service.addComputerAsKey(
                { s.kek, KeyServiceBlueSerial, s.vaulted.login.userId }, s.publicKey, s.vaulted.login));
            return s.vaulted.login.userId;
        }) << Expected { true, {}, 200, false, false };
        QTest::newRow("pairKey with an opened vault key") << Operation([](Scene& s) {
            const DecryptedVaultKey opened = VaultKeyService::decryptVaultKey(s.blueAnswer, s.blue->encryptionKey());
            await(s.service.pairKey(s.blue, opened, s.vaulted.login, s.publicKey));
            return s.vaulted.login.userId;
        }) << Expected { false, QStringLiteral("Blue"), 731, true, true };
        QTest::newRow("pairKey with cached key data") << Operation([](Scene& s) {
            await(s.service.pairKey(
                s.blue, CachedKeyData { s.kek, KeyServiceBlueSerial, s.vaulted.login.userId }, s.vaulted.login, false));
            return s.vaulted.login.userId;
        }) << Expected { false, QStringLiteral("Blue"), 731, false, false };
        QTest::newRow("pairKey with the key's answer") << Operation([](Scene& s) {
            await(s.service.pairKey(s.blue, s.blueAnswer, s.vaulted.login, s.publicKey));
            return s.vaulted.login.userId;
        }) << Expected { false, QStringLiteral("Blue"), 731, true, true };
        QTest::newRow("pairKeyAtLock") << Operation([](Scene& s) {
            await(s.service.pairKeyAtLock(s.localLock, s.vaulted.login, KeyServiceBlueSerial, s.blue->encryptionKey()));
            return s.vaulted.login.userId;
        }) << Expected { true, {}, 200, true, false };
        QTest::newRow("pairKeyByLogin") << Operation([](Scene& s) {
            await(
                s.service.pairKeyByLogin(s.localLock, s.vaulted.login, KeyServiceBlueSerial, s.blue->encryptionKey()));
            return s.vaulted.login.userId;
        }) << Expected { true, {}, 200, true, false };
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_web = std::make_unique<FakeWebService>();
        m_keys = std::make_unique<FakeKeyService>(*m_web);
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_cachedKeys = std::make_shared<CachedKeyStore>(m_keychain);
        m_localLockId = std::make_shared<LocalLockId>(m_keychain);
        m_vaultWeb = std::make_shared<VaultWebClient>(m_web->makeClient());
        m_clock = std::make_unique<ManualClock>();
        m_service = std::make_shared<VaultKeyService>(m_vaultWeb, std::make_shared<SetupWebClient>(m_web->makeClient()),
            m_cachedKeys, m_localLockId, *m_clock, &test::fixtureKeyPair);
    }

    void cleanup()
    {
        m_service.reset();
        m_vaultWeb.reset();
        m_keys.reset();
        m_web.reset();
    }

    void eachOperationSendsItsKeysNameAndWritesTheCacheOnlyWhenItSays_data() { operationTable(); }
    void eachOperationSendsItsKeysNameAndWritesTheCacheOnlyWhenItSays()
    {
        QFETCH(Operation, operation);
        QFETCH(Expected, expected);
        Scene s = scene();

        const UserId userId = operation(s);

        const QJsonObject pair = lastPairBody();
        QCOMPARE(pair.value("keyName").toString(),
            expected.computerName ? DeviceInfo::name(s.vaulted.login) : expected.keyName);
        QCOMPARE(pair.value("keyFirmwareVersion").toInt(), expected.firmware);
        QCOMPARE(pair.value("isFirstTime").toBool(), expected.isFirstTime);
        const std::optional<CachedKeyData> cached = m_cachedKeys->cachedKeyData(userId);
        QVERIFY(cached);
        if (expected.writesCache) {
            QCOMPARE(cached->serialNumber.text(), pair.value("keyId").toString());
            QVERIFY(cached->KEK != StaleKek);
        } else {
            QCOMPARE(cached->serialNumber, SpareSerial);
            QCOMPARE(cached->KEK, StaleKek);
        }
        QCOMPARE(m_cachedKeys->count(), 2);
    }

    void aRefusedPairingWritesNoCachedKeyData_data() { operationTable(); }
    void aRefusedPairingWritesNoCachedKeyData()
    {
        QFETCH(Operation, operation);
        Scene s = scene();
        m_keys->failNext(QStringLiteral("pair"), FakeKeyService::UserNotLoggedIn);

        UserId userId = s.vaulted.login.userId;
        const auto code = test::thrownCode<SetupError>([&] { userId = operation(s); });

        QCOMPARE(code, SetupErrorCode::userNotLoggedIn);
        for (const CachedKeyData& cached : m_cachedKeys->allItems()) {
            QCOMPARE(cached.serialNumber, SpareSerial);
            QCOMPARE(cached.KEK, StaleKek);
        }
        // The lock install registered before the pairing stays registered.
        QVERIFY(m_keys->locks(s.vaulted.login.userId).contains(localLock())
            || m_keys->locks(s.vaultless.userId).contains(localLock()));
    }

    void aComputerKeyOfANewVaultOpensItsVaultThroughTheLocalCredential()
    {
        const LoginResponse login = m_keys->seedAccountWithoutVault();

        const std::shared_ptr<User> user = await(m_service->registerComputerKey(login));

        QCOMPARE(
            endpoints(), QStringList({ "dezuziduze/get-key-sn", "initiate-pair", "register-lock-install", "pair" }));
        QVERIFY(m_keys->hasVault(login.userId));
        QCOMPARE(user->serialNumber()->text(), m_keys->issuedSerialNumbers().constFirst());
        QCOMPARE(m_cachedKeys->cachedKeyData(login.userId)->serialNumber, *user->serialNumber());
        // The vault created here opens like any other, with the credential this computer now holds.
        const auto userStore = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        VaultSessionAggregator sessions(user, m_vaultWeb, m_localLockId, userStore);
        await(sessions.openSession());
        QCOMPARE(m_keys->openedSessions(), 1);
        QCOMPARE(sessions.vaultKey()->KEK(), m_cachedKeys->cachedKeyData(login.userId)->KEK);
    }

    void aNewVaultKeyHasFreshNonces()
    {
        const LoginResponse first = m_keys->seedAccountWithoutVault(QStringLiteral("one@example.com"));
        const LoginResponse second = m_keys->seedAccountWithoutVault(QStringLiteral("two@example.com"));
        await(m_service->registerComputerKey(first));
        await(m_service->registerComputerKey(second));

        const auto nonceOf = [](const QJsonObject& sealed) { return sealed.value("nonce").toString(); };
        const QJsonObject one = m_keys->vaultKey(first.userId).value("privateKey").toObject();
        const QJsonObject two = m_keys->vaultKey(second.userId).value("privateKey").toObject();
        QCOMPARE(QByteArray::fromBase64(nonceOf(one).toLatin1()).size(), 16);
        QVERIFY(nonceOf(one) != nonceOf(two));
        QVERIFY(nonceOf(m_keys->sealedKek(first.userId, m_keys->issuedSerialNumbers()[0]))
            != nonceOf(m_keys->sealedKek(second.userId, m_keys->issuedSerialNumbers()[1])));
    }

    void rePairingUploadsTheFetchedPrivateKeyAsItWasAndAFreshKekNonce()
    {
        Scene s = scene();
        const QJsonObject before = m_keys->sealedKek(s.vaulted.login.userId, KeyServiceBlueSerial.text());

        await(m_service->pairKey(s.blue, s.blueAnswer, s.vaulted.login, s.publicKey));

        const QJsonObject uploaded = lastPairBody().value("vaultKey").toObject();
        QCOMPARE(uploaded.value("privateKey"), m_keys->vaultKey(s.vaulted.login.userId).value("privateKey"));
        QVERIFY(lastPairBody().value("KEK").toObject().value("nonce") != before.value("nonce"));
        // The re-sealed KEK still opens with the key's own encryption key.
        const auto sealed = GCMObject<KeyEncryptionKey>::fromJson(lastPairBody().value("KEK").toObject());
        QCOMPARE(decrypt(s.blue->encryptionKey(), sealed), m_keys->seededKek(s.vaulted.login.userId));
    }

    void recoverComputerKeyOpensTheSeededVaultFromItsCode()
    {
        Scene s = scene();

        const std::shared_ptr<User> user = await(
            m_service->recoverComputerKey(s.vaulted.recoveryKey, s.vaulted.login, s.recoveryAnswer, s.publicKey));

        QCOMPARE(
            endpoints(), QStringList({ "dezuziduze/get-key-sn", "initiate-pair", "register-lock-install", "pair" }));
        QCOMPARE(m_cachedKeys->cachedKeyData(s.vaulted.login.userId)->KEK, m_keys->seededKek(s.vaulted.login.userId));
        const auto userStore = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        VaultSessionAggregator sessions(user, m_vaultWeb, m_localLockId, userStore);
        await(sessions.openSession());
        QCOMPARE(m_keys->openedSessions(), 1);
    }

    void aWrongRecoveryCodeCostsNoSerialNumber()
    {
        Scene s = scene();
        const RecoveryKey wrong(QByteArray(16, 'w'));

        const auto code = test::thrownCode<AesCipherError>(
            [&] { await(m_service->recoverComputerKey(wrong, s.vaulted.login, s.recoveryAnswer, s.publicKey)); });

        QVERIFY(code);
        QCOMPARE(endpoints(), QStringList());
        QVERIFY(m_keys->issuedSerialNumbers().isEmpty());
    }

    void openVaultSessionIsSignedAndAWrongKekNeverOpens_data()
    {
        QTest::addColumn<bool>("rightKek");
        QTest::newRow("cached KEK opens") << true;
        QTest::newRow("stale KEK") << false;
    }
    void openVaultSessionIsSignedAndAWrongKekNeverOpens()
    {
        QFETCH(bool, rightKek);
        Scene s = scene();
        const KeyEncryptionKey kek = rightKek ? m_keys->seededKek(s.vaulted.login.userId) : StaleKek;

        const auto code = test::thrownCode<AesCipherError>([&] {
            await(m_service->openVaultSession(localLock(), { kek, KeyServiceBlueSerial, s.vaulted.login.userId }));
        });

        QCOMPARE(code.has_value(), !rightKek);
        QStringList expected { "register-vault-session", "get-vault-key" };
        if (rightKek) {
            expected.append("open-vault-session");
        }
        QCOMPARE(endpoints(), expected);
        QCOMPARE(m_keys->openedSessions(), rightKek ? 1 : 0);
    }

    void thePairingKeyComesFromTheServicesKey_data()
    {
        QTest::addColumn<bool>("lineBreaks");
        QTest::addColumn<std::optional<QByteArray>>("privKey");
        QTest::addColumn<bool>("usable");
        QTest::newRow("SEC 1 DER") << false << std::optional<QByteArray>() << true;
        QTest::newRow("SEC 1 DER in lines") << true << std::optional<QByteArray>() << true;
        QTest::newRow("not a key") << false << std::optional<QByteArray>(QByteArray(40, 'x')) << false;
    }
    void thePairingKeyComesFromTheServicesKey()
    {
        QFETCH(bool, lineBreaks);
        QFETCH(std::optional<QByteArray>, privKey);
        QFETCH(bool, usable);
        const LoginResponse login = m_keys->seedAccountWithoutVault();
        m_keys->setPrivKeyLineBreaks(lineBreaks);
        m_keys->setPrivKeyOverride(privKey);

        const auto code = test::thrownCode<VaultKeyServiceError>(
            [&] { await(m_service->createPairingKey(login.loginId, SpareSerial)); });

        QCOMPARE(code, usable ? std::nullopt : std::optional(VaultKeyServiceErrorCode::failedToCreatePairingKey));
        QCOMPARE(endpoints(), QStringList { "initiate-pair" });
    }

    void tooManySerialNumbersIsPassedOn()
    {
        const LoginResponse login = m_keys->seedAccountWithoutVault();
        m_keys->setSerialNumberLimit(0);

        const auto code = test::thrownCode<SetupError>([&] { await(m_service->registerComputerKey(login)); });

        QCOMPARE(code, SetupErrorCode::tooManySN);
        QCOMPARE(endpoints(), QStringList { "dezuziduze/get-key-sn" });
        QVERIFY(!m_cachedKeys->cachedKeyData(login.userId));
    }

    void pairKeyAtLockRetriesWhileTheKeyIsUnknown_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<int>("status");
        QTest::newRow("known at the third request") << 2 << int(FakeKeyService::UnknownKey);
        QTest::newRow("lock known at the second request") << 1 << int(FakeKeyService::UnknownLock);
        QTest::newRow("never known") << 11 << int(FakeKeyService::UnknownKey);
    }
    void pairKeyAtLockRetriesWhileTheKeyIsUnknown()
    {
        QFETCH(int, refusals);
        QFETCH(int, status);
        Scene s = scene();
        for (int i = 0; i < refusals; ++i) {
            m_keys->failNext(QStringLiteral("get-vault-key"), status);
        }
        const QDateTime start = m_clock->now();

        std::optional<CachedKeyData> result;
        std::optional<VaultKeyServiceErrorCode> failure;
        bool finished = false;
        auto run = [&]() -> QCoro::Task<> {
            try {
                auto task = m_service->pairKeyAtLock(
                    localLock(), s.vaulted.login, KeyServiceBlueSerial, s.blue->encryptionKey());
                result = co_await task;
            } catch (const VaultKeyServiceError& error) {
                failure = error.code();
            }
            finished = true;
        };
        auto running = run();
        advanceWaitsUntil([&] { return finished; });

        const int waits = std::min(refusals, 11);
        QCOMPARE(m_web->requestsTo("/api/get-vault-key").size(), std::min(refusals + 1, 11));
        QCOMPARE(test::logLines(u"Generic", LogLevel::Info),
            QStringList(waits, QStringLiteral("Failed to get vault key. Retring...")));
        QCOMPARE(start.secsTo(m_clock->now()), 3 * waits);
        if (refusals >= 11) {
            QCOMPARE(failure, VaultKeyServiceErrorCode::failedToGetVaultKey);
            QVERIFY(m_web->requestsTo("/api/pair").isEmpty());
        } else {
            QVERIFY(result);
            QCOMPARE(result->KEK, m_keys->seededKek(s.vaulted.login.userId));
            QCOMPARE(m_web->requestsTo("/api/pair").size(), 1);
        }
    }

    void pairKeyAtLockPassesOtherFailuresOnAtOnce_data()
    {
        QTest::addColumn<bool>("transport");
        QTest::newRow("login refused (-24)") << false;
        QTest::newRow("transport error") << true;
    }
    void pairKeyAtLockPassesOtherFailuresOnAtOnce()
    {
        QFETCH(bool, transport);
        Scene s = scene();
        if (transport) {
            m_web->on("POST", "/api/get-vault-key", FakeWebService::Response::raw(500, "down"));
        } else {
            m_keys->failNext(QStringLiteral("get-vault-key"), FakeKeyService::UserNotLoggedIn);
        }

        bool setupError = false;
        bool requestError = false;
        try {
            await(
                m_service->pairKeyAtLock(localLock(), s.vaulted.login, KeyServiceBlueSerial, s.blue->encryptionKey()));
        } catch (const SetupError& error) {
            setupError = error.code() == SetupErrorCode::userNotLoggedIn;
        } catch (const WebRequestError&) {
            requestError = true;
        }

        QCOMPARE(setupError, !transport);
        QCOMPARE(requestError, transport);
        QCOMPARE(endpoints(), QStringList { "get-vault-key" });
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error), QStringList { "Failed to get vault key <private>" });
        QCOMPARE(m_clock->activeTimerCount(), 0);
    }

    void aCancelledRetryWaitEndsPairKeyAtLock()
    {
        Scene s = scene();
        m_keys->failNext(QStringLiteral("get-vault-key"), FakeKeyService::UnknownKey);
        CancellationToken token;
        bool cancelled = false;
        bool finished = false;
        auto run = [&]() -> QCoro::Task<> {
            try {
                auto task = m_service->pairKeyAtLock(
                    localLock(), s.vaulted.login, KeyServiceBlueSerial, s.blue->encryptionKey(), token);
                co_await task;
            } catch (const CancellationError&) {
                cancelled = true;
            }
            finished = true;
        };
        auto running = run();
        QTRY_COMPARE(m_clock->activeTimerCount(), 1);

        token.cancel();

        QTRY_VERIFY(finished);
        QVERIFY(cancelled);
        QCOMPARE(endpoints(), QStringList { "get-vault-key" });
    }

    void noKeyMaterialReachesTheLogOrAnErrorText()
    {
        Scene s = scene();
        const RecoveryKey wrong(QByteArray(16, 'w'));
        QString errorText;
        try {
            await(m_service->recoverComputerKey(wrong, s.vaulted.login, s.recoveryAnswer, s.publicKey));
        } catch (const std::exception& error) {
            errorText = QString::fromUtf8(error.what());
        }
        const std::shared_ptr<User> user = await(m_service->registerComputerKey(s.vaultless));

        QStringList secrets { QString::fromLatin1(wrong.rawValue().toHex()),
            QString::fromLatin1(wrong.rawValue().toBase64()),
            QString::fromLatin1(user->encryptionKey()->rawValue().toHex()),
            QString::fromLatin1(user->encryptionKey()->rawValue().toBase64()),
            QString::fromLatin1(s.vaulted.recoveryKey.rawValue().toBase64()), s.vaultless.loginId.uuidString(),
            s.vaulted.login.loginId.uuidString() };
        QVERIFY(!errorText.isEmpty());
        for (const LogEntry& entry : LogStore::shared().entries(QDateTime())) {
            for (const QString& secret : secrets) {
                QVERIFY2(!entry.message.contains(secret, Qt::CaseInsensitive), qPrintable(entry.message));
            }
        }
        for (const QString& secret : secrets) {
            QVERIFY(!errorText.contains(secret, Qt::CaseInsensitive));
        }
    }
};

QTEST_GUILESS_MAIN(TestVaultKeyService)
#include "TestVaultKeyService.moc"
