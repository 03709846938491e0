#include <QTest>

#include "app/KeyAuth/PairingPeripheralManager.h"
#include "core/VaultSessions/VaultKeyService.h"
#include "app/Pairing/PairingLockViewModel.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "base/LogStore.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/SerialNumberStore.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PairingPhoneCentral.h"
#include "tests/support/RsaTestKeyPair.h"

using namespace quillmar;
using namespace std::chrono_literals;
using quillmar::test::FakeKeyService;
using quillmar::test::FakeWebService;
using quillmar::test::ManualClock;
using quillmar::test::PairingPhoneCentral;
using ProgressKind = PairingLockViewModelProtocol::Progress::Kind;

namespace {

const QString LockSerialText = QStringLiteral("A1:B2:C3:D4:E5:F6");
const QString FailureLine = QStringLiteral("Failed to setup local lock with cached key data. Deleting cached KEK...");

SerialNumber serial()
{
    return *SerialNumber::fromString(LockSerialText);
}

// A key this computer already shares with the account's phone keys: its own key pair and salt.
EncryptionKey sharedKey()
{
    const auto phone = *EllipticCurve::generateKeyPair();
    const auto lock = *EllipticCurve::generateKeyPair();
    const Salt salt = makeSalt();
    return EncryptionKey(lock.deriveKey(phone.publicKey(), salt)->aesKey(), salt, lock);
}

} // namespace

// Pairing this computer as a lock, against the fake service and a phone on the simulated radio: the
// key material it gathers first, the pairing, and the set-up at the service after it.
class TestPairingLockViewModel : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_web;
    std::unique_ptr<FakeKeyService> m_keys;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::shared_ptr<UserStore> m_users;
    std::shared_ptr<CachedKeyStore> m_cachedKeys;
    std::shared_ptr<SerialNumberStore> m_serialNumbers;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<VaultKeyService> m_vaultKeys;
    std::shared_ptr<platform::MemoryBluetoothRadio> m_radio;
    std::unique_ptr<PairingLockViewModel> m_model;
    LoginResponse m_login;
    LockId m_lockId;

    std::shared_ptr<User> m_paired;
    std::exception_ptr m_failure;
    bool m_finished = false;
    QList<ProgressKind> m_progressKinds;

    void makeModel()
    {
        PairingLockViewModel::Services services;
        services.userStore = m_users;
        services.setupWeb = std::make_shared<SetupWebClient>(m_web->makeClient());
        services.vaultWeb = std::make_shared<VaultWebClient>(m_web->makeClient());
        services.vaultKeys = m_vaultKeys;
        services.serialNumbers = m_serialNumbers;
        services.cachedKeys = m_cachedKeys;
        const std::shared_ptr<platform::BluetoothRadio> radio = m_radio;
        services.radio = [radio] { return radio; };
        services.clock = m_clock;
        m_model = std::make_unique<PairingLockViewModel>(m_login, m_lockId, std::move(services));
        connect(m_model.get(), &PairingLockViewModelProtocol::progressChanged, this,
            [this] { m_progressKinds.append(m_model->progress().kind); });
    }

    // Starts the pairing and lets it run until this computer advertises for the phone.
    void startPairing()
    {
        makeModel();
        [](TestPairingLockViewModel* test) -> QCoro::Task<> {
            try {
                auto pairing = test->m_model->pairRemoteLock();
                test->m_paired = co_await pairing;
            } catch (...) {
                test->m_failure = std::current_exception();
            }
            test->m_finished = true;
        }(this);
    }

    bool advertising() const
    {
        return !m_radio->advertisements().isEmpty()
            && m_radio->advertisements().constFirst().localName.startsWith(u"QMG");
    }

    // The service learns the key the phone paired with, as the phone's application tells it, and the
    // computer's set-up finds it on one of its retries.
    void serviceLearnsKey(const EncryptionKey& key)
    {
        m_keys->addKey(m_login.userId, LockSerialText, key.rawValue(), m_lockId);
        for (int round = 0; round < 12 && !m_finished; ++round) {
            // The next try waits on the clock once the last one has been answered.
            QTRY_VERIFY(m_finished || m_clock->activeTimerCount() > 0);
            m_clock->advance(3s);
        }
        QTRY_VERIFY(m_finished);
    }

    QString failureText() const
    {
        try {
            if (m_failure) {
                std::rethrow_exception(m_failure);
            }
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_web = std::make_unique<FakeWebService>();
        m_keys = std::make_unique<FakeKeyService>(*m_web);
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_users = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        m_cachedKeys = std::make_shared<CachedKeyStore>(m_keychain);
        m_serialNumbers = std::make_shared<SerialNumberStore>(m_keychain);
        m_clock = std::make_shared<ManualClock>();
        m_vaultKeys = std::make_shared<VaultKeyService>(std::make_shared<VaultWebClient>(m_web->makeClient()),
            std::make_shared<SetupWebClient>(m_web->makeClient()), m_cachedKeys,
            std::make_shared<LocalLockId>(m_keychain), *m_clock, &test::fixtureKeyPair);
        m_radio = std::make_shared<platform::MemoryBluetoothRadio>();
        m_lockId = LockId(LowercaseUUID(QUuid::createUuid()));
        m_paired.reset();
        m_failure = nullptr;
        m_finished = false;
        m_progressKinds.clear();
    }

    void cleanup()
    {
        m_model.reset();
        m_radio.reset();
        m_vaultKeys.reset();
        m_keys.reset();
        m_web.reset();
    }

    // A signed-in user with a serial number and this computer's key reaches the phone without a
    // request; the phone pairs again with that key, the lock joins the user and the key data is kept.
    void aKnownKeyPairsWithoutAskingFirst()
    {
        m_login = m_keys->seedVaultedAccount().login;
        const EncryptionKey key = sharedKey();
        const auto user = User::make(m_login, serial(), key);
        m_users->addUser(user);
        m_web->clearRequests();
        startPairing();
        QTRY_VERIFY(advertising());
        QVERIFY(m_web->requests().isEmpty());
        QCOMPARE(m_radio->advertisements().constFirst().localName, QStringLiteral("QMG1E5F6"));

        PairingPhoneCentral phone(*m_radio);
        QVERIFY2(phone.pairAdditional(key), qPrintable(phone.failure()));
        serviceLearnsKey(key);
        QVERIFY2(m_paired, qPrintable(failureText()));
        QCOMPARE(m_paired, user);
        QCOMPARE(user->locks().size(), 1);
        QCOMPARE(user->locks().constFirst()->id(), m_lockId);
        QCOMPARE(user->locks().constFirst()->centralId().rawValue().uuid(), phone.identifier());
        QVERIFY(m_cachedKeys->cachedKeyData(m_login.userId));
        QVERIFY(m_progressKinds.contains(ProgressKind::progress));
        QCOMPARE(m_progressKinds.constLast(), ProgressKind::finishing);
    }

    // Nobody signed in here: the serial number comes from the service and is kept before the phone is
    // asked; the phone's pairing makes the user, with the lock and the received key.
    void aFirstPairingMakesTheUser()
    {
        m_login = m_keys->seedVaultedAccount().login;
        startPairing();
        QTRY_VERIFY(advertising());
        QCOMPARE(m_web->requestsTo(QStringLiteral("/api/dezuziduze/get-key-sn")).size(), 1);
        const std::optional<SerialNumber> issued = m_serialNumbers->serialNumber(m_login.userId);
        QVERIFY(issued);
        QVERIFY(m_radio->advertisements().constFirst().localName.endsWith(issued->last4DigitSerialNumber()));
        QVERIFY(m_radio->advertisements().constFirst().localName.startsWith(u"QMG0"));

        PairingPhoneCentral phone(*m_radio);
        const std::optional<EncryptionKey> key = phone.pairFirstTime();
        QVERIFY2(key, qPrintable(phone.failure()));
        m_keys->addKey(m_login.userId, issued->text(), key->rawValue(), m_lockId);
        for (int round = 0; round < 12 && !m_finished; ++round) {
            // The next try waits on the clock once the last one has been answered.
            QTRY_VERIFY(m_finished || m_clock->activeTimerCount() > 0);
            m_clock->advance(3s);
        }
        QTRY_VERIFY(m_finished);
        QVERIFY2(m_paired, qPrintable(failureText()));
        QCOMPARE(m_users->getUserForEmail(m_login.email), m_paired);
        QCOMPARE(m_paired->encryptionKey()->rawValue(), key->rawValue());
        QCOMPARE(m_paired->serialNumber(), issued);
        QCOMPARE(m_paired->locks().size(), 1);
    }

    // Key data whose KEK no longer opens the vault is dropped, and the pairing goes on as a first one.
    void aStaleCachedKeyIsDeleted()
    {
        m_login = m_keys->seedVaultedAccount().login;
        m_serialNumbers->saveSerialNumber(serial(), m_login.userId);
        m_keys->addKey(m_login.userId, LockSerialText, QByteArray(16, 'k'), m_lockId);
        m_cachedKeys->saveCachedKeyData({ KeyEncryptionKey(QByteArray(32, 'w')), serial(), m_login.userId });
        startPairing();
        QTRY_VERIFY(advertising());
        QCOMPARE(test::logLines(QMLogger::generic().category(), LogLevel::Error).count(FailureLine), 1);
        QVERIFY(!m_cachedKeys->cachedKeyData(m_login.userId));
        QVERIFY(m_radio->advertisements().constFirst().localName.startsWith(u"QMG0"));
    }

    // An account without a vault has no key for this computer to bring: a first pairing, no error.
    void noVaultMeansNoKey()
    {
        m_login = m_keys->seedAccountWithoutVault();
        m_serialNumbers->saveSerialNumber(serial(), m_login.userId);
        m_cachedKeys->saveCachedKeyData({ KeyEncryptionKey(QByteArray(32, 'w')), serial(), m_login.userId });
        startPairing();
        QTRY_VERIFY(advertising());
        QVERIFY(m_radio->advertisements().constFirst().localName.startsWith(u"QMG0"));
        QVERIFY(m_cachedKeys->cachedKeyData(m_login.userId));
        QCOMPARE(m_web->requestsTo(QStringLiteral("/api/get-vault-public-key")).size(), 1);
    }

    // Leaving the screen cancels quietly; the peripheral stays ten seconds more.
    void leavingCancelsAndReleasesLater()
    {
        m_login = m_keys->seedAccountWithoutVault();
        m_serialNumbers->saveSerialNumber(serial(), m_login.userId);
        startPairing();
        QTRY_VERIFY(advertising());
        m_model->stopPairing();
        QTRY_VERIFY(m_finished);
        try {
            std::rethrow_exception(m_failure);
        } catch (const PairingLockViewModelProtocol::PairingError& error) {
            QCOMPARE(error.code(), PairingLockViewModelProtocol::PairingError::Code::userCancelled);
        } catch (...) {
            QFAIL("not a cancellation");
        }
        QVERIFY(test::logLines(QMLogger::generic().category(), LogLevel::Error).isEmpty());
        QVERIFY(m_model->pairingManager());
        m_clock->advance(9999ms);
        QVERIFY(m_model->pairingManager());
        m_clock->advance(1ms);
        QVERIFY(!m_model->pairingManager());
        QVERIFY(m_radio->advertisements().isEmpty());
    }

    // The screen shown again starts over: the pairing before ends as called off, and its delayed
    // release leaves the new peripheral alone.
    void aRestartKeepsTheNewPeripheral()
    {
        m_login = m_keys->seedAccountWithoutVault();
        m_serialNumbers->saveSerialNumber(serial(), m_login.userId);
        startPairing();
        QTRY_VERIFY(advertising());
        m_model->stopPairing();
        QTRY_VERIFY(m_finished);
        bool againFinished = false;
        [](PairingLockViewModel* model, bool* finished) -> QCoro::Task<> {
            try {
                auto pairing = model->pairRemoteLock();
                co_await pairing;
            } catch (...) {
            }
            *finished = true;
        }(m_model.get(), &againFinished);
        QTRY_VERIFY(advertising());
        m_clock->advance(PairingLockViewModel::ReleaseDelay);
        QVERIFY(m_model->pairingManager());
        QVERIFY(advertising());
        QVERIFY(!againFinished);
        m_model.reset();
        QTRY_VERIFY(againFinished);
    }

    // A phone that breaks the exchange ends the pairing with its error, logged, and the peripheral
    // stops at once.
    void aFailedPairingIsLoggedAndStopped()
    {
        m_login = m_keys->seedAccountWithoutVault();
        m_serialNumbers->saveSerialNumber(serial(), m_login.userId);
        startPairing();
        QTRY_VERIFY(advertising());
        PairingPhoneCentral phone(*m_radio);
        QCOMPARE(phone.writeControlPoint(QByteArray(1, '\x07')).result, 6);
        QTRY_VERIFY(m_finished);
        QCOMPARE(failureText(), QStringLiteral("Unknown Command 07"));
        QCOMPARE(test::logLines(QMLogger::generic().category(), LogLevel::Error),
            QStringList { QStringLiteral("Failed to pair a lock: Unknown Command 07") });
        QCOMPARE(m_radio->advertisements().constFirst().localName, QStringLiteral("Dummy"));
        QVERIFY(!m_users->getUserForEmail(m_login.email));
    }
};

QTEST_GUILESS_MAIN(TestPairingLockViewModel)
#include "TestPairingLockViewModel.moc"
