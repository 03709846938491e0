#include <memory>
#include <optional>

#include <QDBusConnection>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include "app/KeyAuth/DiscoveredDevice.h"
#include "app/KeyAuth/KeyAuthCentralManager.h"
#include "app/Pairing/PairingCentralManager.h"
#include "app/Pairing/PairingKeyService.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/Clock.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/VaultSessions/VaultKeyService.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/ManufacturerData.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/PrivateDBusDaemon.h"
#include "tests/support/demo/DemoService.h"
#include "tests/support/demo/radio/DemoRadio.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::DemoRadio;
using quillmar::test::DemoSeed;
using quillmar::test::DemoService;

namespace {

// The scan's reports of fobs in a pairing mode.
struct PairingFobs : platform::BluetoothCentralManagerDelegate {
    struct Found {
        std::shared_ptr<platform::BluetoothPeripheral> peripheral;
        ManufacturerData data;
    };
    void centralManagerDidUpdateState(platform::BluetoothRadio::State) override { }
    void centralManagerDidDiscover(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
        const platform::BluetoothAdvertisement& advertisement, int) override
    {
        const std::optional<ManufacturerData> data = advertisement.manufacturerData
            ? ManufacturerData::fromData(*advertisement.manufacturerData)
            : std::nullopt;
        if (data && (data->mode == KeyMode::firstTimePair || data->mode == KeyMode::additionalPair)) {
            found = Found { peripheral, *data };
        }
    }
    std::optional<Found> found;
};

} // namespace

Q_DECLARE_METATYPE(KeyMode)

// The demo fob on the demo radio's fake BlueZ, put in a pairing mode as its Mode menu does, paired by
// the application's pairing central over BlueZ against the demo's service: it answers the exchange
// and is then the account's fob under the key the pairing agreed.
class TestDemoRadio : public QObject {
    Q_OBJECT

    test::PrivateDBusDaemon m_daemon;

    // The public half of the service's pairing key for `serial`, as the radio asks for it.
    QByteArray additionalPairingKey(DemoService& demo, const QString& serial)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(demo.web().baseUrl() + u"/demo/pairing-key"_qs));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_qs);
        QNetworkReply* reply = network.post(
            request, QJsonDocument(QJsonObject { { u"serial"_qs, serial } }).toJson(QJsonDocument::Compact));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(10'000)) {
            return {};
        }
        reply->deleteLater();
        return QByteArray::fromHex(
            QJsonDocument::fromJson(reply->readAll()).object().value(u"publicKey"_qs).toString().toLatin1());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const auto failure = m_daemon.start()) {
            QSKIP(qPrintable(*failure));
        }
    }

    void theDemoFobPairsInEitherPairingMode_data()
    {
        QTest::addColumn<KeyMode>("mode");
        QTest::newRow("first time") << KeyMode::firstTimePair;
        QTest::newRow("additional") << KeyMode::additionalPair;
    }
    void theDemoFobPairsInEitherPairingMode()
    {
        QFETCH(KeyMode, mode);
        DemoService demo(DemoSeed::make(1));
        const DemoSeed& seed = demo.seed();
        const SerialNumber serial = *SerialNumber::fromString(seed.fobSerial);

        DemoRadio radio(QDBusConnection::connectToBus(m_daemon.address(), u"radio-%1"_qs.arg(int(mode))));
        // As the radio reads it from the file the demo service writes.
        radio.addFob(seed.fobName, serial, EncryptionKey(AESKey(seed.fobKey)), KeyMode::unlocking,
            DemoRadio::FobIdentity { *EllipticCurve::fromPrivateKeyData(seed.fobPairingKey), seed.fobSalt });
        QVERIFY(radio.start());
        DemoRadio::Key& fob = *radio.keys().constFirst();
        radio.setMode(
            fob, mode, mode == KeyMode::additionalPair ? additionalPairingKey(demo, serial.text()) : QByteArray());

        const QDBusConnection app = QDBusConnection::connectToBus(m_daemon.address(), u"app-%1"_qs.arg(int(mode)));
        platform::BluezBluetoothRadio bluetooth(app);
        PairingFobs scan;
        const std::unique_ptr<platform::BluetoothCentralManager> scanner = bluetooth.makeCentralManager(scan);
        QTRY_COMPARE(bluetooth.state(), platform::BluetoothRadio::State::poweredOn);
        scanner->scanForPeripherals();
        QTRY_VERIFY_WITH_TIMEOUT(scan.found.has_value(), 10'000);
        scanner->stopScan();

        const LoginResponse login = await(
            AuthenticationClient(demo.web().makeClient()).performLogin(seed.vaulted.email, seed.vaulted.password));
        SetupWebClient setup(demo.web().makeClient());
        UserStore users(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        const PairingMode pairingMode
            = mode == KeyMode::firstTimePair ? PairingMode::firstTime : PairingMode::additional;
        const auto device = std::make_shared<DiscoveredDevice>(seed.fobName, scan.found->peripheral, *scanner,
            pairingMode, -55, scan.found->data, std::nullopt, Clock::system());
        auto central = std::make_unique<PairingCentralManager>(
            login, device, PairingCentralManager::Services { bluetooth, setup, users, Clock::system() });
        std::optional<PairingCentralManager::Result> result;
        central->startPairing({}, [&result](const PairingCentralManager::Result& each) { result = each; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30'000);
        const auto* paired = std::get_if<PairingCentralManager::Paired>(&*result);
        const auto* failed = std::get_if<PairingCentralManager::PairingError>(&*result);
        QVERIFY2(paired, failed ? qPrintable(failed->userMessage()) : "");
        QCOMPARE(paired->key->serialNumber(), serial);
        // Paired again, in either mode, the fob holds the key the account's vault is sealed for.
        QCOMPARE(paired->key->encryptionKey().rawValue(), seed.fobKey);

        // Signing in on a computer that holds nothing of the account: an additional pairing opens the
        // vault through the login and the fob's own key, without the recovery code. (A first-time
        // pairing there asks for that code before it starts, as it must: nothing on the computer can
        // open the vault until the fob's key reached the service.)
        if (mode == KeyMode::additionalPair) {
            auto keychain = std::make_shared<platform::MemoryKeychain>();
            auto cachedKeys = std::make_shared<CachedKeyStore>(keychain);
            auto localLockId = std::make_shared<LocalLockId>(keychain);
            auto vaultWeb = std::make_shared<VaultWebClient>(demo.web().makeClient());
            auto vaultKeys = std::make_shared<VaultKeyService>(vaultWeb,
                std::make_shared<SetupWebClient>(demo.web().makeClient()), cachedKeys, localLockId, Clock::system());
            PairingKeyService service(login, vaultWeb, cachedKeys, vaultKeys);
            await(service.additionalPair(paired->key));
            const std::optional<CachedKeyData> cached = cachedKeys->cachedKeyData(login.userId);
            QVERIFY(cached.has_value());
            QCOMPARE(cached->serialNumber, serial);
            await(vaultKeys->openVaultSession(*localLockId->value(), *cached));
            QCOMPARE(demo.vault().sessions(login.userId).size(), 1);
        }

        // Done with, the pairing lets its link go; then the fob unlocks with the key the pairing agreed.
        central.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!fob.pairing, 10'000);
        QCOMPARE(fob.fob->manufacturerData().mode, KeyMode::unlocking);
        QVERIFY(fob.fob->manufacturerData().decrypt(paired->key->encryptionKey()).has_value());
    }

    // The demo phone whose lock application holds its link to this computer, added as a key: the
    // pairing lets go of a link it cannot end, and the phone makes its key on that open link, as a
    // phone without its lock application does off it. The lock application keeps its link, and the
    // key, taken up by the key central as the pairing screen does, proves itself over it at once.
    void aPhoneWhoseLockAppIsConnectedPairsAsAKey()
    {
        DemoService demo(DemoSeed::make(0));
        DemoRadio radio(QDBusConnection::connectToBus(m_daemon.address(), u"radio-phone"_qs));
        radio.addPhone(u"Phone"_qs, std::make_unique<test::SimulatedPhoneKey>(PairingMode::firstTime, u"A7C3"_qs));
        QVERIFY(radio.start());
        DemoRadio::Key& phone = *radio.keys().constFirst();
        phone.linkInUse = [] { return true; };
        // The lock application connects to this computer as a central.
        radio.bluez().connectCentral(phone.path);
        QVERIFY(phone.connected);

        const QDBusConnection app = QDBusConnection::connectToBus(m_daemon.address(), u"app-phone"_qs);
        const auto radioShared
            = std::make_shared<platform::BluezBluetoothRadio>(app, nullptr, radio.bluez().rssiReader());
        platform::BluezBluetoothRadio& bluetooth = *radioShared;
        struct AnyDevice : platform::BluetoothCentralManagerDelegate {
            void centralManagerDidUpdateState(platform::BluetoothRadio::State) override { }
            void centralManagerDidDiscover(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
                const platform::BluetoothAdvertisement&, int) override
            {
                found = peripheral;
            }
            std::shared_ptr<platform::BluetoothPeripheral> found;
        } scan;
        const std::unique_ptr<platform::BluetoothCentralManager> scanner = bluetooth.makeCentralManager(scan);
        QTRY_COMPARE(bluetooth.state(), platform::BluetoothRadio::State::poweredOn);
        scanner->scanForPeripherals();
        QTRY_VERIFY_WITH_TIMEOUT(scan.found != nullptr, 10'000);
        scanner->stopScan();
        QCOMPARE(scan.found->state(), platform::BluetoothPeripheral::LinkState::connected);

        const LoginResponse login = await(AuthenticationClient(demo.web().makeClient())
                                              .performLogin(demo.seed().vaulted.email, demo.seed().vaulted.password));
        SetupWebClient setup(demo.web().makeClient());
        UserStore users(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        const auto device = std::make_shared<DiscoveredDevice>(u"Phone"_qs, scan.found, *scanner,
            PairingMode::firstTime, -55, std::nullopt, DevicePlatformType::iPhone, Clock::system());
        PairingCentralManager central(
            login, device, PairingCentralManager::Services { bluetooth, setup, users, Clock::system() });
        std::optional<PairingCentralManager::Result> result;
        central.startPairing({}, [&result](const PairingCentralManager::Result& each) { result = each; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20'000);
        const auto* paired = std::get_if<PairingCentralManager::Paired>(&*result);
        const auto* failed = std::get_if<PairingCentralManager::PairingError>(&*result);
        QVERIFY2(paired, failed ? qPrintable(failed->userMessage()) : "");
        QCOMPARE(paired->key->serialNumber().text(), phone.serial);

        // Taken up at once, as the pairing screen does, while the phone is still ending its pairing.
        const auto keychain = std::make_shared<platform::MemoryKeychain>();
        UserEnvironment environment;
        environment.keys.localLockId = std::make_shared<LocalLockId>(keychain);
        const auto store = std::make_shared<UserStore>(keychain, environment);
        const std::shared_ptr<User> ann = User::make(login, environment);
        store->addUser(ann);
        const auto key = std::dynamic_pointer_cast<QuillmarGo>(paired->key);
        QVERIFY(key);
        ann->addKey(key);
        KeyAuthCentralManager keys(radioShared, store, nullptr, Clock::system());
        await(keys.addKey(key));

        // The phone's pairing ends on the open link, with the key this computer holds.
        QTRY_VERIFY_WITH_TIMEOUT(phone.agreedKey.has_value(), 10'000);
        QCOMPARE(phone.agreedKey->rawValue(), paired->key->encryptionKey().rawValue());
        QVERIFY(phone.connected);
        // The key proves itself over that link, seconds after the pairing, not after a minute.
        QTRY_VERIFY_WITH_TIMEOUT(key->authenticated(), 10'000);
        QCOMPARE(key->statusLabel(), u"Connected"_qs);
        QVERIFY(phone.connected);
    }
};

QTEST_GUILESS_MAIN(TestDemoRadio)
#include "TestDemoRadio.moc"
