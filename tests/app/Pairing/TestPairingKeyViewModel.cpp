#include <QTest>

#include "core/VaultSessions/VaultKeyService.h"
#include "app/KeyAuth/DiscoveredDevice.h"
#include "app/Pairing/PairingKeyViewModel.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "app/KeyAuth/KeyAuthCentralManagerProtocol.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/MockFobCentralManager.h"
#include "tests/support/RsaTestKeyPair.h"
#include "tests/support/RsaTestKeys.h"
#include "tests/support/SimulatedFob.h"
#include "tests/support/SilentCentralDelegate.h"
#include "tests/support/SimulatedPairingPeer.h"

using namespace quillmar;
using quillmar::test::FakeKeyService;
using quillmar::test::FakeWebService;
using quillmar::test::ManualClock;
using quillmar::test::SimulatedPairingPeer;
using RecoveryCode = PairingKeyViewModel::PairingError;

namespace {

const QString KeySerialText = QStringLiteral("A1:B2:C3:D4:E5:F6");

// A key-authentication central that takes its time: its additions never finish in the test.
class SlowKeyAuthCentral : public KeyAuthCentralManagerProtocol {
public:
    QCoro::Task<> addKey(std::shared_ptr<QuillmarGo> key) override
    {
        added.append(key);
        auto wait = m_clock.sleep(std::chrono::hours(1));
        co_await wait;
    }
    void deleteKey(const std::shared_ptr<QuillmarGo>&) override { }
    // Ends the additions still waiting, whose coroutines would otherwise hold their keys for good.
    void finish() { m_clock.advance(std::chrono::hours(1)); }
    QList<std::shared_ptr<QuillmarGo>> added;

private:
    ManualClock m_clock;
};

} // namespace

// The pairing screen's model, from the radio pairing to the next screen.
class TestPairingKeyViewModel : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_web;
    std::unique_ptr<FakeKeyService> m_keys;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::shared_ptr<CachedKeyStore> m_cachedKeys;
    std::shared_ptr<LocalLockId> m_localLockId;
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<VaultWebClient> m_vaultWeb;
    std::shared_ptr<SetupWebClient> m_setup;
    std::shared_ptr<VaultKeyService> m_vaultKeys;
    std::unique_ptr<platform::MemoryBluetoothRadio> m_radio;
    test::SilentCentralDelegate m_scannerDelegate;
    std::unique_ptr<platform::BluetoothCentralManager> m_scanner;
    std::unique_ptr<SimulatedPairingPeer> m_peer;
    ManualClock m_clock;
    MockFobCentralManager m_fobCentral;
    SlowKeyAuthCentral m_keyAuthCentral;
    LoginResponse m_login;

    std::shared_ptr<User> m_signedIn;
    std::optional<RecoveryCode> m_recovery;
    QString m_error;
    QString m_errorTitle;
    int m_outcomes = 0;

    std::unique_ptr<PairingKeyViewModel> makeModel(PairingMode mode, bool isFob = true)
    {
        const auto peripheral = m_radio->peripheral(QUuid::createUuid());
        test::SimulatedFob fob(*SerialNumber::fromString(KeySerialText), *EncryptionKey::throwaway(), 101,
            mode == PairingMode::firstTime ? KeyMode::firstTimePair : KeyMode::additionalPair);
        m_peer = std::make_unique<SimulatedPairingPeer>(
            *m_radio, peripheral, *SerialNumber::fromString(KeySerialText), fob.report());
        peripheral->setGattTable(m_peer->gattTable());
        auto device = std::make_shared<DiscoveredDevice>(QStringLiteral("Quillmar E5F6"), peripheral, *m_scanner, mode,
            -55, isFob ? std::optional(fob.manufacturerData()) : std::nullopt, std::nullopt, m_clock);
        auto central = std::make_unique<PairingCentralManager>(
            m_login, device, PairingCentralManager::Services { *m_radio, *m_setup, *m_userStore, m_clock });
        return std::make_unique<PairingKeyViewModel>(m_login, device, std::move(central),
            PairingKeyViewModel::Services { m_userStore, m_vaultWeb, m_cachedKeys, m_vaultKeys, m_localLockId,
                [this] { return &m_fobCentral; }, [this] { return &m_keyAuthCentral; } });
    }

    PairingKeyViewModel::Outcome outcome()
    {
        return { [this](const std::shared_ptr<User>& user) {
                    m_signedIn = user;
                    ++m_outcomes;
                },
            [this](const RecoveryCode& error) {
                m_recovery = error;
                ++m_outcomes;
            },
            [this](const Error& error) {
                m_error = error.userMessage();
                m_errorTitle = error.errorTitle();
                ++m_outcomes;
            } };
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
        m_setup = std::make_shared<SetupWebClient>(m_web->makeClient());
        m_vaultKeys = std::make_shared<VaultKeyService>(
            m_vaultWeb, m_setup, m_cachedKeys, m_localLockId, m_clock, &test::fixtureKeyPair);
        m_radio = std::make_unique<platform::MemoryBluetoothRadio>();
        m_scanner = m_radio->makeCentralManager(m_scannerDelegate);
        m_fobCentral.addedFobs.clear();
        m_keyAuthCentral.added.clear();
        m_signedIn.reset();
        m_recovery.reset();
        m_error.clear();
        m_errorTitle.clear();
        m_outcomes = 0;
    }

    void cleanup()
    {
        m_keyAuthCentral.finish();
        m_peer.reset();
        m_scanner.reset();
        m_radio.reset();
        m_vaultKeys.reset();
        m_keys.reset();
        m_web.reset();
    }

    // A first fob of an account without a vault: a new user with the key signs in, the fob central
    // hears of the fob, and a second start while the first runs changes nothing.
    void aFirstFobSignsANewUserIn()
    {
        m_login = m_keys->seedAccountWithoutVault();
        const auto model = makeModel(PairingMode::firstTime);
        model->pair(outcome());
        model->pair(outcome());
        QTRY_COMPARE(m_outcomes, 1);
        QVERIFY2(m_signedIn, qPrintable(m_error));
        QCOMPARE(m_signedIn->id(), m_login.userId);
        QCOMPARE(m_signedIn->keys().size(), 1);
        QCOMPARE(m_fobCentral.addedFobs.size(), 1);
        QCOMPARE(m_keys->sealedKek(m_login.userId, KeySerialText).isEmpty(), false);
        QCOMPARE(model->progress(), PairingCentralManager::Progress::fraction(0.3f + 6.0f / 10.0f));
        QCOMPARE(m_outcomes, 1);
    }

    // A phone key is handed to the key-authentication central and the sign-in does not wait for it.
    void aPhoneKeyIsHandedOnWithoutWaiting()
    {
        m_login = m_keys->seedAccountWithoutVault();
        const auto model = makeModel(PairingMode::firstTime, false);
        model->pair(outcome());
        QTRY_VERIFY(m_signedIn);
        QCOMPARE(m_keyAuthCentral.added.size(), 1);
        QVERIFY(m_fobCentral.addedFobs.isEmpty());
    }

    // When this computer cannot reach the vault, a first pairing asks for the recovery code before
    // the radio is touched.
    void aFirstPairingWithoutReachAsksForTheCodeFirst()
    {
        m_login = m_keys->seedVaultedAccount().login;
        const auto model = makeModel(PairingMode::firstTime);
        model->pair(outcome());
        QTRY_VERIFY(model->needToEnterRecoveryCode());
        QCOMPARE(m_radio->connectionAttempts(), 0);
        QCOMPARE(m_outcomes, 0);
        QVERIFY(!model->isPairing());
    }

    // Any other failure of the first-pairing check (here the server) is shown as it is: no recovery
    // code is asked for and the radio is never touched.
    void aFirstPairingCheckThatFailsOtherwiseReachesTheScreen()
    {
        m_login = m_keys->seedVaultedAccount().login;
        m_web->on("POST", QStringLiteral("/api/get-vault-public-key"), FakeWebService::Response::raw(500, "down"));
        const auto model = makeModel(PairingMode::firstTime);
        model->pair(outcome());
        QTRY_COMPARE(m_outcomes, 1);
        QVERIFY2(!m_error.isEmpty(), "the failure reaches the error handler");
        QCOMPARE(m_web->requestsTo(QStringLiteral("/api/get-vault-public-key")).size(), 1);
        QVERIFY(!m_recovery);
        QVERIFY(!model->needToEnterRecoveryCode());
        QCOMPARE(m_radio->connectionAttempts(), 0);
        QVERIFY(!model->isPairing());
    }

    // A keychain that cannot give this computer's lock id ends a first pairing with a clear error,
    // before the service or the radio is asked anything.
    void aFirstPairingWithoutALockIdStopsWithAnError()
    {
        m_login = m_keys->seedVaultedAccount().login;
        const auto model = makeModel(PairingMode::firstTime);
        const qsizetype requestsBefore = m_web->requests().size();
        m_keychain->failAlways(platform::MemoryKeychain::Call::Data);
        model->pair(outcome());
        QTRY_COMPARE(m_outcomes, 1);
        QCOMPARE(m_error, QStringLiteral("This computer's lock id could not be read from the keychain"));
        QCOMPARE(m_web->requests().size(), requestsBefore);
        QCOMPARE(m_radio->connectionAttempts(), 0);
        QVERIFY(!model->isPairing());
    }

    // A key whose own encryption key cannot open the vault key leads to the recovery page with it.
    void anAdditionalKeyThatCannotOpenTheVaultLeadsToTheRecoveryPage()
    {
        const auto pairingKey = *EllipticCurve::generateKeyPair();
        m_keys->setPrivKeyOverride(QByteArray::fromHex("30770201010420") + pairingKey.privateKey());
        m_login = m_keys->seedVaultedAccount().login;
        m_keys->addKey(m_login.userId, KeySerialText, QByteArray(16, 'o'), *m_localLockId->value());
        const auto model = makeModel(PairingMode::additional);
        m_peer->holdKeyAgreedWith(pairingKey.publicKey());
        model->pair(outcome());
        QTRY_COMPARE(m_outcomes, 1);
        QVERIFY2(m_recovery, qPrintable(m_error));
        QCOMPARE(m_recovery->code(), RecoveryCode::Code::needRecoveryCode);
        QCOMPARE(m_recovery->isFirstTime(), false);
        QVERIFY(m_recovery->key());
        QVERIFY(m_recovery->publicKey());
        // Not added anywhere until the recovery code finishes the pairing.
        QVERIFY(m_recovery->user()->keys().isEmpty());
        QVERIFY(m_fobCentral.addedFobs.isEmpty());
    }

    // The check before the radio finds the vault open with the cached key data, but after the radio
    // pairing the vault's key cannot be handed to the new key (here the service refuses the pair
    // request): the recovery page takes over, as a first pairing, with the key not yet added.
    void aFirstPairingWhoseVaultKeyCannotFollowLeadsToTheRecoveryPage()
    {
        const QString oldSerial = QStringLiteral("0A:0B:0C:0D:0E:0F");
        m_login = m_keys->seedVaultedAccount().login;
        m_keys->addKey(m_login.userId, oldSerial, QByteArray(16, 'k'), *m_localLockId->value());
        m_cachedKeys->saveCachedKeyData(
            { m_keys->seededKek(m_login.userId), *SerialNumber::fromString(oldSerial), m_login.userId });
        m_web->on("PUT", QStringLiteral("/api/pair"), FakeWebService::Response::envelope(-1));
        const auto model = makeModel(PairingMode::firstTime);
        model->pair(outcome());
        QTRY_COMPARE(m_outcomes, 1);
        QVERIFY2(m_recovery, qPrintable(m_error));
        QCOMPARE(m_recovery->code(), RecoveryCode::Code::needRecoveryCode);
        QCOMPARE(m_recovery->isFirstTime(), true);
        QVERIFY(m_recovery->publicKey());
        QVERIFY(m_radio->connectionAttempts() > 0);
        QVERIFY(!model->needToEnterRecoveryCode());
        QVERIFY(m_recovery->user()->keys().isEmpty());
        QVERIFY(m_fobCentral.addedFobs.isEmpty());
    }

    // A radio failure reaches the screen as it is, title and all.
    void aRadioFailureReachesTheScreen()
    {
        m_login = m_keys->seedAccountWithoutVault();
        const auto model = makeModel(PairingMode::firstTime);
        m_peer->setFault(SimulatedPairingPeer::Fault::statusRejected);
        model->pair(outcome());
        QTRY_COMPARE(m_outcomes, 1);
        QCOMPARE(m_error, QStringLiteral("Paired to Another Account (Failed to verify fob key)"));
        QCOMPARE(m_errorTitle, QStringLiteral("Pairing Central Error"));
        QVERIFY(!model->isPairing());
    }
};

QTEST_GUILESS_MAIN(TestPairingKeyViewModel)
#include "TestPairingKeyViewModel.moc"
