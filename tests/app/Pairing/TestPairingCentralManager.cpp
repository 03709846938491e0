#include <QCoreApplication>
#include <QTest>

#include "app/KeyAuth/DiscoveredDevice.h"
#include "app/Pairing/PairingCentralManager.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/Bytes.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "core/KeyDevices/SerialNumber.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QueueDrained.h"
#include "tests/support/SimulatedFob.h"
#include "tests/support/SilentCentralDelegate.h"
#include "tests/support/SimulatedPairingPeer.h"

using namespace quillmar;
using quillmar::test::FakeKeyService;
using quillmar::test::FakeWebService;
using quillmar::test::ManualClock;
using quillmar::test::SimulatedFob;
using quillmar::test::SimulatedPairingPeer;
using Fault = SimulatedPairingPeer::Fault;
using Progress = PairingCentralManager::Progress;
using PairingError = PairingCentralManager::PairingError;

namespace {

const QString SerialText = QStringLiteral("A1:B2:C3:D4:E5:F6");

// A SEC 1 private key as the web service frames it: only the version and the key's octet string
// matter to the reader.
QByteArray derFramed(const EllipticCurve& keyPair)
{
    return QByteArray::fromHex("30770201010420") + keyPair.privateKey();
}

} // namespace

namespace quillmar {
// Names the reports in a failed comparison.
char* toString(const PairingCentralManager::Progress& progress)
{
    return progress.kind == PairingCentralManager::Progress::Kind::waitingGeneratingKey
        ? qstrdup("waiting")
        : qstrdup(QByteArray::number(progress.value).constData());
}
} // namespace quillmar

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(std::optional<ControlPoint>)

// The pairing central against a simulated key on the memory radio and the fake web service.
class TestPairingCentralManager : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_web;
    std::unique_ptr<FakeKeyService> m_keys;
    std::unique_ptr<SetupWebClient> m_setup;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::unique_ptr<UserStore> m_userStore;
    std::unique_ptr<platform::MemoryBluetoothRadio> m_radio;
    test::SilentCentralDelegate m_scannerDelegate;
    std::unique_ptr<platform::BluetoothCentralManager> m_scanner;
    std::shared_ptr<platform::MemoryBluetoothPeripheral> m_peripheral;
    std::unique_ptr<SimulatedPairingPeer> m_peer;
    ManualClock m_clock { QDateTime(QDate(2026, 3, 1), QTime(12, 0, 30), Qt::UTC) };
    LoginResponse m_login;

    QList<Progress> m_progress;
    std::optional<PairingCentralManager::Result> m_result;
    int m_completions = 0;

    // A fob advertising for pairing in `mode`, or a phone key when `isFob` is false.
    std::shared_ptr<DiscoveredDevice> makeDevice(
        PairingMode mode, bool isFob = true, std::optional<QString> peripheralName = std::nullopt)
    {
        m_peripheral = m_radio->peripheral(QUuid::createUuid());
        m_peripheral->setName(peripheralName);
        SimulatedFob fob(*SerialNumber::fromString(SerialText), *EncryptionKey::throwaway(), 101,
            mode == PairingMode::firstTime ? KeyMode::firstTimePair : KeyMode::additionalPair);
        m_peer = std::make_unique<SimulatedPairingPeer>(
            *m_radio, m_peripheral, *SerialNumber::fromString(SerialText), fob.report());
        std::optional<ManufacturerData> advertisement;
        if (isFob) {
            advertisement = fob.manufacturerData();
        }
        return std::make_shared<DiscoveredDevice>(
            QStringLiteral("Quillmar E5F6"), m_peripheral, *m_scanner, mode, -55, advertisement, std::nullopt, m_clock);
    }

    std::unique_ptr<PairingCentralManager> makeCentral(const std::shared_ptr<DiscoveredDevice>& device)
    {
        m_peripheral->setGattTable(m_peer->gattTable());
        return std::make_unique<PairingCentralManager>(
            m_login, device, PairingCentralManager::Services { *m_radio, *m_setup, *m_userStore, m_clock });
    }

    void start(PairingCentralManager& central)
    {
        central.startPairing([this](const Progress& progress) { m_progress.append(progress); },
            [this](const PairingCentralManager::Result& result) {
                m_result = result;
                ++m_completions;
            });
    }

    std::shared_ptr<Key> pairedKey() const
    {
        const auto* paired = std::get_if<PairingCentralManager::Paired>(&*m_result);
        return paired ? paired->key : nullptr;
    }

    QString failureText() const
    {
        const auto* error = std::get_if<PairingError>(&*m_result);
        return error ? error->userMessage() : QStringLiteral("(paired)");
    }

    // 0.1 and 0.2 for the discovery and the serial number, then 0.3 plus a tenth of each command's
    // number, summed in single precision as the screen receives it.
    static QList<Progress> reports(std::initializer_list<ControlPoint> commands)
    {
        QList<Progress> list { Progress::fraction(0.1f), Progress::fraction(0.2f) };
        for (ControlPoint command : commands) {
            list.append(Progress::fraction(0.3f + float(rawValue(command)) / 10.0f));
            if (command == ControlPoint::generateSharedSecret) {
                list.append(Progress::waitingGeneratingKey());
            }
        }
        return list;
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_web = std::make_unique<FakeWebService>();
        m_keys = std::make_unique<FakeKeyService>(*m_web);
        m_setup = std::make_unique<SetupWebClient>(m_web->makeClient());
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_userStore = std::make_unique<UserStore>(m_keychain, UserEnvironment {});
        m_radio = std::make_unique<platform::MemoryBluetoothRadio>();
        m_scanner = m_radio->makeCentralManager(m_scannerDelegate);
        m_login = m_keys->seedAccountWithoutVault();
        m_progress.clear();
        m_result.reset();
        m_completions = 0;
    }

    void cleanup()
    {
        m_peer.reset();
        m_peripheral.reset();
        m_scanner.reset();
        m_radio.reset();
        m_userStore.reset();
        m_setup.reset();
        m_keys.reset();
        m_web.reset();
    }

    // A first pairing agrees the device's key whichever way the device hands over its public key,
    // writes ours in four parts, lets the fob make its key off the link and reconnects once.
    void firstTimePairingAgreesTheDevicesKey_data()
    {
        QTest::addColumn<qsizetype>("keyPart");
        QTest::addColumn<Fault>("fault");
        QTest::newRow("key in one read") << qsizetype(64) << Fault::none;
        QTest::newRow("key in four reads") << qsizetype(16) << Fault::none;
        QTest::newRow("serial under both services") << qsizetype(64) << Fault::serialUnderBothServices;
    }

    void firstTimePairingAgreesTheDevicesKey()
    {
        QFETCH(qsizetype, keyPart);
        QFETCH(Fault, fault);
        const auto device = makeDevice(PairingMode::firstTime);
        m_peer->setKeyPartLength(keyPart);
        m_peer->setFault(fault);
        const auto central = makeCentral(device);
        start(*central);
        QTRY_VERIFY(m_result);
        QCOMPARE(failureText(), QStringLiteral("(paired)"));

        QCOMPARE(m_progress,
            reports({ ControlPoint::readFob, ControlPoint::writeFob, ControlPoint::readSalt,
                ControlPoint::generateSharedSecret, ControlPoint::verifyFobKey, ControlPoint::verifyLockKey,
                ControlPoint::dateUpdate }));
        QCOMPARE(m_progress.at(4), Progress::fraction(0.5f));
        QCOMPARE(m_peer->commands(),
            (QList<ControlPoint> { ControlPoint::readFob, ControlPoint::writeFob, ControlPoint::readSalt,
                ControlPoint::generateSharedSecret, ControlPoint::verifyFobKey, ControlPoint::verifyLockKey,
                ControlPoint::dateUpdate }));
        // Our public key in four parts, the challenge's answer, the lock challenge, the date update.
        QCOMPARE(m_peer->dataWrites(), (QList<qsizetype> { 16, 16, 16, 16, 16, 16, 16 }));
        QCOMPARE(m_peer->disconnections(), 1);
        QCOMPARE(m_radio->scanningManagers(), 0);

        const auto fob = std::dynamic_pointer_cast<Fob>(pairedKey());
        QVERIFY(fob);
        QCOMPARE(fob->encryptionKey().rawValue(), m_peer->agreedKey()->rawValue());
        QCOMPARE(fob->serialNumber().text(), SerialText);
        QCOMPARE(fob->firmwareVersion(), FirmwareVersion(101));
        // The fob's clock is half a minute behind ours.
        QCOMPARE(qRound(fob->dateOffset()), 30);
        QCOMPARE(std::get<PairingCentralManager::Paired>(*m_result).mode, PairingMode::firstTime);
    }

    // An additional pairing derives the key the device already holds: no key writing, no key
    // generation, no fob check and no disconnection.
    void additionalPairingProvesTheKeyTheDeviceHolds()
    {
        const auto pairingKey = *EllipticCurve::generateKeyPair();
        m_keys->setPrivKeyOverride(derFramed(pairingKey));
        const auto device = makeDevice(PairingMode::additional);
        m_peer->setSalt(QByteArray("a salt of its own length"));
        m_peer->holdKeyAgreedWith(pairingKey.publicKey());
        const auto central = makeCentral(device);
        start(*central);
        QTRY_VERIFY(m_result);
        QCOMPARE(failureText(), QStringLiteral("(paired)"));
        QCOMPARE(m_progress,
            reports({ ControlPoint::readFob, ControlPoint::readSalt, ControlPoint::verifyLockKey,
                ControlPoint::dateUpdate }));
        QCOMPARE(m_peer->commands(),
            (QList<ControlPoint> { ControlPoint::readFob, ControlPoint::readSalt, ControlPoint::verifyLockKey,
                ControlPoint::dateUpdate }));
        QCOMPARE(m_peer->disconnections(), 0);
        QCOMPARE(pairedKey()->encryptionKey().rawValue(), m_peer->agreedKey()->rawValue());
        QCOMPARE(std::get<PairingCentralManager::Paired>(*m_result).mode, PairingMode::additional);
    }

    // The service hands a key the same pairing key each time, so pairing a fob again in addition
    // agrees on the key it made at its first pairing, once the first central has let it go.
    void pairingTheSameFobAgainAgreesOnItsFirstKey()
    {
        const auto first = makeDevice(PairingMode::firstTime);
        auto central = makeCentral(first);
        start(*central);
        QTRY_VERIFY(m_result);
        QCOMPARE(failureText(), QStringLiteral("(paired)"));
        const auto agreed = m_peer->agreedKey()->rawValue();
        // The central takes the link it made after the key generation with it.
        central.reset();
        QCOMPARE(m_peripheral->state(), platform::BluetoothPeripheral::LinkState::disconnected);
        m_result.reset();

        const auto again = std::make_shared<DiscoveredDevice>(QStringLiteral("Quillmar E5F6"), m_peripheral, *m_scanner,
            PairingMode::additional, -55, first->manufacturerData(), std::nullopt, m_clock);
        central = makeCentral(again);
        start(*central);
        QTRY_VERIFY(m_result);
        QCOMPARE(failureText(), QStringLiteral("(paired)"));
        QCOMPARE(pairedKey()->encryptionKey().rawValue(), agreed);
    }

    // Every way the attempt fails ends in one failure with its text and the central's title.
    void failuresEndTheAttemptOnce_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<std::optional<ControlPoint>>("disconnectOn");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("text");
        const std::optional<ControlPoint> none;
        const QString fobKey = QStringLiteral("Paired to Another Account (Failed to verify fob key)");
        const QString lockKey = QStringLiteral("Paired to Another Account (Failed to verify lock key)");
        const QString sharedKey = QStringLiteral("Failed to generate shared key");
        QTest::newRow("no serial characteristic") << Fault::noSerialCharacteristic << none << QString()
                                                  << QStringLiteral("Can't find characteristics Serial Number");
        QTest::newRow("five-byte serial")
            << Fault::shortSerial << none << QString() << QStringLiteral("Invalid serial number A1B2C3D4E5");
        QTest::newRow("serial owned in lower case")
            << Fault::none << none << QStringLiteral("owned") << QStringLiteral("This key is already paired");
        QTest::newRow("initiate-pair refused") << Fault::none << none << QStringLiteral("initiate -24")
                                               << QStringLiteral("Failed to initiate pair User Not Logged In");
        QTest::newRow("bare private key")
            << Fault::none << none << QStringLiteral("bare key") << QStringLiteral("Failed to Create Pairing Key");
        QTest::newRow("status 02") << Fault::statusRejected << none << QString() << fobKey;
        QTest::newRow("status 01 02") << Fault::statusTooLong << none << QString() << fobKey;
        QTest::newRow("lock reply 15 bytes") << Fault::shortLockReply << none << QString() << lockKey;
        QTest::newRow("lock reply one byte off") << Fault::wrongLockReply << none << QString() << lockKey;
        QTest::newRow("bad date reply") << Fault::wrongDateReply << none << QString()
                                        << QStringLiteral("Failed to Update Date Time");
        QTest::newRow("disconnect while reading the key")
            << Fault::none << std::optional(ControlPoint::readFob) << QString() << QStringLiteral("Key Disconnected");
        QTest::newRow("adapter off") << Fault::none << none << QStringLiteral("adapter off")
                                     << QStringLiteral("Bluetooth is not available");
        QTest::newRow("connection refused")
            << Fault::none << none << QStringLiteral("refuse") << QStringLiteral("Failed to connect to key");
        QTest::newRow("key off the curve") << Fault::keyOffCurve << none << QString() << sharedKey;
        QTest::newRow("empty salt") << Fault::emptySalt << none << QString() << sharedKey;
        QTest::newRow("public key past 65 bytes")
            << Fault::longKey << none << QString()
            << QStringLiteral("Invalid state: Expecting Invalid reading / current Reading Fob");
        QTest::newRow("15-byte fob challenge")
            << Fault::shortFobChallenge << none << QString() << QStringLiteral("Encryption Failed");
    }

    void failuresEndTheAttemptOnce()
    {
        QFETCH(Fault, fault);
        QFETCH(std::optional<ControlPoint>, disconnectOn);
        QFETCH(QString, setup);
        QFETCH(QString, text);
        const auto device = makeDevice(PairingMode::firstTime);
        m_peer->setFault(fault);
        m_peer->setDisconnectOn(disconnectOn);
        if (setup == u"owned") {
            auto owned = std::make_shared<Fob>(QStringLiteral("Old"), m_login.userId,
                *SerialNumber::fromString(SerialText.toLower()), *EncryptionKey::throwaway(), 0, FirmwareVersion(101));
            m_userStore->addUser(std::make_shared<User>(
                m_login.email, m_login.name, m_login.userId, QList<std::shared_ptr<Key>> { owned }));
        } else if (setup == u"initiate -24") {
            m_keys->failNext(QStringLiteral("initiate-pair"), -24);
        } else if (setup == u"bare key") {
            m_keys->setPrivKeyOverride(EllipticCurve::generateKeyPair()->privateKey());
        } else if (setup == u"refuse") {
            m_peripheral->setConnectionError(
                platform::BluetoothError(platform::BluetoothError::Kind::failed, QStringLiteral("refused")));
        }
        const auto central = makeCentral(device);
        start(*central);
        if (setup == u"adapter off") {
            m_radio->simulateState(platform::BluetoothRadio::State::poweredOff);
        }
        QTRY_VERIFY(m_result);
        QCOMPARE(failureText(), text);
        QCOMPARE(std::get<PairingError>(*m_result).errorTitle(), QStringLiteral("Pairing Central Error"));
        // Whatever the device does next reaches no second completion.
        m_radio->simulateDisconnect(m_peripheral);
        QCoreApplication::processEvents();
        QCOMPARE(m_completions, 1);
        QCOMPARE(m_radio->scanningManagers(), 0);
    }

    // A serial number the device sends is its own: the failure it causes names it to the user but
    // not to the stored log.
    void aRefusedSerialStaysOutOfTheLog()
    {
        const auto device = makeDevice(PairingMode::firstTime);
        m_peer->setFault(Fault::shortSerial);
        const auto central = makeCentral(device);
        start(*central);
        QTRY_VERIFY(m_result);
        QCOMPARE(failureText(), QStringLiteral("Invalid serial number A1B2C3D4E5"));
        QVERIFY(
            test::logLines(u"Pairing Central", LogLevel::Error).contains(QStringLiteral("Pairing Error: <private>")));
        for (const LogEntry& entry : LogStore::shared().entries(QDateTime())) {
            QVERIFY2(!entry.message.contains(u"A1B2C3D4E5", Qt::CaseInsensitive), qPrintable(entry.message));
        }
    }

    // A value the central did not ask for while nothing has started is refused; what arrives after
    // the attempt ended is only logged.
    void eventsOutOfTurnAreRefusedAndLateOnesOnlyLogged()
    {
        const auto device = makeDevice(PairingMode::firstTime);
        const auto central = makeCentral(device);
        start(*central);
        m_peripheral->delegate()->peripheralDidUpdateValue(*m_peripheral, GattServices::fobService().rawValue(),
            GattCharacteristics::quillmar().rawValue(), QByteArray("\x01", 1), std::nullopt);
        QVERIFY(m_result);
        QCOMPARE(failureText(), QStringLiteral("Invalid state: Expecting Invalid reading / current Initial"));
        m_peripheral->delegate()->peripheralDidUpdateValue(*m_peripheral, GattServices::fobService().rawValue(),
            GattCharacteristics::quillmar().rawValue(), QByteArray("\x01", 1), std::nullopt);
        QCOMPARE(m_completions, 1);
        QVERIFY(test::logLines(u"Pairing Central", LogLevel::Error)
                    .contains(QStringLiteral("Completion should only be called once")));
    }

    // A device that stops answering ends the attempt: 30 s for the connection and its discovery,
    // 30 s for any later step, 60 s for a fob making its key; the link is dropped and the search ends.
    void silentDevicesTimeOut_data()
    {
        QTest::addColumn<QString>("silence");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("no fob service") << QStringLiteral("no fob service") << 30
                                        << QStringLiteral("Failed to connect to key");
        QTest::newRow("no answer after a command")
            << QStringLiteral("read") << 30 << QStringLiteral("Key Disconnected");
        QTest::newRow("fob stays away") << QStringLiteral("away") << 60 << QStringLiteral("Key Disconnected");
    }

    void silentDevicesTimeOut()
    {
        QFETCH(QString, silence);
        QFETCH(int, seconds);
        QFETCH(QString, text);
        const auto device = makeDevice(PairingMode::firstTime);
        if (silence == u"read") {
            m_peer->setSilentAfter(ControlPoint::readSalt);
        } else if (silence == u"away") {
            m_peer->setFault(Fault::staysAway);
        }
        const auto central = makeCentral(device);
        if (silence == u"no fob service") {
            auto table = m_peer->gattTable();
            table.remove(GattServices::fobService().rawValue());
            m_peripheral->setGattTable(table);
        }
        start(*central);
        if (silence == u"away") {
            QTRY_VERIFY(m_progress.contains(Progress::waitingGeneratingKey()));
            QTRY_COMPARE(m_radio->scanningManagers(), 1);
        } else if (silence == u"read") {
            QTRY_VERIFY(m_progress.contains(Progress::fraction(0.5f)));
        }
        QTRY_COMPARE(m_peripheral->state(),
            silence == u"away" ? platform::BluetoothPeripheral::LinkState::disconnected
                               : platform::BluetoothPeripheral::LinkState::connected);
        QCoreApplication::processEvents();
        m_clock.advance(std::chrono::seconds(seconds - 1));
        QVERIFY(!m_result);
        m_clock.advance(std::chrono::seconds(1));
        QVERIFY(m_result);
        QCOMPARE(failureText(), text);
        QTRY_COMPARE(m_peripheral->state(), platform::BluetoothPeripheral::LinkState::disconnected);
        QCOMPARE(m_radio->scanningManagers(), 0);
    }

    // The key is named by the web service, else by the device, else after the account's owner.
    void theKeyIsNamedByTheServiceTheDeviceOrTheOwner()
    {
        {
            const auto device = makeDevice(PairingMode::firstTime, true, QStringLiteral("Desk fob"));
            const auto central = makeCentral(device);
            start(*central);
            QTRY_VERIFY(m_result);
            QCOMPARE(pairedKey()->name(), QStringLiteral("Desk fob"));
        }
        m_result.reset();
        const auto device = makeDevice(PairingMode::firstTime);
        const auto central = makeCentral(device);
        start(*central);
        QTRY_VERIFY(m_result);
        QCOMPARE(pairedKey()->name(), m_login.givenName() + QStringLiteral("'s Quillmar"));
    }

    // A phone key becomes an iPhone key when it named no type, measured against its signal so far.
    void aPhoneKeyTakesItsTypeAndReferenceSignal()
    {
        const auto device = makeDevice(PairingMode::firstTime, false);
        device->setRssi(-60);
        device->setRssi(-64);
        const auto central = makeCentral(device);
        start(*central);
        QTRY_VERIFY(m_result);
        const auto phone = std::dynamic_pointer_cast<QuillmarGo>(pairedKey());
        QVERIFY(phone);
        QCOMPARE(phone->deviceType(), std::optional(DevicePlatformType::iPhone));
        QCOMPARE(phone->referenceRSSI(), std::optional(device->rssiStats()->kalmanFilteredAverage()));
    }

    // The radio's state matters only once the attempt started; a device already connected is asked
    // for its services at once.
    void theStartFollowsTheRadioAndTheLink()
    {
        {
            const auto device = makeDevice(PairingMode::firstTime);
            const auto central = makeCentral(device);
            m_radio->simulateState(platform::BluetoothRadio::State::poweredOff);
            m_radio->simulateState(platform::BluetoothRadio::State::poweredOn);
            // The state reports, and whatever the pairing would start from them, have run.
            QVERIFY(test::drained(this, 3));
            QCOMPARE(m_radio->connectionAttempts(), 0);
            QVERIFY(!m_result);
        }
        const auto device = makeDevice(PairingMode::firstTime);
        m_scanner->connect(m_peripheral);
        QTRY_COMPARE(m_peripheral->state(), platform::BluetoothPeripheral::LinkState::connected);
        const auto central = makeCentral(device);
        start(*central);
        QTRY_VERIFY(m_result);
        QCOMPARE(failureText(), QStringLiteral("(paired)"));
        // The scanner's connection, then ours after the fob made its key.
        QCOMPARE(m_radio->connectionAttempts(), 2);
    }

    // A phone whose lock app holds its link (a central neither the search's nor the pairing's): letting
    // go of it ends nothing, so the key is made and checked on the open link, which stays up.
    void aLinkTheDeviceHoldsStaysOpenThroughThePairing()
    {
        const auto device = makeDevice(PairingMode::firstTime, false);
        test::SilentCentralDelegate lockAppDelegate;
        const std::unique_ptr<platform::BluetoothCentralManager> lockApp = m_radio->makeCentralManager(lockAppDelegate);
        lockApp->connect(m_peripheral);
        QTRY_COMPARE(m_peripheral->state(), platform::BluetoothPeripheral::LinkState::connected);
        const auto central = makeCentral(device);
        start(*central);
        // The device took the command and the central has its confirmation, as of every command before
        // it: the link is let go of now.
        QTRY_VERIFY(m_peer->commands().contains(ControlPoint::generateSharedSecret)
            && test::logLines(u"Pairing Central").count(QStringLiteral("Did write control point in state: <private>"))
                == m_peer->commands().size());
        // Nothing goes on before the link had its time to drop.
        m_clock.advance(PairingCentralManager::LinkReleaseWait - std::chrono::milliseconds(1));
        // A write started early would have reached the device through these hops of the radio.
        QVERIFY(test::drained(this, 4));
        QVERIFY(!m_peer->commands().contains(ControlPoint::verifyFobKey));
        m_clock.advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(m_result);
        QCOMPARE(failureText(), QStringLiteral("(paired)"));
        QCOMPARE(pairedKey()->encryptionKey().rawValue(), m_peer->agreedKey()->rawValue());
        QCOMPARE(m_peer->disconnections(), 0);
        QCOMPARE(m_peripheral->state(), platform::BluetoothPeripheral::LinkState::connected);
    }

    // The texts of the errors that carry data.
    void errorTextsCarryTheirData()
    {
        QCOMPARE(PairingError::invalidControlPoint(std::nullopt).userMessage(),
            QStringLiteral("Invalid control point No Data"));
        QCOMPARE(
            PairingError::invalidControlPoint(QByteArray()).userMessage(), QStringLiteral("Invalid control point "));
        QCOMPARE(PairingError::invalidSerialNumber(QByteArray::fromHex("0AFF")).userMessage(),
            QStringLiteral("Invalid serial number 0AFF"));
        const EncryptionKey key = *EncryptionKey::throwaway();
        const auto state = PairingCentralManager::State::dateUpdate(key, *DTU::challenge(key));
        QCOMPARE(PairingError::invalidState(QStringLiteral("Reading Fob"), state).userMessage(),
            QStringLiteral("Invalid state: Expecting Reading Fob / current DateTime Update"));
        for (int code = 0; code <= int(PairingError::Code::duplicatedKey); ++code) {
            QCOMPARE(PairingError(PairingError::Code(code)).errorTitle(), QStringLiteral("Pairing Central Error"));
        }
    }
};

QTEST_GUILESS_MAIN(TestPairingCentralManager)
#include "TestPairingCentralManager.moc"
