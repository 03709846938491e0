#include <QDBusConnection>
#include <QTest>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "core/FobCentral/FobCentralManagerProtocol.h"
#include "app/KeyAuth/KeyAuthCentralManagerProtocol.h"
#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "app/Shell/PendingKeyAuthPeripheralManager.h"
#include "base/LogStore.h"
#include "core/Foundation/ServiceContainer.h"
#include "platform/Bluetooth/BluetoothRadioFactory.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "tests/support/LogLines.h"

using namespace quillmar;

// The device managers are made over the container's radio: the simulated one under test and when
// demo mode puts it over the system's, which reads as unsupported until the BlueZ backend exists.
class TestDeviceManagerRegistrations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void eachManagerIsMadeOverTheOneRadioAndSaysItIsMissing()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        QVERIFY(container.resolve(ServiceKeys::fobCentralManager));
        const auto* peripheral = dynamic_cast<PendingKeyAuthPeripheralManager*>(
            container.resolve(ServiceKeys::keyAuthPeripheralManager).get());
        QVERIFY(peripheral);
        // It holds the one geofence monitor, which its first resolution made.
        QVERIFY(peripheral->geofence());
        QCOMPARE(peripheral->geofence(), container.resolve(ServiceKeys::geofenceMonitor));
        QVERIFY(container.resolve(ServiceKeys::keyAuthCentralManager));
        QVERIFY(dynamic_cast<platform::MemoryBluetoothRadio*>(container.resolve(ServiceKeys::bluetoothRadio).get()));

        QStringList missing = test::logLines(u"Generic").filter(QStringLiteral("not available in this build"));
        missing.sort();
        QCOMPARE(missing,
            QStringList(
                { QStringLiteral("PendingKeyAuthPeripheralManager: not available in this build (radio Powered On)") }));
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
