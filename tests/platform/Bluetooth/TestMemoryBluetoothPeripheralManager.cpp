#include <QTest>

#include "platform/Bluetooth/BluetoothPeripheralManager.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "tests/support/QueueDrained.h"

using namespace quillmar::platform;

namespace {

const QUuid MemoryService(QStringLiteral("{5a45c121-f1b5-4e8a-bb26-a7f6151d007a}"));
const QUuid MemoryCommand(QStringLiteral("{a8a961a2-d4a5-4e7a-a1d9-fc6c8308c6e0}"));
const QUuid MemorySerial(QStringLiteral("{00002a25-0000-1000-8000-00805f9b34fb}"));

// Everything a peripheral manager reports, in order; answers requests as told.
class MemoryRecorder : public BluetoothPeripheralManagerDelegate {
public:
    void peripheralManagerDidUpdateState(BluetoothRadio::State state) override
    {
        events.append(QStringLiteral("state %1").arg(int(state)));
    }
    void peripheralManagerWillRestoreState(const BluetoothPeripheralRestoration& restoration) override
    {
        events.append(QStringLiteral("restore ") + restoration.keys().join(u','));
    }
    void peripheralManagerDidAddService(const QUuid&, const std::optional<BluetoothError>& error) override
    {
        events.append(error ? QStringLiteral("add failed") : QStringLiteral("added"));
    }
    void peripheralManagerDidStartAdvertising(const std::optional<BluetoothError>& error) override
    {
        events.append(error ? QStringLiteral("advertising failed") : QStringLiteral("advertising"));
    }
    void peripheralManagerDidSubscribe(const std::shared_ptr<BluetoothCentral>&, const QUuid&) override
    {
        events.append(QStringLiteral("subscribed"));
    }
    void peripheralManagerDidUnsubscribe(const std::shared_ptr<BluetoothCentral>&, const QUuid&) override
    {
        events.append(QStringLiteral("unsubscribed"));
    }
    void peripheralManagerDidReceiveRead(const BluetoothAttRequest& request) override { requests.append(request); }
    void peripheralManagerDidReceiveWrite(const BluetoothAttRequest& request) override { requests.append(request); }

    QStringList events;
    QList<BluetoothAttRequest> requests;
};

BluetoothGattService memoryKeyService(
    int permissions = BluetoothGattCharacteristic::readable | BluetoothGattCharacteristic::writeable)
{
    return { MemoryService, true,
        { { MemoryCommand,
              BluetoothGattCharacteristic::read | BluetoothGattCharacteristic::write
                  | BluetoothGattCharacteristic::writeWithoutResponse | BluetoothGattCharacteristic::notify,
              permissions, std::nullopt },
            { MemorySerial, BluetoothGattCharacteristic::read, BluetoothGattCharacteristic::readable,
                QByteArray::fromHex("0a1b2c3d4e5f") } } };
}

} // namespace

class TestMemoryBluetoothPeripheralManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void servesRequestsAndAnswersEachOnce()
    {
        MemoryBluetoothRadio radio;
        MemoryRecorder recorder;
        auto manager = radio.makePeripheralManager(recorder, {});
        manager->addService(memoryKeyService());
        manager->startAdvertising({ QStringLiteral("QMG0EEFF"), { MemoryService } });
        QTRY_COMPARE(recorder.events, (QStringList { u"state 5"_qs, u"added"_qs, u"advertising"_qs }));
        QCOMPARE(radio.advertisements().size(), 1);
        QCOMPARE(radio.advertisements().first().localName, u"QMG0EEFF"_qs);

        const auto phone = radio.central(QUuid::createUuid());
        // The radio answers a fixed value itself, from the offset on.
        const quint64 serialRead = radio.read(phone, MemoryService, MemorySerial, 2);
        const quint64 write = radio.write(phone, MemoryService, MemoryCommand, QByteArray::fromHex("0201"));
        QTRY_COMPARE(recorder.requests.size(), 1);
        const BluetoothAttRequest request = recorder.requests.first();
        QCOMPARE(request.id, write);
        QCOMPARE(request.central->identifier(), phone->identifier());
        QCOMPARE(request.value, QByteArray::fromHex("0201"));
        QCOMPARE(radio.unansweredRequests(), 1);

        manager->respond(request, BluetoothAttResult::insufficientEncryption);
        manager->respond(request, BluetoothAttResult::success);
        QTRY_COMPARE(phone->responses().size(), 2);
        QCOMPARE(phone->responses().at(0).requestId, serialRead);
        QCOMPARE(phone->responses().at(0).value, QByteArray::fromHex("2c3d4e5f"));
        QCOMPARE(phone->responses().at(1).requestId, write);
        QCOMPARE(phone->responses().at(1).result, BluetoothAttResult::insufficientEncryption);
        QCOMPARE(radio.unansweredRequests(), 0);

        // A write without response reaches the manager and is never answered.
        radio.write(phone, MemoryService, MemoryCommand, QByteArray::fromHex("03"), false);
        QTRY_COMPARE(recorder.requests.size(), 2);
        QVERIFY(!recorder.requests.last().expectsResponse);
        manager->respond(recorder.requests.last(), BluetoothAttResult::success);
        QTRY_COMPARE(phone->responses().size(), 2);
    }

    void refusesUnencryptedCentralsWhereEncryptionIsRequired()
    {
        MemoryBluetoothRadio radio;
        MemoryRecorder recorder;
        auto manager = radio.makePeripheralManager(recorder, {});
        manager->addService(memoryKeyService(BluetoothGattCharacteristic::readEncryptionRequired
            | BluetoothGattCharacteristic::writeEncryptionRequired));
        const auto phone = radio.central(QUuid::createUuid());
        phone->setEncrypted(false);
        QVERIFY(!radio.subscribe(phone, MemoryService, MemoryCommand));
        radio.write(phone, MemoryService, MemoryCommand, QByteArray::fromHex("02"));
        radio.write(phone, MemoryService, MemoryCommand, QByteArray::fromHex("02"), false);
        QTRY_COMPARE(phone->responses().size(), 1);
        QCOMPARE(phone->responses().first().result, BluetoothAttResult::insufficientEncryption);
        QVERIFY(recorder.requests.isEmpty());
    }

    void notifiesSubscribersWithinTheirMtu()
    {
        MemoryBluetoothRadio radio;
        MemoryRecorder recorder;
        auto manager = radio.makePeripheralManager(recorder, {});
        manager->addService(memoryKeyService());
        const auto first = radio.central(QUuid::createUuid());
        const auto second = radio.central(QUuid::createUuid());
        const auto bystander = radio.central(QUuid::createUuid());
        radio.connectCentral(bystander);
        QVERIFY(radio.subscribe(first, MemoryService, MemoryCommand));
        QVERIFY(radio.subscribe(second, MemoryService, MemoryCommand));
        QTRY_COMPARE(recorder.events.count(u"subscribed"_qs), 2);

        QVERIFY(manager->updateValue(QByteArray("\x01", 1), MemoryService, MemoryCommand));
        QVERIFY(manager->updateValue(
            QByteArray("\x02", 1), MemoryService, MemoryCommand, QList<std::shared_ptr<BluetoothCentral>> { second }));
        QTRY_COMPARE(second->notifications().size(), 2);
        QCOMPARE(first->notifications().size(), 1);
        QCOMPARE(second->notifications().last().value, QByteArray("\x02", 1));
        QVERIFY(bystander->notifications().isEmpty());

        // Too long for one central's MTU: refused whole, never cut.
        first->setMtu(23);
        QVERIFY(!manager->updateValue(QByteArray(21, 'x'), MemoryService, MemoryCommand));
        QVERIFY(manager->updateValue(QByteArray(20, 'x'), MemoryService, MemoryCommand));
        QVERIFY(!manager->updateValue(QByteArray(1, 'x'), MemoryService, MemorySerial));

        radio.disconnectCentral(first);
        QTRY_COMPARE(recorder.events.count(u"unsubscribed"_qs), 1);
    }

    void powerLossEndsLinksAndResetLosesServices()
    {
        MemoryBluetoothRadio radio;
        MemoryRecorder recorder;
        auto manager = radio.makePeripheralManager(recorder, {});
        manager->addService(memoryKeyService());
        manager->startAdvertising({ QStringLiteral("Lock"), { MemoryService } });
        const auto phone = radio.central(QUuid::createUuid());
        QVERIFY(radio.subscribe(phone, MemoryService, MemoryCommand));
        QTRY_COMPARE(recorder.events.count(u"subscribed"_qs), 1);

        radio.simulateState(BluetoothRadio::State::poweredOff);
        QVERIFY(!manager->isAdvertising());
        QVERIFY(!manager->updateValue(QByteArray(1, 'x'), MemoryService, MemoryCommand));
        radio.simulateState(BluetoothRadio::State::poweredOn);
        QCOMPARE(radio.publishedServices().size(), 1);
        QVERIFY(manager->updateValue(QByteArray(1, 'x'), MemoryService, MemoryCommand));
        // A notification reaches the central one queued call later; the marker runs after it would have.
        QVERIFY(quillmar::test::drained(phone.get()));
        QVERIFY(phone->notifications().isEmpty());

        radio.simulateState(BluetoothRadio::State::resetting);
        QVERIFY(radio.publishedServices().isEmpty());
        manager->addService(memoryKeyService());
        QTRY_COMPARE(recorder.events.last(), u"add failed"_qs);

        radio.simulateState(BluetoothRadio::State::poweredOn);
        radio.failNextAddService(BluetoothError(BluetoothError::Kind::failed, QStringLiteral("busy")));
        manager->addService(memoryKeyService());
        manager->addService(memoryKeyService());
        QTRY_COMPARE(recorder.events.mid(recorder.events.size() - 2), (QStringList { u"add failed"_qs, u"added"_qs }));
    }

    void restoresWhatThePlatformKept()
    {
        MemoryBluetoothRadio radio;
        BluetoothPeripheralRestoration restoration;
        restoration.services = QList<BluetoothGattService> { memoryKeyService() };
        radio.setRestoration(QStringLiteral("Restore"), restoration);

        MemoryRecorder other;
        auto unrelated = radio.makePeripheralManager(other, {});
        MemoryRecorder recorder;
        auto manager = radio.makePeripheralManager(recorder, { QStringLiteral("Restore") });
        QTRY_COMPARE(recorder.events, (QStringList { u"restore services"_qs, u"state 5"_qs }));
        QCOMPARE(other.events, QStringList { u"state 5"_qs });
        // Still published: a central reaches it at once.
        radio.write(radio.central(QUuid::createUuid()), MemoryService, MemoryCommand, QByteArray::fromHex("02"));
        QTRY_COMPARE(recorder.requests.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMemoryBluetoothPeripheralManager)
#include "TestMemoryBluetoothPeripheralManager.moc"
