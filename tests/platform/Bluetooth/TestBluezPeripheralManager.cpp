#include <QDBusConnection>
#include <QTest>

#include "platform/Bluetooth/BluetoothCentral.h"
#include "platform/Bluetooth/BluetoothPeripheralManager.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Bluetooth/linux/BluezPeripheralManager.h"
#include "tests/support/FakeBluez.h"
#include "tests/support/PrivateDBusDaemon.h"

using namespace quillmar;
using namespace quillmar::platform;
using quillmar::test::FakeBluez;

namespace {

const QUuid Service(QStringLiteral("{5a45c121-f1b5-4e8a-bb26-a7f6151d007a}"));
const QUuid Command(QStringLiteral("{a8a961a2-d4a5-4e7a-a1d9-fc6c8308c6e0}"));
const QUuid Serial(QStringLiteral("{00002a25-0000-1000-8000-00805f9b34fb}"));

// What the manager reports; requests are answered as `answer` says, or kept for the test.
class PeripheralRecorder : public BluetoothPeripheralManagerDelegate {
public:
    void peripheralManagerDidUpdateState(BluetoothRadio::State state) override { states.append(state); }
    void peripheralManagerDidAddService(const QUuid&, const std::optional<BluetoothError>& error) override
    {
        added.append(!error);
    }
    void peripheralManagerDidStartAdvertising(const std::optional<BluetoothError>& error) override
    {
        advertising.append(!error);
    }
    void peripheralManagerDidSubscribe(const std::shared_ptr<BluetoothCentral>& central, const QUuid&) override
    {
        events.append(u"subscribed "_qs + central->identifier().toString(QUuid::WithoutBraces));
    }
    void peripheralManagerDidUnsubscribe(const std::shared_ptr<BluetoothCentral>& central, const QUuid&) override
    {
        events.append(u"unsubscribed "_qs + central->identifier().toString(QUuid::WithoutBraces));
    }
    void peripheralManagerDidReceiveRead(const BluetoothAttRequest& request) override { requests.append(request); }
    void peripheralManagerDidReceiveWrite(const BluetoothAttRequest& request) override { requests.append(request); }

    QList<BluetoothRadio::State> states;
    QList<bool> added;
    QList<bool> advertising;
    QStringList events;
    QList<BluetoothAttRequest> requests;
};

BluetoothGattService keyService()
{
    using C = BluetoothGattCharacteristic;
    return { Service, true,
        { { Command, C::read | C::write | C::writeWithoutResponse | C::notify,
              C::readable | C::writeable | C::readEncryptionRequired | C::writeEncryptionRequired, std::nullopt },
            { Serial, C::read, C::readable, QByteArray::fromHex("0a1b2c3d4e5f") } } };
}

} // namespace

// The peripheral role over a fake BlueZ on a private bus: the GATT application and advertisement it
// registers, requests with their delayed answers and BlueZ's ATT codes, subscriptions and
// notifications.
class TestBluezPeripheralManager : public QObject {
    Q_OBJECT

    test::PrivateDBusDaemon m_daemon;
    std::optional<QDBusConnection> m_peer;
    std::optional<QDBusConnection> m_backend;

private Q_SLOTS:
    void initTestCase()
    {
        if (const auto failure = m_daemon.start()) {
            QSKIP(qPrintable(*failure));
        }
    }

    void init()
    {
        m_peer = m_daemon.connect(u"bluez"_qs);
        m_backend = m_daemon.connect(u"backend"_qs);
        QVERIFY(m_peer->isConnected() && m_backend->isConnected());
    }

    void cleanup()
    {
        QDBusConnection::disconnectFromBus(m_peer->name());
        QDBusConnection::disconnectFromBus(m_backend->name());
        m_peer.reset();
        m_backend.reset();
    }

    void servesAPhoneThroughBluez()
    {
        FakeBluez fake(*m_peer);
        fake.addAdapter(true);
        FakeBluez::DeviceDescription phoneDevice;
        phoneDevice.address = u"5E:11:22:33:44:55"_qs;
        phoneDevice.paired = true;
        const QString phone = fake.addDevice(phoneDevice);
        FakeBluez::DeviceDescription strangerDevice;
        strangerDevice.address = u"6F:11:22:33:44:66"_qs;
        const QString stranger = fake.addDevice(strangerDevice);
        QVERIFY(fake.start());

        BluezBluetoothRadio radio(*m_backend);
        PeripheralRecorder recorder;
        auto manager = radio.makePeripheralManager(recorder, {});
        QTRY_COMPARE(radio.state(), BluetoothRadio::State::poweredOn);
        manager->addService(keyService());
        manager->startAdvertising({ u"QMG0EEFF"_qs, { Service } });
        QTRY_COMPARE(recorder.added, QList { true });
        QTRY_COMPARE(recorder.advertising, QList { true });
        // BlueZ may advertise at once, and a central that connects must find the services: the
        // application is registered first, though the advertisement was asked for in the same turn.
        const QStringList calls = fake.calls();
        QVERIFY(calls.contains(u"RegisterApplication"_qs));
        QVERIFY2(calls.indexOf(u"RegisterApplication"_qs) < calls.indexOf(u"RegisterAdvertisement"_qs),
            qPrintable(calls.join(u", ")));

        // What bluetoothd read back: the service, its characteristics' flags, the advertisement.
        QCOMPARE(fake.applicationRegistrations(), 1);
        QStringList flags;
        for (const auto& interfaces : fake.application()) {
            const QVariantMap characteristic = interfaces.value(u"org.bluez.GattCharacteristic1"_qs);
            if (!characteristic.isEmpty()) {
                flags.append(characteristic.value(u"Flags"_qs).toStringList().join(u','));
            }
        }
        flags.sort();
        QCOMPARE(flags, (QStringList { u"encrypt-read,write-without-response,encrypt-write,notify"_qs, u"read"_qs }));
        QCOMPARE(fake.advertisement().value(u"Type"_qs).toString(), u"peripheral"_qs);
        QCOMPARE(fake.advertisement().value(u"ServiceUUIDs"_qs).toStringList(),
            QStringList { Service.toString(QUuid::WithoutBraces) });
        QCOMPARE(fake.advertisement().value(u"LocalName"_qs).toString(), u"QMG0EEFF"_qs);

        // The fixed value is answered without the delegate; an unbonded central is refused by BlueZ.
        const int serial = fake.centralRead(stranger, Serial, 185, 4);
        const int refused = fake.centralWrite(stranger, Command, QByteArray::fromHex("02"));
        QTRY_VERIFY(fake.centralAnswer(serial) && fake.centralAnswer(refused));
        QCOMPARE(fake.centralAnswer(serial)->value, QByteArray::fromHex("4e5f"));
        QCOMPARE(fake.centralAnswer(refused)->att, 0x0F);
        QVERIFY(recorder.requests.isEmpty());
        fake.connectCentral(phone);
        fake.centralStartNotify(Command);

        // The phone's first request makes it a subscriber, named by its address, not its object path.
        const int write = fake.centralWrite(phone, Command, QByteArray::fromHex("0201"), true, 50);
        QTRY_COMPARE(recorder.requests.size(), 1);
        const QUuid phoneId = radio.identifierAt(phone);
        QCOMPARE(recorder.events, QStringList { u"subscribed "_qs + phoneId.toString(QUuid::WithoutBraces) });
        QCOMPARE(recorder.requests.first().central->identifier(), phoneId);
        QCOMPARE(recorder.requests.first().value, QByteArray::fromHex("0201"));
        QVERIFY(!fake.centralAnswer(write));

        // Codes an application cannot send go out as 0x0E; the others as BlueZ maps them.
        manager->respond(recorder.requests.first(), BluetoothAttResult::insufficientEncryption);
        manager->respond(recorder.requests.first(), BluetoothAttResult::success);
        QTRY_VERIFY(fake.centralAnswer(write));
        QCOMPARE(fake.centralAnswer(write)->att, 0x0E);
        const int unsupported = fake.centralWrite(phone, Command, QByteArray::fromHex("09"));
        QTRY_COMPARE(recorder.requests.size(), 2);
        manager->respond(recorder.requests.last(), BluetoothAttResult::requestNotSupported);
        const int read = fake.centralRead(phone, Command);
        QTRY_COMPARE(recorder.requests.size(), 3);
        manager->respond(recorder.requests.last(), BluetoothAttResult::success, QByteArray::fromHex("03"));
        QTRY_VERIFY(fake.centralAnswer(unsupported) && fake.centralAnswer(read));
        QCOMPARE(fake.centralAnswer(unsupported)->att, 0x06);
        QCOMPARE(fake.centralAnswer(read)->value, QByteArray::fromHex("03"));

        // Notifications: refused whole beyond the smallest subscriber MTU less 3.
        QVERIFY(manager->updateValue(QByteArray(182, 'x'), Service, Command));
        QTRY_COMPARE(fake.notifications().size(), 1);
        QCOMPARE(fake.notifications().first().first, Command);
        fake.centralWrite(phone, Command, QByteArray::fromHex("02"), false, 23);
        QTRY_COMPARE(recorder.requests.size(), 4);
        QVERIFY(!recorder.requests.last().expectsResponse);
        QVERIFY(!manager->updateValue(QByteArray(21, 'x'), Service, Command));
        QVERIFY(manager->updateValue(QByteArray(20, 'x'), Service, Command));

        fake.dropConnection(phone);
        QTRY_COMPARE(recorder.events.size(), 2);
        QCOMPARE(recorder.events.last(), u"unsubscribed "_qs + phoneId.toString(QUuid::WithoutBraces));

        // Another service registers the application anew with both.
        manager->addService({ QUuid::createUuid(), false, {} });
        QTRY_COMPARE(recorder.added, (QList { true, true }));
        QCOMPARE(fake.applicationRegistrations(), 2);
        manager->stopAdvertising();
        QTRY_VERIFY(fake.advertisement().isEmpty());
    }

    void aNewCentralIsAskedToBondWhileBondingIsOn()
    {
        FakeBluez fake(*m_peer);
        fake.addAdapter(true);
        FakeBluez::DeviceDescription phoneDevice;
        phoneDevice.address = u"5E:11:22:33:44:55"_qs;
        const QString phone = fake.addDevice(phoneDevice);
        QVERIFY(fake.start());
        BluezBluetoothRadio radio(*m_backend);
        PeripheralRecorder recorder;
        auto manager = radio.makePeripheralManager(recorder, {});
        QTRY_COMPARE(radio.state(), BluetoothRadio::State::poweredOn);

        manager->setBondsConnectedCentrals(true);
        fake.connectCentral(phone);
        fake.connectCentral(phone);
        QTRY_VERIFY(fake.calls().contains(u"Pair"_qs));
        // Once per connection, and the agent was there for the bond only.
        QTRY_VERIFY(fake.agents().isEmpty());
        QCOMPARE(fake.calls().count(u"Pair"_qs), 1);
    }

    void withoutPowerNothingIsPublished()
    {
        FakeBluez fake(*m_peer);
        fake.addAdapter(false);
        QVERIFY(fake.start());
        BluezBluetoothRadio radio(*m_backend);
        PeripheralRecorder recorder;
        auto manager = radio.makePeripheralManager(recorder, {});
        QTRY_COMPARE(radio.state(), BluetoothRadio::State::poweredOff);
        manager->addService(keyService());
        manager->startAdvertising({ QString(), { Service } });
        QTRY_COMPARE(recorder.added, QList { false });
        QTRY_COMPARE(recorder.advertising, QList { false });
        QCOMPARE(fake.applicationRegistrations(), 0);
        QVERIFY(!recorder.states.isEmpty());
    }

    void theAttTableOfBluez_data()
    {
        QTest::addColumn<int>("att");
        QTest::addColumn<int>("onAir");
        QTest::newRow("request not supported") << 0x06 << 0x06;
        QTest::newRow("invalid offset") << 0x07 << 0x07;
        QTest::newRow("not authorized") << 0x08 << 0x08;
        QTest::newRow("invalid length") << 0x0D << 0x0D;
        QTest::newRow("unlikely") << 0x0E << 0x0E;
        QTest::newRow("insufficient authentication") << 0x05 << 0x0E;
        QTest::newRow("insufficient encryption") << 0x0F << 0x0E;
        QTest::newRow("insufficient resources") << 0x11 << 0x0E;
        QTest::newRow("write not permitted") << 0x03 << 0x03;
    }

    void theAttTableOfBluez()
    {
        QFETCH(int, att);
        QFETCH(int, onAir);
        QCOMPARE(FakeBluez::attCodeOf(BluezPeripheralManager::errorFor(att).first, false), onAir);
    }
};

QTEST_GUILESS_MAIN(TestBluezPeripheralManager)
#include "TestBluezPeripheralManager.moc"
