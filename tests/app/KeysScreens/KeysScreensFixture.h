#pragma once

#include <memory>

#include <QJsonObject>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Composition/ShellServices.h"
#include "app/KeysScreens/KeysScreensKeys.h"
#include "app/KeysScreens/KeysScreensServices.h"
#include "app/Proximity/GeoFenceMonitor.h"
#include "app/Proximity/GeoFenceMonitorKeys.h"
#include "app/Proximity/GeofenceRegion.h"
#include "app/Shell/AppManager.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/AesKeys.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "core/VaultSessions/SharedSuiteFlags.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Location/memory/MemoryLocationMonitor.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "platform/Widgets/memory/RecordingWidgetCenter.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/MockFobCentralManager.h"
#include "tests/support/MockKeyAuthCentralManager.h"
#include "tests/support/MockKeyAuthPeripheralManager.h"
#include "tests/support/ShellDoubles.h"

namespace quillmar::test {

// One signed-in account ("ann@example.com") at the fake key service, with the application manager
// and device managers of the test registrations, this computer's lock id, a geofence with one saved
// region, and the services the key and lock screens take. The service's login takes the account's
// password only, and answers "Invalid Email" for "gone@example.com".
struct KeysScreensFixture {
    static inline const QString Password = QStringLiteral("Tr33-Lantern-Quiet");
    static inline const QString Email = QStringLiteral("ann@example.com");

    FakeWebService web;
    FakeKeyService keys { web };
    std::unique_ptr<ServiceContainer> container
        = std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test);
    ShellDoubles doubles;
    std::unique_ptr<AppManager> appManager;
    std::shared_ptr<UserStore> userStore;
    NotificationCenter center;
    ManualClock clock;
    std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
    std::shared_ptr<LocalLockId> localLockId = std::make_shared<LocalLockId>(keychain);
    GeofenceRegion region;
    std::shared_ptr<GeoFenceMonitor> geofence;
    LoginResponse login;
    std::shared_ptr<User> user;

    KeysScreensFixture()
    {
        doubles.installAll(*container);
        appManager = std::make_unique<AppManager>(appManagerServices(*container));
        userStore = container->resolve(ServiceKeys::userStore);
        login = keys.seedVaultedAccount(Email).login;
        web.on("POST", QStringLiteral("/api/login"), [this](const FakeWebService::Request& request) {
            const QJsonObject body = request.json();
            if (body.value(QStringLiteral("email")).toString() != Email) {
                return FakeWebService::Response::envelope(-21);
            }
            if (body.value(QStringLiteral("password")).toString() != Password) {
                return FakeWebService::Response::envelope(-22);
            }
            return FakeWebService::Response::envelope(0,
                { { QStringLiteral("email"), login.email }, { QStringLiteral("name"), login.name },
                    { QStringLiteral("loginId"), login.loginId.uuidString() },
                    { QStringLiteral("userId"), login.userId.uuidString() } });
        });
        user = User::make(Email, QStringLiteral("Ann"), login.userId, {});
        userStore->addUser(user);

        region.identifier = QUuid::createUuid();
        region.name = QStringLiteral("Home");
        region.center = { 52.52, 13.405 };
        region.radius = 150;
        region.cityName = QStringLiteral("Berlin");
        keychain->putRaw(GeoFenceMonitorKeys::regionsItem.toString(), json::encodeToBytes(QList { region }));
        auto suite = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("g"));
        geofence = std::make_shared<GeoFenceMonitor>(keychain, std::make_unique<platform::MemoryLocationMonitor>(),
            center, std::make_shared<SharedSuiteFlags>(suite, std::make_shared<platform::RecordingWidgetCenter>()));
    }

    ~KeysScreensFixture()
    {
        appManager.reset();
        container.reset();
    }

    // Signs in another account with this address instead (a new id): keys added later are its.
    void replaceUser(const QString& email)
    {
        if (email == user->email()) {
            return;
        }
        user = User::make(email, QStringLiteral("Other"), UserId(LowercaseUUID {}), {});
        userStore->addUser(user);
    }

    KeyEnvironment keyEnvironment() { return { &clock, &center, localLockId, {} }; }

    KeysScreensServices services()
    {
        KeysScreensServices services;
        services.networkClient = web.makeClient();
        services.userStore = userStore;
        ServiceContainer* source = container.get();
        services.keyAuthPeripheralManager = [source] { return source->resolve(ServiceKeys::keyAuthPeripheralManager); };
        services.geofenceMonitor = [monitor = geofence] { return monitor; };
        services.center = &center;
        services.clock = &clock;
        return services;
    }

    MockKeyAuthPeripheralManager& peripheral()
    {
        return dynamic_cast<MockKeyAuthPeripheralManager&>(*container->resolve(ServiceKeys::keyAuthPeripheralManager));
    }
    MockFobCentralManager& fobCentral()
    {
        return dynamic_cast<MockFobCentralManager&>(*container->resolve(ServiceKeys::fobCentralManager));
    }
    MockKeyAuthCentralManager& phoneCentral()
    {
        return dynamic_cast<MockKeyAuthCentralManager&>(*container->resolve(ServiceKeys::keyAuthCentralManager));
    }
    // Who was made so far, by service key name.
    const QStringList& made() const { return *doubles.made; }

    // The flag as the real peripheral changes it: stored, then announced.
    void setAllKeysDisabled(bool disabled)
    {
        peripheral().setAllKeyDisabled(disabled);
        center.post(KeysScreensNotifications::allKeysEnabled.toString());
    }
    void reportRegion(platform::RegionState state) { geofence->updateState(state, region.identifierText()); }

    // A key known to the service under this account and this computer's lock.
    std::shared_ptr<Fob> addFob(const QString& name, const QString& serial)
    {
        keys.addKey(login.userId, serial, QByteArray(16, 'k'), *localLockId->value(), name);
        auto fob = std::make_shared<Fob>(name, login.userId, *SerialNumber::fromString(serial),
            EncryptionKey(AESKey(QByteArray(32, 'e'))), 0.0, FirmwareVersion(301), std::nullopt, nullptr,
            keyEnvironment());
        user->addKey(fob);
        return fob;
    }
    std::shared_ptr<QuillmarGo> addPhone(
        const QString& name, const QString& serial, std::optional<DevicePlatformType> type = DevicePlatformType::iPhone)
    {
        keys.addKey(login.userId, serial, QByteArray(16, 'k'), *localLockId->value(), name);
        auto phone = std::make_shared<QuillmarGo>(name, login.userId, type, *SerialNumber::fromString(serial),
            EncryptionKey(AESKey(QByteArray(32, 'e'))), PeripheralId(LowercaseUUID()), nullptr, keyEnvironment());
        user->addKey(phone);
        return phone;
    }
    // A computer this account's phone opens; the service knows the pairing by the lock's serial.
    std::shared_ptr<Lock> addLock(const QString& name, const QString& serial)
    {
        const LockId id(LowercaseUUID {});
        keys.addKey(login.userId, serial, QByteArray(16, 'l'), id, name);
        auto lock = std::make_shared<Lock>(CentralId(LowercaseUUID {}), id, name, *SerialNumber::fromString(serial));
        user->addLock(lock);
        return lock;
    }

    QList<FakeWebService::Request> requestsTo(const QString& endpoint) const
    {
        return web.requestsTo(QStringLiteral("/api/") + endpoint);
    }
    // The stored users as the keychain holds them.
    QByteArray storedUsers() const
    {
        return container->resolve(ServiceKeys::keychain)->data(QStringLiteral("Users")).value_or(QByteArray());
    }
};

} // namespace quillmar::test
