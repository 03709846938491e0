#include <QDBusConnection>
#include <QTest>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "core/FobCentral/FobCentralManagerProtocol.h"
#include "app/KeyAuth/KeyAuthCentralManagerProtocol.h"
#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "app/KeyAuth/KeyAuthPeripheralManager.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "platform/Bluetooth/BluetoothRadioFactory.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"

using namespace quillmar;

// The device managers are made over the container's radio: the simulated one under test.
class TestDeviceManagerRegistrations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachManagerIsMadeOverTheOneRadio()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        QVERIFY(container.resolve(ServiceKeys::fobCentralManager));
        const auto* peripheral
            = dynamic_cast<KeyAuthPeripheralManager*>(container.resolve(ServiceKeys::keyAuthPeripheralManager).get());
        QVERIFY(peripheral);
        QVERIFY(container.resolve(ServiceKeys::keyAuthCentralManager));
        const auto* radio
            = dynamic_cast<platform::MemoryBluetoothRadio*>(container.resolve(ServiceKeys::bluetoothRadio).get());
        QVERIFY(radio);
        // The peripheral publishes its service on that radio once it hears it is on.
        QTRY_COMPARE(radio->publishedServices().size(), 1);
        QCOMPARE(radio->publishedServices().first().uuid, GattServices::keyService().rawValue());
    }

    void theFactoryGivesBlueZOnTheBusItIsGiven()
    {
        // What BlueZ reports depends on the machine; the BlueZ tests check that.
        const auto radio = platform::makeBluetoothRadio(QDBusConnection::systemBus());
        QVERIFY(dynamic_cast<platform::BluezBluetoothRadio*>(radio.get()));
    }
};

QTEST_GUILESS_MAIN(TestDeviceManagerRegistrations)
#include "TestDeviceManagerRegistrations.moc"
