#include <typeinfo>

#include <QtTest>

#include "app/Composition/CoreRegistrations.h"
#include "app/Proximity/AutolockMonitorProtocol.h"
#include "app/Proximity/DeviceUnlockProtocol.h"
#include "app/Proximity/LockOnWalkAwayProtocol.h"
#include "app/Shell/WebSocketManagerProtocol.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/TwoFactorWebProtocol.h"
#include "core/Analytics/AppTracker.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/DebuggingSupport.h"
#include "core/Foundation/ServiceContainer.h"
#include "app/Composition/ServiceKeys.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/Networking/APIError.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/NetworkMonitor.h"
#include "core/VaultSessions/SharedSuiteFlags.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultSessionManagerError.h"
#include "core/Foundation/KeychainStorageKey.h"
#include "core/VaultWeb/VaultWebProtocol.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Keychain/Keychain.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/SettingsStore.h"
#include "platform/Widgets/memory/RecordingWidgetCenter.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/ThrownCode.h"
#include "tests/support/MockBiometricAuth.h"
#include "tests/support/MockCheckNetworkRequestPerformer.h"
#include "tests/support/MockNetworkingClient.h"
#include "tests/support/MockVaultSessionManager.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/KeyDevices/SerialNumberStore.h"
#include "core/VaultSessions/VaultKeyService.h"
#include "tests/support/FakeKeyService.h"
#include "tests/support/FakeWebService.h"

using namespace quillmar;
using quillmar::test::await;

// One endpoint area's registration: what to call on the client it resolves.
using AreaCall = std::function<QCoro::Task<>(ServiceContainer&)>;
Q_DECLARE_METATYPE(AreaCall)

namespace {

template <typename T> QCoro::Task<> ignoreAnswer(QCoro::Task<T> task)
{
    co_await std::move(task);
}

} // namespace

class TestCoreRegistrations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each endpoint area's client must send through the registered transport, whatever replaces it.
    void areaClientsSendThroughTheSharedTransport_data()
    {
        QTest::addColumn<AreaCall>("call");
        QTest::addColumn<QString>("path");
        const UserId user { LowercaseUUID(QUuid::createUuid()) };
        const VaultSessionId session { LowercaseUUID(QUuid::createUuid()) };
        QTest::newRow("authentication") << AreaCall([](ServiceContainer& container) {
            return ignoreAnswer(container.resolve(ServiceKeys::authenticationClient)->getUserId(u"a@b.c"_qs));
        }) << u"/api/get-user-id"_qs;
        QTest::newRow("two-factor") << AreaCall([user, session](ServiceContainer& container) {
            return container.resolve(ServiceKeys::twoFactorClient)->twoFactorEnabled(user, session);
        }) << u"/api/2fa/enabled"_qs;
        QTest::newRow("vault") << AreaCall([](ServiceContainer& container) {
            return ignoreAnswer(container.resolve(ServiceKeys::vaultWebClient)->getVaultStatus({}));
        }) << u"/api/vault-status"_qs;
    }
    void areaClientsSendThroughTheSharedTransport()
    {
        QFETCH(AreaCall, call);
        QFETCH(QString, path);
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        const auto performer = std::make_shared<MockCheckNetworkRequestPerformer>();
        container.overrideInstance(ServiceKeys::networkClient, std::make_shared<MockNetworkingClient>(performer));

        QVERIFY_THROWS_EXCEPTION(APIError, await(call(container)));
        QVERIFY(performer->isCalled());
        QCOMPARE(performer->path(), path);
    }

    void theVaultKeyServiceIsOneServiceOverTheRegisteredTransport()
    {
        test::FakeWebService web;
        test::FakeKeyService keys(web);
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        container.overrideInstance(ServiceKeys::networkClient, web.makeClient());
        const LoginResponse login = keys.seedAccountWithoutVault();

        const std::shared_ptr<VaultKeyService> service = container.resolve(ServiceKeys::vaultKeyService);
        QCOMPARE(container.resolve(ServiceKeys::vaultKeyService), service);
        await(service->createPairingKey(login.loginId, *SerialNumber::fromString(u"C1:00:00:00:00:02"_qs)));

        QCOMPARE(web.requests().size(), 1);
        QCOMPARE(web.requests().constFirst().path, u"/api/initiate-pair"_qs);
    }

    void clientSharesTheContainersMonitor()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Application);
        const auto client = container.resolve(ServiceKeys::networkClient);
        QCOMPARE(container.resolve(ServiceKeys::networkClient), client);
        QCOMPARE(container.resolve(ServiceKeys::networkMonitor), client->networkMonitor());
        QVERIFY(dynamic_cast<NetworkMonitor*>(client->networkMonitor().get()));
    }

    void userStoreIsOneStoreWhoseUsersGetTheirSessionManagersFromTheContainer()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        std::shared_ptr<User> askedFor;
        container.define(ServiceKeys::vaultSessionManager, ServiceScope::Unique,
            [&askedFor](std::shared_ptr<User> user) -> std::shared_ptr<VaultSessionManagerProtocol> {
                askedFor = user;
                return std::make_shared<MockVaultSessionManager>();
            });
        const auto store = container.resolve(ServiceKeys::userStore);
        QCOMPARE(container.resolve(ServiceKeys::userStore), store);
        store->addUser(
            User::make(u"a@b.c"_qs, u"A"_qs, *UserId::fromString(u"11111111-1111-4111-8111-111111111111"), {}));
        const auto user = store->activeUser();
        QVERIFY(dynamic_cast<MockVaultSessionManager*>(user->sessionManager().get()));
        QCOMPARE(askedFor, user);
        QVERIFY(container.resolve(ServiceKeys::keychain)->data(u"Users"_qs));
    }

    void aSignedOutUserLeavesNoItemSummaries()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        container.define(ServiceKeys::vaultSessionManager, ServiceScope::Unique,
            [](std::shared_ptr<User>) -> std::shared_ptr<VaultSessionManagerProtocol> {
                return std::make_shared<MockVaultSessionManager>();
            });
        const auto cache = container.resolve(ServiceKeys::vaultObjectCache);
        QCOMPARE(container.resolve(ServiceKeys::vaultObjectCache), cache);
        const auto store = container.resolve(ServiceKeys::userStore);
        const UserId staying = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
        const UserId leaving = *UserId::fromString(u"22222222-2222-4222-8222-222222222222");
        store->addUser(User::make(u"a@b.c"_qs, u"A"_qs, staying, {}));
        store->addUser(User::make(u"d@e.f"_qs, u"D"_qs, leaving, {}));
        cache->updateVaultObjects({ VaultObject::make(staying, u"a"_qs, u"pw"_qs) }, staying);
        cache->updateVaultObjects({ VaultObject::make(leaving, u"d"_qs, u"pw"_qs) }, leaving);

        store->logout(*store->getUser(leaving));
        QVERIFY(cache->allItems(leaving).isEmpty());
        QCOMPARE(cache->allItems(staying).size(), 1);
        store->logoutAll();
        QTRY_COMPARE(container.resolve(ServiceKeys::keychain)->data(u"vaultObjectCache"_qs), QByteArray("[]"));
    }

    void eachUserKeepsOneRealManagerWhoseVaultEndsAtSignOut()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        const auto store = container.resolve(ServiceKeys::userStore);
        const UserId leaving = *UserId::fromString(u"22222222-2222-4222-8222-222222222222");
        const UserId other = *UserId::fromString(u"33333333-3333-4333-8333-333333333333");
        store->addUser(User::make(u"d@e.f"_qs, u"D"_qs, leaving, {}));
        const auto user = store->getUser(leaving);
        const auto manager = std::dynamic_pointer_cast<VaultSessionManager>(user->sessionManager());
        QVERIFY(manager);
        QCOMPARE(user->sessionManager(), manager);
        const VaultSessionId session { LowercaseUUID(QUuid::createUuid()) };
        const VaultSessionId othersSession { LowercaseUUID(QUuid::createUuid()) };
        const KeychainStorage<VaultSessionManager::SessionCache> sessions(
            container.resolve(ServiceKeys::keychain), KeychainStorageKey::vaultSessionCache);
        sessions.set(VaultSessionManager::SessionCache { { leaving, session }, { other, othersSession } });
        QCOMPARE(manager->sessionId(), std::optional(session));

        store->logout(*user);

        QCOMPARE(*sessions.value(), (VaultSessionManager::SessionCache { { other, othersSession } }));
        QVERIFY(!manager->sessionId());
        QCOMPARE(test::thrownCode<VaultSessionManagerError>([&] { await(manager->getAllVaultObjects()); }),
            std::optional(VaultSessionManagerErrorCode::needLogin));
    }

    // The registration builds a manager at every resolution; a user asks once and keeps its own.
    void eachResolutionIsANewSessionManagerButAUserKeepsOne()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        const auto store = container.resolve(ServiceKeys::userStore);
        const UserId id = *UserId::fromString(u"44444444-4444-4444-8444-444444444444");
        store->addUser(User::make(u"g@h.i"_qs, u"G"_qs, id, {}));
        const auto user = store->getUser(id);

        const auto first = container.resolve(ServiceKeys::vaultSessionManager, user);
        const auto second = container.resolve(ServiceKeys::vaultSessionManager, user);
        QVERIFY(first && second && first != second);
        const auto own = user->sessionManager();
        QVERIFY(own != first && own != second);
        QCOMPARE(user->sessionManager(), own);

        QCOMPARE(container.resolve(ServiceKeys::fobCentralManager), container.resolve(ServiceKeys::fobCentralManager));
        // A user keeps its manager until it signs out; signing out lets the store, the user and the
        // manager go with the container.
        store->logout(*user);
    }

    void testContextHandsOutTheTestKeychain()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        const auto keychain = container.resolve(ServiceKeys::keychain);
        QCOMPARE(container.resolve(ServiceKeys::keychain), keychain);
        QVERIFY(dynamic_cast<platform::MemoryKeychain*>(keychain.get()));
        QCOMPARE(keychain->service(), u"com.quillmar.QuillmarGoTests"_qs);
        QCOMPARE(keychain->accessGroup(), std::nullopt);

        // The key stores are one each, over that keychain.
        QCOMPARE(container.resolve(ServiceKeys::serialNumberStore), container.resolve(ServiceKeys::serialNumberStore));
        QCOMPARE(container.resolve(ServiceKeys::cachedKeyStore), container.resolve(ServiceKeys::cachedKeyStore));
        const auto userId = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
        container.resolve(ServiceKeys::serialNumberStore)
            ->saveSerialNumber(*SerialNumber::fromString(u"A1:B2:C3:D4:E5:F6"_qs), userId);
        QVERIFY(keychain->data(u"Serial Numbers"_qs));
        QVERIFY(container.resolve(ServiceKeys::cachedKeyStore));
    }

    void applicationKeychainUsesTheProductServiceAndGroup()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Application);
        const auto keychain = container.resolve(ServiceKeys::keychain);
        QVERIFY(!dynamic_cast<platform::MemoryKeychain*>(keychain.get()));
        QCOMPARE(keychain->service(), u"com.quillmar.quillmarGo"_qs);
        QVERIFY(keychain->accessGroup());
        QVERIFY(keychain->accessGroup()->endsWith(u".com.quillmar.ios"));
        QCOMPARE(keychain->accessGroup()->size(), KeychainServices::DeveloperTeamId.size() + 17);
    }

    // In the test context the registration is the real check on a machine without a reader.
    void biometricAuthIsANewObjectEachTime()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        const auto first = container.resolve(ServiceKeys::biometricAuth);
        const auto second = container.resolve(ServiceKeys::biometricAuth);
        QVERIFY(first && second && first != second);
        QCOMPARE(first->biometryTypeLabel(), u"None"_qs);
        QVERIFY(!dynamic_cast<MockBiometricAuth*>(first.get()));
    }

    void appSettingsAsksTheRegisteredReader()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        const auto reader = std::make_shared<platform::MemoryBiometrics>();
        container.override(ServiceKeys::biometricContext, [reader] { return reader->makeContext(); });
        const auto settings = container.resolve(ServiceKeys::appSettings);
        QVERIFY(!settings->isBiometricAuthAvailable());
        QCOMPARE(settings->biometryType(), u"None"_qs);

        reader->setAvailable(platform::BiometryType::fingerprint);
        QVERIFY(settings->isBiometricAuthAvailable());
        QCOMPARE(settings->biometryType(), u"Touch ID"_qs);
        QVERIFY(reader->requests().isEmpty());
        container.removeOverride(ServiceKeys::biometricContext.name);

        // Without the override a unit test sees a machine without a reader.
        QVERIFY(!settings->isBiometricAuthAvailable());
        QCOMPARE(settings->biometryType(), u"None"_qs);
    }

    void settingsSitOnTheRegisteredSuites()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        const auto group = container.resolve(ServiceKeys::userDefaults);
        const auto standard = container.resolve(ServiceKeys::standardDefaults);
        QVERIFY(group && standard);
        QCOMPARE(group->suiteName(), QStringLiteral("com.quillmar.quillmarGoTests"));

        const auto settings = container.resolve(ServiceKeys::appSettings);
        QCOMPARE(container.resolve(ServiceKeys::appSettings), settings);
        settings->setDeviceUnlock(true);
        settings->standardStore()->setValue(SettingsKeys::keyRange, AppSettings::KeyRange::close);
        QCOMPARE(group->rawValue(QStringLiteral("deviceUnlock")), QVariant(true));
        QCOMPARE(standard->rawValue(QStringLiteral("keyRange")).toInt(), 0);

        standard->setRawValue(QStringLiteral("useStagingEnv"), true);
        QVERIFY(container.resolve(ServiceKeys::debuggingSupport)->useStagingEnv());
    }

    void sharedSuiteFlagsUseTheRegisteredSuiteAndWidgets()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        const auto flags = container.resolve(ServiceKeys::sharedSuiteFlags);
        QCOMPARE(container.resolve(ServiceKeys::sharedSuiteFlags), flags);
        flags->setBTEnabled(true);
        QVERIFY(container.resolve(ServiceKeys::userDefaults)->rawValue("isBTEnabled").toBool());
        const auto widgets
            = std::dynamic_pointer_cast<platform::RecordingWidgetCenter>(container.resolve(ServiceKeys::widgetCenter));
        QVERIFY(widgets);
        QCOMPARE(widgets->reloads(), QStringList { "QuillmarWidget" });
    }

    // The application's long-lived monitors and bridge managers start their work when they are made;
    // under test each key hands out one inert object of the bare protocol, kept like a singleton.
    void applicationServicesAreInertUnderTest()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        const auto inertSingleton = [&container]<typename Protocol>(const ServiceKey<Protocol>& key) {
            const std::shared_ptr<Protocol> made = container.resolve(key);
            return made && typeid(*made) == typeid(Protocol) && container.resolve(key) == made;
        };
        QVERIFY(inertSingleton(ServiceKeys::deviceUnlock));
        QVERIFY(inertSingleton(ServiceKeys::lockOnWalkAway));
        QVERIFY(inertSingleton(ServiceKeys::autolockMonitor));
        QVERIFY(inertSingleton(ServiceKeys::websocketManager));
        QVERIFY(inertSingleton(ServiceKeys::legacyWebsocketManager));
        QVERIFY(
            container.resolve(ServiceKeys::websocketManager) != container.resolve(ServiceKeys::legacyWebsocketManager));
    }

    void registersOneTracker()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        const auto tracker = container.resolve(ServiceKeys::appTracker);
        QVERIFY(dynamic_cast<AppTracker*>(tracker.get()) != nullptr);
        QCOMPARE(container.resolve(ServiceKeys::appTracker), tracker);
    }
};

QTEST_GUILESS_MAIN(TestCoreRegistrations)
#include "TestCoreRegistrations.moc"
