#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>

#include "core/KeyDevices/DTU.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "platform/Bluetooth/BluetoothCentralManager.h"
#include "platform/Bluetooth/BluetoothPeripheral.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "tests/support/FakeBluez.h"
#include "tests/support/PrivateDBusDaemon.h"
#include "tests/support/SimulatedFob.h"

using namespace quillmar;
using namespace quillmar::platform;
using quillmar::test::FakeBluez;

namespace {

const SerialNumber FobSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const EncryptionKey FobKey(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));

// Everything a central manager and a peripheral report, in order.
class Recorder : public BluetoothCentralManagerDelegate, public BluetoothPeripheralDelegate {
public:
    struct Report {
        std::shared_ptr<BluetoothPeripheral> peripheral;
        BluetoothAdvertisement advertisement;
        int rssi;
    };

    void centralManagerDidUpdateState(BluetoothRadio::State state) override { states.append(state); }
    void centralManagerDidDiscover(const std::shared_ptr<BluetoothPeripheral>& peripheral,
        const BluetoothAdvertisement& advertisement, int rssi) override
    {
        reports.append({ peripheral, advertisement, rssi });
    }
    void centralManagerDidConnect(const std::shared_ptr<BluetoothPeripheral>&) override
    {
        events.append(u"connected"_qs);
    }
    void centralManagerDidFailToConnect(
        const std::shared_ptr<BluetoothPeripheral>&, const std::optional<BluetoothError>& error) override
    {
        events.append(u"failed"_qs);
        errors.append(error);
    }
    void centralManagerDidDisconnect(
        const std::shared_ptr<BluetoothPeripheral>&, const std::optional<BluetoothError>&) override
    {
        events.append(u"disconnected"_qs);
    }
    void centralManagerDidSee(const std::shared_ptr<BluetoothPeripheral>& peripheral) override
    {
        seen.append(peripheral);
    }
    void centralManagerDidChangeIdentifier(const std::shared_ptr<BluetoothPeripheral>&, const QUuid&) override
    {
        events.append(u"identifier"_qs);
    }
    void peripheralDidDiscoverServices(BluetoothPeripheral&, const std::optional<BluetoothError>& error) override
    {
        events.append(u"services"_qs);
        errors.append(error);
    }
    void peripheralDidDiscoverCharacteristics(
        BluetoothPeripheral&, const QUuid&, const std::optional<BluetoothError>& error) override
    {
        events.append(u"characteristics"_qs);
        errors.append(error);
    }
    void peripheralDidWriteValue(
        BluetoothPeripheral&, const QUuid&, const QUuid&, const std::optional<BluetoothError>& error) override
    {
        events.append(u"written"_qs);
        errors.append(error);
    }
    void peripheralDidUpdateValue(BluetoothPeripheral&, const QUuid&, const QUuid&,
        const std::optional<QByteArray>& value, const std::optional<BluetoothError>& error) override
    {
        events.append(u"read"_qs);
        values.append(value);
        errors.append(error);
    }
    void peripheralDidUpdateNotificationState(
        BluetoothPeripheral&, const QUuid&, const QUuid&, const std::optional<BluetoothError>& error) override
    {
        events.append(u"notifying"_qs);
        errors.append(error);
    }
    void peripheralDidReadRssi(BluetoothPeripheral&, int rssi, const std::optional<BluetoothError>& error) override
    {
        events.append(u"rssi"_qs);
        rssis.append(rssi);
        errors.append(error);
    }
    void peripheralDidModifyServices(BluetoothPeripheral&, const QList<QUuid>& gone) override
    {
        events.append(u"modified"_qs);
        invalidated.append(gone);
    }
    QList<int> rssis;
    QList<QList<QUuid>> invalidated;

    QList<BluetoothRadio::State> states;
    QList<Report> reports;
    QList<std::shared_ptr<BluetoothPeripheral>> seen;
    QStringList events;
    QList<std::optional<BluetoothError>> errors;
    QList<std::optional<QByteArray>> values;
};

// The radio's lines about what it heard, as the logging hands them out.
QStringList g_reportLines;

void keepReportLines(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QByteArrayView(context.category) == "com.quillmar.quillmarGo.Bluetooth"
        && message.startsWith(u"Bluetooth: report"_qs)) {
        g_reportLines.append(message);
    }
}

} // namespace

// The BlueZ backend against a fake BlueZ on a private bus: the adapter's state, discovery and its
// reports, and the GATT client with BlueZ's errors.
class TestBluezBluetoothRadio : public QObject {
    Q_OBJECT

    test::PrivateDBusDaemon m_daemon;
    std::optional<QDBusConnection> m_peer;
    std::optional<QDBusConnection> m_backend;
    // The radio under test, a manager of it scanning, and what that manager heard.
    std::unique_ptr<BluezBluetoothRadio> m_radio;
    Recorder m_recorder;
    std::unique_ptr<BluetoothCentralManager> m_manager;

    // Starts `fake`, a radio over it and a scanning manager, and returns the peripheral of `device`
    // after one advertisement of it, with the recorder as its delegate.
    std::shared_ptr<BluetoothPeripheral> discover(FakeBluez& fake, const QString& device)
    {
        if (!fake.start()) {
            return {};
        }
        m_radio = std::make_unique<BluezBluetoothRadio>(*m_backend, nullptr, fake.rssiReader());
        m_manager = m_radio->makeCentralManager(m_recorder);
        if (!QTest::qWaitFor([this] { return m_radio->state() == BluetoothRadio::State::poweredOn; })) {
            return {};
        }
        m_manager->scanForPeripherals();
        if (!QTest::qWaitFor([&fake] { return fake.discovering(); })) {
            return {};
        }
        fake.advertise(device, -60);
        if (!QTest::qWaitFor([this] { return !m_recorder.reports.isEmpty(); })) {
            return {};
        }
        const auto peripheral = m_recorder.reports.first().peripheral;
        peripheral->setDelegate(&m_recorder);
        return peripheral;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const auto failure = m_daemon.start()) {
            QSKIP(qPrintable(*failure));
        }
    }

    void init()
    {
        m_recorder = Recorder();
        m_peer = m_daemon.connect(u"bluez"_qs);
        m_backend = m_daemon.connect(u"backend"_qs);
        QVERIFY(m_peer->isConnected() && m_backend->isConnected());
    }

    void cleanup()
    {
        m_manager.reset();
        m_radio.reset();
        QDBusConnection::disconnectFromBus(m_peer->name());
        QDBusConnection::disconnectFromBus(m_backend->name());
        m_peer.reset();
        m_backend.reset();
    }

    void stateFollowsBluez_data()
    {
        QTest::addColumn<QString>("bluez");
        QTest::addColumn<BluetoothRadio::State>("state");
        QTest::addColumn<BluetoothRadio::Authorization>("authorization");
        const auto allowed = BluetoothRadio::Authorization::allowedAlways;
        QTest::newRow("no org.bluez") << u"absent"_qs << BluetoothRadio::State::unsupported << allowed;
        QTest::newRow("no adapter") << u"no adapter"_qs << BluetoothRadio::State::unsupported << allowed;
        QTest::newRow("powered off") << u"off"_qs << BluetoothRadio::State::poweredOff << allowed;
        QTest::newRow("powered on") << u"on"_qs << BluetoothRadio::State::poweredOn << allowed;
        QTest::newRow("access denied") << u"denied"_qs << BluetoothRadio::State::unauthorized
                                       << BluetoothRadio::Authorization::denied;
    }
    void stateFollowsBluez()
    {
        QFETCH(QString, bluez);
        QFETCH(BluetoothRadio::State, state);
        QFETCH(BluetoothRadio::Authorization, authorization);
        FakeBluez fake(*m_peer);
        if (bluez != u"absent") {
            if (bluez == u"on" || bluez == u"off") {
                fake.addAdapter(bluez == u"on");
            }
            fake.setDenyAll(bluez == u"denied");
            QVERIFY(fake.start());
        }
        BluezBluetoothRadio radio(*m_backend);
        Recorder recorder;
        const auto manager = radio.makeCentralManager(recorder);
        QTRY_COMPARE(radio.state(), state);
        QCOMPARE(radio.authorization(), authorization);
        QTRY_VERIFY(!recorder.states.isEmpty());
        QCOMPARE(recorder.states.last(), state);
    }

    void poweredAndNameLossAreFollowed()
    {
        auto fake = std::make_unique<FakeBluez>(*m_peer);
        fake->addAdapter(true);
        QVERIFY(fake->start());
        BluezBluetoothRadio radio(*m_backend);
        QTRY_COMPARE(radio.state(), BluetoothRadio::State::poweredOn);
        fake->setPowered(false);
        QTRY_COMPARE(radio.state(), BluetoothRadio::State::poweredOff);
        fake->setPowered(true);
        QTRY_COMPARE(radio.state(), BluetoothRadio::State::poweredOn);

        fake->release();
        QTRY_COMPARE(radio.state(), BluetoothRadio::State::resetting);
        fake = std::make_unique<FakeBluez>(*m_peer);
        fake->addAdapter(true);
        QVERIFY(fake->start());
        QTRY_COMPARE(radio.state(), BluetoothRadio::State::poweredOn);
    }

    // A BlueZ started again may take the name straight from the old one, with no moment without an
    // owner. That is a restart all the same: the radio resets, reads the new BlueZ and discovers with it
    // at once, instead of missing advertisements until its periodic restart of discovery.
    void anOwnerChangeOfTheNameIsARestart()
    {
        auto previous = std::make_unique<FakeBluez>(*m_peer);
        previous->addAdapter(true);
        QVERIFY(previous->start());
        const QDBusConnection successorBus = m_daemon.connect(u"bluez"_qs);
        const auto disconnect = qScopeGuard([name = successorBus.name()] { QDBusConnection::disconnectFromBus(name); });
        FakeBluez successor(successorBus);
        successor.addAdapter(true);
        FakeBluez::DeviceDescription fobDevice;
        fobDevice.address = u"F0:B0:00:00:00:01"_qs;
        const QString fob = successor.addDevice(fobDevice);
        QVERIFY(successor.start(true));

        BluezBluetoothRadio radio(*m_backend);
        Recorder recorder;
        const auto manager = radio.makeCentralManager(recorder);
        QTRY_COMPARE(radio.state(), BluetoothRadio::State::poweredOn);
        manager->scanForPeripherals();
        QTRY_VERIFY(previous->discovering());
        QCOMPARE(successor.startDiscoveryCalls(), 0);
        recorder.states.clear();

        previous.reset();
        const QList<BluetoothRadio::State> restarted { BluetoothRadio::State::resetting,
            BluetoothRadio::State::poweredOn };
        QTRY_COMPARE(recorder.states, restarted);
        // As the fob central does whenever the radio is powered on again.
        manager->scanForPeripherals();
        QTRY_VERIFY(successor.discovering());
        QCOMPARE(successor.startDiscoveryCalls(), 1);
        successor.advertise(fob, -60);
        QTRY_COMPARE(recorder.reports.size(), 1);
        QCOMPARE(recorder.reports[0].peripheral->identifier(), radio.identifierAt(fob));
    }

    void discoveryReportsWhatBluezSignals()
    {
        FakeBluez fake(*m_peer);
        fake.addAdapter(true);
        FakeBluez::DeviceDescription cached;
        cached.address = u"C0:00:00:00:00:01"_qs;
        fake.addDevice(cached, false, -50);
        FakeBluez::DeviceDescription fobDevice;
        fobDevice.address = u"F0:B0:00:00:00:01"_qs;
        fobDevice.name = u"Fob"_qs;
        const QString fob = fake.addDevice(fobDevice);
        QVERIFY(fake.start());

        BluezBluetoothRadio radio(*m_backend);
        Recorder recorder;
        const auto manager = radio.makeCentralManager(recorder);
        QTRY_COMPARE(radio.state(), BluetoothRadio::State::poweredOn);
        manager->scanForPeripherals();
        QTRY_VERIFY(fake.discovering());
        QCOMPARE(fake.filterCalls(), 1);
        QCOMPARE(fake.lastFilter().value(u"Transport"_qs).toString(), u"le"_qs);
        QCOMPARE(fake.lastFilter().value(u"DuplicateData"_qs).toBool(), true);

        test::SimulatedFob simulated(FobSerial, FobKey);
        const QByteArray onAir = simulated.advertisement();
        QCOMPARE(onAir.size(), 23);
        fake.advertise(fob, -61, onAir.mid(2), 372);
        fake.advertise(fob, -75);
        QTRY_COMPARE(recorder.reports.size(), 2);
        QCOMPARE(recorder.reports[0].advertisement.manufacturerData, onAir);
        QCOMPARE(recorder.reports[0].rssi, -61);
        QCOMPARE(recorder.reports[1].rssi, -75);
        QCOMPARE(recorder.reports[0].peripheral, recorder.reports[1].peripheral);
        QCOMPARE(recorder.reports[0].peripheral->name(), std::optional<QString>(u"Fob"_qs));

        // A device new to this discovery is reported as it appears; an RSSI BlueZ drops is not a report.
        FakeBluez::DeviceDescription newcomer;
        newcomer.address = u"D0:00:00:00:00:02"_qs;
        fake.addDevice(newcomer, true, -80);
        QTRY_COMPARE(recorder.reports.size(), 3);
        QCOMPARE(recorder.reports[2].rssi, -80);
        fake.invalidateRssi(fob);
        fake.advertise(fob, -62);
        QTRY_COMPARE(recorder.reports.size(), 4);
        QCOMPARE(recorder.reports[3].rssi, -62);
        // Stable across radios: the identifier comes from the adapter and device addresses.
        BluezBluetoothRadio again(*m_backend);
        Recorder second;
        const auto other = again.makeCentralManager(second);
        QTRY_COMPARE(again.state(), BluetoothRadio::State::poweredOn);
        other->scanForPeripherals();
        fake.advertise(fob, -63);
        QTRY_COMPARE(second.reports.size(), 1);
        QCOMPARE(second.reports[0].peripheral->identifier(), recorder.reports[0].peripheral->identifier());

        manager->stopScan();
        other->stopScan();
        QTRY_VERIFY(!fake.discovering());
    }

    // Every near key is heard once a second: a line for each advertisement is written only when the
    // radio's debug lines were asked for.
    void advertisementsLeaveNoLineUnlessDebugIsAskedFor()
    {
        FakeBluez fake(*m_peer);
        fake.addAdapter(true);
        FakeBluez::DeviceDescription fobDevice;
        fobDevice.address = u"F0:B0:00:00:00:01"_qs;
        const QString fob = fake.addDevice(fobDevice);
        g_reportLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepReportLines);
        const auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
        });
        QVERIFY(discover(fake, fob));
        fake.advertise(fob, -61);
        QTRY_COMPARE(m_recorder.reports.size(), 2);
        QCOMPARE(g_reportLines, QStringList());

        QLoggingCategory::setFilterRules(u"com.quillmar.quillmarGo.Bluetooth.debug=true"_qs);
        fake.advertise(fob, -62);
        QTRY_COMPARE(m_recorder.reports.size(), 3);
        QCOMPARE(g_reportLines.size(), 1);
    }

    void gattWaitsForResolvedServices()
    {
        FakeBluez fake(*m_peer);
        fake.addAdapter(true);
        test::SimulatedFob simulated(FobSerial, FobKey);
        FakeBluez::DeviceDescription fakeDevice;
        fakeDevice.address = u"F0:B0:00:00:00:01"_qs;
        fakeDevice.gatt = simulated.gattTable();
        fakeDevice.holdServicesResolved = true;
        const QString path = fake.addDevice(fakeDevice);
        const auto peripheral = discover(fake, path);
        QVERIFY(peripheral);

        m_manager->connect(peripheral);
        QTRY_COMPARE(m_recorder.events, QStringList { u"connected"_qs });
        const QUuid service = GattServices::fobService().rawValue();
        const QUuid exchange = GattCharacteristics::quillmar().rawValue();
        peripheral->discoverServices({ service });
        QCoreApplication::processEvents();
        QCOMPARE(m_recorder.events.size(), 1);
        fake.resolveServices(path);
        QTRY_COMPARE(m_recorder.events.size(), 2);
        QCOMPARE(peripheral->services(), QList<QUuid> { service });
        peripheral->discoverCharacteristics({ exchange }, service);
        QTRY_COMPARE(m_recorder.events.size(), 3);
        QCOMPARE(peripheral->characteristics(service), QList<QUuid> { exchange });
        QCOMPARE(peripheral->mtu(service, exchange), 517);

        const std::optional<DTU> challenge = DTU::challenge(FobKey);
        peripheral->writeValue(challenge->encryptedData(), service, exchange);
        QTRY_COMPARE(m_recorder.events.size(), 4);
        QVERIFY(fake.calls().contains(u"WriteValue type=request"_qs));
        peripheral->readValue(service, exchange);
        QTRY_COMPARE(m_recorder.events.size(), 5);
        QVERIFY(!m_recorder.errors.last());
        QVERIFY(challenge->verify(EncryptedBlock(*m_recorder.values.last()), FobKey, simulated.clock()));
        // The signal comes from the radio's reader, for the device's address.
        fake.setLinkRssi(fakeDevice.address, -58);
        peripheral->readRssi();
        QTRY_COMPARE(m_recorder.events.size(), 6);
        QCOMPARE(m_recorder.rssis, QList { -58 });
        QVERIFY(!m_recorder.errors.last());

        // Notifications arrive as values while switched on, and not after.
        peripheral->setNotifyValue(true, service, exchange);
        QTRY_COMPARE(m_recorder.events.size(), 7);
        QCOMPARE(m_recorder.events.last(), u"notifying"_qs);
        QVERIFY(!m_recorder.errors.last());
        fake.notify(path, service, exchange, QByteArray("\x01\x02", 2));
        QTRY_COMPARE(m_recorder.events.size(), 8);
        QCOMPARE(m_recorder.values.last(), QByteArray("\x01\x02", 2));
        peripheral->setNotifyValue(false, service, exchange);
        QTRY_COMPARE(m_recorder.events.size(), 9);
        fake.notify(path, service, exchange, QByteArray("\x03", 1));
        peripheral->readValue(service, exchange);
        QTRY_COMPARE(m_recorder.events.size(), 10);
        QCOMPARE(m_recorder.events.mid(6), (QStringList { u"notifying"_qs, u"read"_qs, u"notifying"_qs, u"read"_qs }));
        QVERIFY(fake.calls().contains(u"StopNotify"_qs));

        m_manager->cancelPeripheralConnection(peripheral);
        QTRY_COMPARE(m_recorder.events.last(), u"disconnected"_qs);
    }

    void bluezErrorsKeepTheirAttCode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("attCode");
        QTest::addColumn<int>("expectedKind");
        QTest::addColumn<int>("expectedCode");
        using Kind = BluetoothError::Kind;
        QTest::newRow("ATT 0x0e") << int(Kind::failed) << 0x0e << int(Kind::failed) << 14;
        QTest::newRow("not supported") << int(Kind::notSupported) << -1 << int(Kind::notSupported) << 6;
        QTest::newRow("not authorized") << int(Kind::notAuthorized) << -1 << int(Kind::notAuthorized) << 8;
        QTest::newRow("not paired") << int(Kind::notPaired) << -1 << int(Kind::notPaired) << -1;
    }
    void bluezErrorsKeepTheirAttCode()
    {
        QFETCH(int, kind);
        QFETCH(int, attCode);
        QFETCH(int, expectedKind);
        QFETCH(int, expectedCode);
        FakeBluez fake(*m_peer);
        fake.addAdapter(true);
        FakeBluez::DeviceDescription fakeDevice;
        fakeDevice.address = u"F0:B0:00:00:00:01"_qs;
        const QUuid service = GattServices::fobService().rawValue();
        const QUuid exchange = GattCharacteristics::quillmar().rawValue();
        const BluetoothError thrown(
            BluetoothError::Kind(kind), u"refused"_qs, attCode < 0 ? std::nullopt : std::optional<int>(attCode));
        fakeDevice.gatt[service][exchange].read = [thrown]() -> QByteArray { throw thrown; };
        const auto peripheral = discover(fake, fake.addDevice(fakeDevice));
        QVERIFY(peripheral);
        m_manager->connect(peripheral);
        QTRY_COMPARE(m_recorder.events.size(), 1);
        peripheral->discoverServices({});
        QTRY_COMPARE(m_recorder.events.size(), 2);
        peripheral->discoverCharacteristics({}, service);
        QTRY_COMPARE(m_recorder.events.size(), 3);
        peripheral->readValue(service, exchange);
        QTRY_COMPARE(m_recorder.events.size(), 4);
        const std::optional<BluetoothError> error = m_recorder.errors.last();
        QVERIFY(error);
        QCOMPARE(int(error->kind()), expectedKind);
        QCOMPARE(error->attCode().value_or(-1), expectedCode);
    }

    void aBondingManagerPairsAnUnbondedDeviceOnce_data()
    {
        QTest::addColumn<bool>("bonds");
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("pairError");
        QTest::addColumn<int>("pairCalls");
        QTest::addColumn<bool>("movesToIdentity");
        QTest::newRow("private address, bonded to its identity") << true << false << "" << 1 << true;
        QTest::newRow("bonded before") << true << true << "" << 0 << false;
        QTest::newRow("the phone refuses") << true << false << "org.bluez.Error.AuthenticationRejected" << 1 << false;
        QTest::newRow("a manager that does not bond") << false << false << "" << 0 << false;
    }
    void aBondingManagerPairsAnUnbondedDeviceOnce()
    {
        QFETCH(bool, bonds);
        QFETCH(bool, paired);
        QFETCH(QString, pairError);
        QFETCH(int, pairCalls);
        QFETCH(bool, movesToIdentity);
        FakeBluez fake(*m_peer);
        fake.addAdapter(true);
        FakeBluez::DeviceDescription fakeDevice;
        fakeDevice.address = u"7A:00:00:00:00:01"_qs;
        fakeDevice.paired = paired;
        fakeDevice.pairError = pairError;
        fakeDevice.identityAddress = u"5C:00:00:00:00:01"_qs;
        const QString path = fake.addDevice(fakeDevice);
        const auto peripheral = discover(fake, path);
        QVERIFY(peripheral);
        m_manager->setBondsConnectedPeripherals(bonds);
        const QUuid before = peripheral->identifier();

        for (int connection = 0; connection < 2; ++connection) {
            m_manager->connect(peripheral);
            // The move to the identity address is told once, before its connection.
            const int told = movesToIdentity ? 1 : 0;
            QTRY_COMPARE(m_recorder.events.size(), 2 * connection + 1 + told);
            QCOMPARE(m_recorder.events.last(), u"connected"_qs);
            QCOMPARE(m_recorder.events.count(u"identifier"_qs), told);
            if (told && connection == 0) {
                QCOMPARE(m_recorder.events.at(m_recorder.events.size() - 2), u"identifier"_qs);
            }
            QCOMPARE(peripheral->identifier() != before, movesToIdentity);
            m_manager->cancelPeripheralConnection(peripheral);
            QTRY_COMPARE(m_recorder.events.last(), u"disconnected"_qs);
        }
        QCOMPARE(fake.calls().count(u"Pair"_qs), pairCalls);
        QCOMPARE(fake.calls().count(u"RegisterAgent"_qs), pairCalls);
        // The agent is registered only while a pairing runs.
        QTRY_COMPARE(fake.calls().count(u"UnregisterAgent"_qs), pairCalls);
        QVERIFY(fake.agents().isEmpty());
        if (pairCalls == 0) {
            return;
        }
        const QStringList calls = fake.calls();
        QVERIFY(calls.indexOf(u"RegisterAgent"_qs) < calls.indexOf(u"Pair"_qs));
        // Outside a pairing of ours the agent agrees to nothing.
        QDBusMessage ask = QDBusMessage::createMethodCall(m_backend->baseService(), u"/com/quillmar/bluez/agent"_qs,
            u"org.bluez.Agent1"_qs, u"RequestAuthorization"_qs);
        ask.setArguments({ QVariant::fromValue(QDBusObjectPath(path)) });
        // Asked without blocking: the agent answers from this thread's event loop.
        const QDBusPendingCall answer = m_peer->asyncCall(ask);
        QVERIFY(QTest::qWaitFor([&answer] { return answer.isFinished(); }));
        QVERIFY(answer.isError());
        QCOMPARE(answer.error().name(), u"org.bluez.Error.Rejected"_qs);
    }

    void aRefusedConnectionIsReported()
    {
        FakeBluez fake(*m_peer);
        fake.addAdapter(true);
        FakeBluez::DeviceDescription fakeDevice;
        fakeDevice.address = u"F0:B0:00:00:00:01"_qs;
        fakeDevice.connectError = u"org.bluez.Error.Failed"_qs;
        fakeDevice.connectErrorText = u"Page Timeout"_qs;
        const auto peripheral = discover(fake, fake.addDevice(fakeDevice));
        QVERIFY(peripheral);
        m_manager->connect(peripheral);
        QTRY_COMPARE(m_recorder.events, QStringList { u"failed"_qs });
        QCOMPARE(m_recorder.errors.last()->userMessage(), u"Page Timeout"_qs);
    }

    // A phone that opened a link to this computer (its lock app) is a connected device whose own
    // services are read over that link: a pairing that finds it connected discovers them at once.
    void aLinkTheDeviceOpenedServesItsServices()
    {
        FakeBluez fake(*m_peer);
        fake.addAdapter(true);
        test::SimulatedFob simulated(FobSerial, FobKey);
        FakeBluez::DeviceDescription phoneDevice;
        phoneDevice.address = u"A0:00:00:00:00:02"_qs;
        phoneDevice.gatt = simulated.gattTable();
        const QString path = fake.addDevice(phoneDevice);
        const auto peripheral = discover(fake, path);
        QVERIFY(peripheral);

        fake.connectCentral(path);
        QTRY_COMPARE(peripheral->state(), BluetoothPeripheral::LinkState::connected);
        const QUuid service = GattServices::fobService().rawValue();
        peripheral->discoverServices({ service });
        QTRY_COMPARE(m_recorder.events, QStringList { u"services"_qs });
        QVERIFY(!m_recorder.errors.last());
        QCOMPARE(peripheral->services(), QList<QUuid> { service });
    }

    // The device's table changes while the link is up (a phone serving its Key Service once paired):
    // BlueZ replaces the objects, which the delegate hears once as a modification of the services,
    // the old ones invalidated; the table BlueZ reads at connection is no modification.
    void aTableChangedOnALiveLinkIsAModificationOfTheServices()
    {
        FakeBluez fake(*m_peer);
        fake.addAdapter(true);
        test::SimulatedFob simulated(FobSerial, FobKey);
        FakeBluez::DeviceDescription phoneDevice;
        phoneDevice.address = u"A0:00:00:00:00:03"_qs;
        phoneDevice.gatt = simulated.gattTable();
        const QString path = fake.addDevice(phoneDevice);
        const auto peripheral = discover(fake, path);
        QVERIFY(peripheral);
        m_manager->connect(peripheral);
        QTRY_COMPARE(m_recorder.events, QStringList { u"connected"_qs });
        const QUuid fobService = GattServices::fobService().rawValue();
        peripheral->discoverServices({});
        QTRY_COMPARE(m_recorder.events, (QStringList { u"connected"_qs, u"services"_qs }));
        QVERIFY(peripheral->services().contains(fobService));

        const QUuid keyService = GattServices::keyService().rawValue();
        const QUuid keyCommand = GattCharacteristics::keyCommand().rawValue();
        fake.setGatt(path, { { keyService, { { keyCommand, { [] { return QByteArray(1, '\x01'); }, {} } } } } });
        fake.refreshGatt(path);
        // BlueZ announces the table's objects one by one: heard together as one modification, or, when
        // a loaded machine reads them over several turns of its loop, as one modification per turn.
        const auto invalidatedAll = [this] {
            QList<QUuid> all;
            for (const QList<QUuid>& each : std::as_const(m_recorder.invalidated)) {
                all += each;
            }
            return all;
        };
        QTRY_COMPARE(invalidatedAll(), QList<QUuid> { fobService });
        QVERIFY(!peripheral->services().contains(fobService));
        QCOMPARE(m_recorder.events.mid(2), QStringList(m_recorder.events.size() - 2, u"modified"_qs));
        // Looked for again until the new table is there, as the key central does at each modification.
        const auto rediscovered = [&] {
            peripheral->discoverServices({});
            return peripheral->services() == QList<QUuid> { keyService };
        };
        QTRY_VERIFY(rediscovered());

        fake.dropConnection(path);
        QTRY_VERIFY(m_recorder.events.contains(u"disconnected"_qs));
        QCOMPARE(m_recorder.events.mid(0, 2), (QStringList { u"connected"_qs, u"services"_qs }));
        QVERIFY(m_recorder.events.count(u"modified"_qs) >= 1);
    }

    // A manager that does not scan still hears that a device came in range: heard by the discovery
    // another manager runs, also while a connection it asked for is under way, or connecting to this
    // computer by itself; not while its link to the device is up.
    void aDeviceInRangeIsSeenByEveryManager()
    {
        FakeBluez fake(*m_peer);
        fake.addAdapter(true);
        FakeBluez::DeviceDescription phoneDevice;
        phoneDevice.address = u"A0:00:00:00:00:01"_qs;
        const QString path = fake.addDevice(phoneDevice);
        const auto peripheral = discover(fake, path);
        QVERIFY(peripheral);
        Recorder keys;
        const std::unique_ptr<BluetoothCentralManager> keyCentral = m_radio->makeCentralManager(keys);

        fake.advertise(path, -70);
        QTRY_COMPARE(keys.seen.size(), 1);
        QCOMPARE(keys.seen.first(), peripheral);
        QVERIFY(keys.reports.isEmpty());

        fake.setHoldConnect(path, true);
        keyCentral->connect(peripheral);
        QTRY_COMPARE(fake.heldConnects(path), 1);
        fake.advertise(path, -65);
        QTRY_COMPARE(keys.seen.size(), 2);
        fake.setConnectError(path, u"org.bluez.Error.Failed"_qs, u"le-connection-abort-by-local"_qs);
        fake.releaseConnects(path);
        QTRY_COMPARE(keys.events, QStringList { u"failed"_qs });
        fake.setConnectError(path, {});

        m_manager->stopScan();
        QTRY_VERIFY(!fake.discovering());
        fake.connectCentral(path);
        QTRY_COMPARE(keys.seen.size(), 3);
        QCOMPARE(keys.seen.last(), peripheral);

        keyCentral->connect(peripheral);
        QTRY_COMPARE(keys.events, (QStringList { u"failed"_qs, u"connected"_qs }));
        const qsizetype heard = m_recorder.seen.size();
        m_manager->scanForPeripherals();
        QTRY_VERIFY(fake.discovering());
        fake.advertise(path, -55);
        QTRY_COMPARE(m_recorder.seen.size(), heard + 1);
        QCOMPARE(keys.seen.size(), 3);
    }

    void aRetrievedLinkReportsItsLoss_data()
    {
        QTest::addColumn<bool>("byIdentifier");
        QTest::newRow("retrieved by its services") << false;
        QTest::newRow("retrieved by its identifier") << true;
    }
    // One manager pairs over a link, another takes the connected device over: when the device drops
    // the link, the second hears it too, or it would wait on a link that is gone.
    void aRetrievedLinkReportsItsLoss()
    {
        QFETCH(bool, byIdentifier);
        FakeBluez fake(*m_peer);
        fake.addAdapter(true);
        test::SimulatedFob simulated(FobSerial, FobKey);
        FakeBluez::DeviceDescription fakeDevice;
        fakeDevice.address = u"F0:B0:00:00:00:01"_qs;
        fakeDevice.uuids = { GattServices::fobService().rawValue().toString(QUuid::WithoutBraces) };
        fakeDevice.gatt = simulated.gattTable();
        const QString path = fake.addDevice(fakeDevice);
        const auto peripheral = discover(fake, path);
        QVERIFY(peripheral);
        m_manager->connect(peripheral);
        QTRY_COMPARE(m_recorder.events, QStringList { u"connected"_qs });

        Recorder second;
        const std::unique_ptr<BluetoothCentralManager> taker = m_radio->makeCentralManager(second);
        const auto retrieved = byIdentifier
            ? taker->retrievePeripherals({ peripheral->identifier() })
            : taker->retrieveConnectedPeripherals({ GattServices::fobService().rawValue() });
        QCOMPARE(retrieved.size(), 1);
        QCOMPARE(retrieved.first()->identifier(), peripheral->identifier());

        fake.dropConnection(path);
        QTRY_COMPARE(second.events, QStringList { u"disconnected"_qs });
        QCOMPARE(m_recorder.events.last(), u"disconnected"_qs);
    }

    void aLinkEndsWithTheBluezThatCarriedIt_data()
    {
        QTest::addColumn<bool>("handOver");
        QTest::newRow("BlueZ gone and started again") << false;
        QTest::newRow("new BlueZ takes the name straight on") << true;
    }
    // BlueZ restarts with a link up and a connection under way: the link ends with it, told to the
    // manager once the radio reads as down, and the connection fails; the device, heard again from the
    // new BlueZ, is reported and connected anew.
    void aLinkEndsWithTheBluezThatCarriedIt()
    {
        QFETCH(bool, handOver);
        // Each BlueZ remembers the device to be linked and the one whose connection will be under way.
        const auto describe = [](FakeBluez& bluez) {
            bluez.addAdapter(true);
            FakeBluez::DeviceDescription device;
            device.address = u"A0:00:00:00:00:04"_qs;
            device.paired = true;
            const QString linked = bluez.addDevice(device);
            device.address = u"A0:00:00:00:00:05"_qs;
            device.holdConnect = true;
            return std::pair { linked, bluez.addDevice(device) };
        };
        auto previous = std::make_unique<FakeBluez>(*m_peer);
        const auto [linkedPath, waitingPath] = describe(*previous);
        const auto linked = discover(*previous, linkedPath);
        QVERIFY(linked);
        m_manager->connect(linked);
        QTRY_COMPARE(m_recorder.events, QStringList { u"connected"_qs });
        previous->advertise(waitingPath, -60);
        QTRY_COMPARE(m_recorder.reports.size(), 2);
        const auto waiting = m_recorder.reports.last().peripheral;
        m_manager->connect(waiting);
        QTRY_COMPARE(previous->heldConnects(waitingPath), 1);
        QList<BluetoothRadio::State> statesAtLinkEnd;
        QObject watching;
        connect(linked.get(), &BluetoothPeripheral::stateChanged, &watching,
            [this, &statesAtLinkEnd] { statesAtLinkEnd.append(m_radio->state()); });

        const QDBusConnection successorBus = m_daemon.connect(u"bluez"_qs);
        const auto disconnect = qScopeGuard([name = successorBus.name()] { QDBusConnection::disconnectFromBus(name); });
        FakeBluez successor(successorBus);
        describe(successor);
        QVERIFY(!handOver || successor.start(true));
        previous.reset();
        // The link's end and the connection's failure, in whichever order the bus delivers them.
        QTRY_COMPARE(m_recorder.events.size(), 3);
        QStringList outcomes = m_recorder.events.mid(1);
        outcomes.sort();
        QCOMPARE(outcomes, (QStringList { u"disconnected"_qs, u"failed"_qs }));
        QCOMPARE(linked->state(), BluetoothPeripheral::LinkState::disconnected);
        QCOMPARE(waiting->state(), BluetoothPeripheral::LinkState::disconnected);
        QCOMPARE(statesAtLinkEnd, QList<BluetoothRadio::State> { BluetoothRadio::State::resetting });
        QVERIFY(handOver || successor.start());
        QTRY_COMPARE(m_radio->state(), BluetoothRadio::State::poweredOn);

        m_manager->scanForPeripherals();
        QTRY_VERIFY(successor.discovering());
        const qsizetype seen = m_recorder.seen.size();
        successor.advertise(linkedPath, -60);
        QTRY_COMPARE(m_recorder.seen.size(), seen + 1);
        QCOMPARE(m_recorder.seen.last(), linked);
        m_manager->connect(linked);
        QTRY_COMPARE(m_recorder.events.size(), 4);
        QCOMPARE(m_recorder.events.last(), u"connected"_qs);
        QVERIFY(successor.connected(linkedPath));
    }
};

QTEST_GUILESS_MAIN(TestBluezBluetoothRadio)
#include "TestBluezBluetoothRadio.moc"
