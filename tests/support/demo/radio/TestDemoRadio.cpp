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
#include "app/Pairing/PairingCentralManager.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/Clock.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/ManufacturerData.h"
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
        radio.addFob(seed.fobName, serial, EncryptionKey(AESKey(seed.fobKey)), KeyMode::unlocking);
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

        // Done with, the pairing lets its link go; then the fob unlocks with the key the pairing agreed.
        central.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!fob.pairing, 10'000);
        QCOMPARE(fob.fob->manufacturerData().mode, KeyMode::unlocking);
        QVERIFY(fob.fob->manufacturerData().decrypt(paired->key->encryptionKey()).has_value());
    }
};

QTEST_GUILESS_MAIN(TestDemoRadio)
#include "TestDemoRadio.moc"
