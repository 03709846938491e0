#include <memory>
#include <optional>

#include <QScopeGuard>
#include <QTest>

#include "app/KeyAuth/KeyAuthPeripheralManager.h"
#include "app/KeyAuth/PairingPeripheralManager.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/Lock.h"
#include "core/VaultSessions/SharedSuiteFlags.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "platform/Widgets/memory/RecordingWidgetCenter.h"
#include "tests/support/FakeBluez.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PrivateDBusDaemon.h"
#include "tests/support/demo/DemoService.h"
#include "tests/support/demo/radio/DemoLockApp.h"

using namespace quillmar;
using namespace quillmar::test;

// The demo phone's lock application against this computer's pairing and key-authentication peripherals
// over the fake BlueZ, with the demo's service in this process: installed, it pairs as soon as the
// pairing is offered, ends up holding the key this computer's lock record is made with, then
// authenticates this computer's lock, and again each time it comes back in range.
class TestDemoLockApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pairsWithThisComputerAndUsesItOnceInstalled_data()
    {
        QTest::addColumn<bool>("computerHasKey");
        // This computer's key comes from the service's pairing key: the phone derives it again.
        QTest::newRow("additional pairing with this computer's key") << true;
        QTest::newRow("first-time pairing") << false;
    }

    void pairsWithThisComputerAndUsesItOnceInstalled()
    {
        QFETCH(bool, computerHasKey);
        PrivateDBusDaemon daemon;
        if (const std::optional<QString> problem = daemon.start()) {
            QSKIP(qPrintable(*problem));
        }
        QDBusConnection peer = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("bluez"));
        QDBusConnection backend = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("backend"));
        // A failed row leaves early: the next one must not get these connections to a stopped bus.
        const auto disconnect = qScopeGuard([&peer, &backend] {
            QDBusConnection::disconnectFromBus(peer.name());
            QDBusConnection::disconnectFromBus(backend.name());
        });
        {
            DemoService service(DemoSeed::make(0));
            FakeBluez bluez(peer);
            bluez.addAdapter(true);
            FakeBluez::DeviceDescription phoneDevice;
            phoneDevice.address = QStringLiteral("DE:40:00:00:00:03");
            phoneDevice.addressType = QStringLiteral("public");
            const QString phonePath = bluez.addDevice(phoneDevice);
            QVERIFY(bluez.start());
            const auto radio = std::make_shared<platform::BluezBluetoothRadio>(backend);

            DemoLockApp lockApp(bluez, phonePath, QUrl(service.web().baseUrl()), QStringLiteral("Phone"));
            lockApp.install();
            QCOMPARE(lockApp.stage(), DemoLockApp::Stage::waitingForPairing);
            QVERIFY(lockApp.lockId());

            const EncryptionKey& computerKey = service.computerKey();
            std::unique_ptr<PairingPeripheralManager> manager
                = PairingPeripheralManager::make(*radio, *SerialNumber::fromString(service.seed().computerSerial),
                    *lockApp.lockId(), computerHasKey ? std::optional(computerKey) : std::nullopt);
            std::optional<PairingPeripheralManager::Result> result;
            manager->setCompletion([&result](PairingPeripheralManager::Result outcome) { result = outcome; });

            QTRY_COMPARE_WITH_TIMEOUT(lockApp.stage(), DemoLockApp::Stage::waitingForKeyService, 20000);
            QTRY_VERIFY(result.has_value());
            QVERIFY(result->paired());
            const PairingPeripheralManager::Paired& paired = *result->paired();
            QVERIFY(lockApp.key());
            QCOMPARE(lockApp.key()->rawValue(), paired.encryptionKey.rawValue());
            if (computerHasKey) {
                QCOMPARE(paired.encryptionKey.rawValue(), computerKey.rawValue());
            }
            QCOMPARE(paired.lock->id(), *lockApp.lockId());
            manager.reset();

            // The lock stored as the pairing page stores it, and the key-authentication peripheral.
            const auto store
                = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
            const std::shared_ptr<User> user = User::make(
                service.seed().vaulted.email, service.seed().vaulted.name, service.seed().vaulted.userId, {});
            user->setEncryptionKey(paired.encryptionKey);
            user->addLock(paired.lock);
            store->addUser(user);
            const auto flags = std::make_shared<SharedSuiteFlags>(
                std::make_shared<platform::MemorySettingsStore>(QStringLiteral("suite")),
                std::make_shared<platform::RecordingWidgetCenter>());
            NotificationCenter center;
            ManualClock clock;
            KeyAuthPeripheralManager keyAuth(radio, store, nullptr, flags,
                std::make_shared<platform::MemorySettingsStore>(QStringLiteral("standard")), clock, center);
            QTRY_COMPARE_WITH_TIMEOUT(lockApp.stage(), DemoLockApp::Stage::connected, 10000);
            QTRY_COMPARE(paired.lock->state(), Lock::AuthState::authenticated);

            lockApp.setInRange(false);
            QTRY_COMPARE(paired.lock->state(), Lock::AuthState::notAuthenticated);
            QCOMPARE(lockApp.stage(), DemoLockApp::Stage::waitingForKeyService);
            lockApp.setInRange(true);
            QTRY_COMPARE_WITH_TIMEOUT(lockApp.stage(), DemoLockApp::Stage::connected, 10000);
            QTRY_COMPARE(paired.lock->state(), Lock::AuthState::authenticated);
        }
    }
};

QTEST_GUILESS_MAIN(TestDemoLockApp)
#include "TestDemoLockApp.moc"
