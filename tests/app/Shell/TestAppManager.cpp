#include <QSignalSpy>
#include <QTest>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ShellServices.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/ShellKeys.h"
#include "base/LogStore.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScriptedVaultSessionManager.h"
#include "tests/support/QueueDrained.h"
#include "tests/support/SettledCenter.h"
#include "tests/support/ShellDoubles.h"

using namespace quillmar;
using quillmar::test::FakeWebService;
using Response = FakeWebService::Response;

namespace {

UserId userNumber(int n)
{
    return *UserId::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

SerialNumber serialNumber(int n)
{
    return *SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:%1").arg(n, 2, 16, QLatin1Char('0')));
}

const LoginId Login = *LoginId::fromString(u"11111111-2222-4333-8444-555555555555");

} // namespace

// The application manager over the registrations of the application (test context), with the
// doubles of the device managers and a scripted vault session per user; logout against the fake web
// service.
class TestAppManager : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceContainer> m_container;
    test::ShellDoubles m_doubles;
    QList<std::shared_ptr<ScriptedVaultSessionManager>> m_sessions;
    std::unique_ptr<FakeWebService> m_service;

    UserStore& store() { return *m_container->resolve(ServiceKeys::userStore); }

    KeyEnvironment keyEnvironment()
    {
        KeyEnvironment environment;
        environment.localLockId = m_container->resolve(ServiceKeys::localLockId);
        return environment;
    }

    std::shared_ptr<Fob> fob(int n)
    {
        return std::make_shared<Fob>(QStringLiteral("Fob %1").arg(n), userNumber(1), serialNumber(n),
            EncryptionKey(AESKey(QByteArray(16, char(n)))), 0.0, FirmwareVersion(731), std::nullopt, nullptr,
            keyEnvironment());
    }

    std::shared_ptr<QuillmarGo> phone(int n)
    {
        return std::make_shared<QuillmarGo>(QStringLiteral("Phone %1").arg(n), userNumber(1), std::nullopt,
            serialNumber(n), EncryptionKey(AESKey(QByteArray(16, char(n)))),
            PeripheralId(LowercaseUUID(QUuid::createUuid())), nullptr, keyEnvironment());
    }

    static std::shared_ptr<Lock> lock(int n)
    {
        return std::make_shared<Lock>(CentralId(LowercaseUUID(QUuid::createUuid())),
            *LockId::fromString(QStringLiteral("33333333-3333-4333-8333-%1").arg(n, 12, 10, QLatin1Char('0'))),
            QStringLiteral("Lock %1").arg(n), serialNumber(0x40 + n));
    }

    static std::shared_ptr<User> user(int n, QList<std::shared_ptr<Key>> keys = {})
    {
        return User::make(QStringLiteral("u%1@example.com").arg(n), QStringLiteral("U%1").arg(n), userNumber(n), keys);
    }

    QStringList managersMade() const
    {
        QStringList managers;
        for (const QString& key : *m_doubles.made) {
            if (key != ServiceKeys::vaultStateManager.name) {
                managers.append(key);
            }
        }
        return managers;
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_container = std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test);
        m_doubles = test::ShellDoubles();
        m_doubles.installAll(*m_container);
        m_sessions.clear();
        m_container->define(ServiceKeys::vaultSessionManager, ServiceScope::Unique,
            [this](std::shared_ptr<User>) -> std::shared_ptr<VaultSessionManagerProtocol> {
                m_sessions.append(std::make_shared<ScriptedVaultSessionManager>());
                return m_sessions.constLast();
            });
        m_service = std::make_unique<FakeWebService>();
        m_container->overrideInstance(ServiceKeys::networkClient, m_service->makeClient());
    }

    void cleanup()
    {
        m_container.reset();
        m_service.reset();
    }

    void withoutAnActiveUserNothingStartsButTheVaultStateManager()
    {
        AppManager manager(appManagerServices(*m_container));
        QCOMPARE(m_sessions.size(), 0);
        QCOMPARE(*m_doubles.made, QStringList { u"vaultStateManager"_qs });
        QVERIFY(manager.vaultStateManager());
        QVERIFY(!manager.showOnboarding());
        QCOMPARE(manager.onboardingType(), OnboardingType::login());
    }

    void everyUserGetsItsVaultSessionWhenOneIsActive()
    {
        store().addUser(user(1));
        store().addUser(user(2));
        AppManager manager(appManagerServices(*m_container));
        QCOMPARE(m_sessions.size(), 2);
        QTRY_VERIFY(std::all_of(m_sessions.cbegin(), m_sessions.cend(),
            [](const auto& session) { return session->getAllVaultObjectsCalls == 1; }));
    }

    void onlyTheManagersTheDevicesNeedAreMade_data()
    {
        QTest::addColumn<bool>("withFob");
        QTest::addColumn<bool>("withPhone");
        QTest::addColumn<bool>("withLock");
        QTest::addColumn<QStringList>("made");
        QTest::newRow("fobs only") << true << false << false << QStringList { "fobCentralManager" };
        QTest::newRow("a phone key only") << false << true << false << QStringList { "keyAuthCentralManager" };
        QTest::newRow("a lock only") << false << false << true << QStringList { "keyAuthPeripheralManager" };
        QTest::newRow("everything") << true << true << true
                                    << QStringList { "fobCentralManager", "keyAuthPeripheralManager",
                                           "keyAuthCentralManager" };
        QTest::newRow("no devices") << false << false << false << QStringList {};
    }
    void onlyTheManagersTheDevicesNeedAreMade()
    {
        QFETCH(bool, withFob);
        QFETCH(bool, withPhone);
        QFETCH(bool, withLock);
        QFETCH(QStringList, made);
        QList<std::shared_ptr<Key>> keys;
        if (withFob) {
            keys << fob(1) << fob(2);
        }
        if (withPhone) {
            keys << phone(3);
        }
        const auto owner = user(1, keys);
        if (withLock) {
            owner->addLock(lock(1));
        }
        store().addUser(owner);
        AppManager manager(appManagerServices(*m_container));
        QCOMPARE(managersMade(), made);
        manager.startBluetoothManagers(); // a second call makes nothing new
        QCOMPARE(managersMade(), made);
    }

    // The program hands the managers' first start to after its first paint.
    void theManagersCanWaitForTheirDeferredStart()
    {
        store().addUser(user(1, { fob(1) }));
        std::function<void()> deferred;
        AppManager manager(appManagerServices(*m_container), nullptr,
            [&deferred](std::function<void()> start) { deferred = std::move(start); });
        QCOMPARE(m_sessions.size(), 1); // the vault sessions do not wait
        QVERIFY(managersMade().isEmpty());
        QVERIFY(deferred);
        deferred();
        QCOMPARE(managersMade(), QStringList { u"fobCentralManager"_qs });
    }

    void addQuillmarOpensAddKeyForTheActiveUserOnly()
    {
        AppManager manager(appManagerServices(*m_container));
        NotificationCenter::defaultCenter().post(ShellNotifications::addQuillmar.toString());
        QVERIFY(test::settled(NotificationCenter::defaultCenter()));
        QVERIFY(!manager.showOnboarding());
        QCOMPARE(manager.onboardingType(), OnboardingType::login());

        store().addUser(user(7));
        QSignalSpy shown(&manager, &AppManager::showOnboardingChanged);
        NotificationCenter::defaultCenter().post(ShellNotifications::addQuillmar.toString());
        QTRY_COMPARE(shown.size(), 1);
        QVERIFY(manager.showOnboarding());
        QCOMPARE(manager.onboardingType(), OnboardingType::addKey(u"u7@example.com"_qs));
    }

    void completeSignInStoresStartsAndClosesOnboarding()
    {
        AppManager manager(appManagerServices(*m_container));
        manager.openOnboarding(OnboardingType::login());
        const auto signedIn = user(3, { fob(1) });
        manager.completeSignIn(signedIn);
        QVERIFY(signedIn->authenticated() || signedIn->passwordConfirmedAt().isValid());
        QCOMPARE(store().activeUser(), signedIn);
        QCOMPARE(m_sessions.size(), 1);
        QCOMPARE(managersMade(), QStringList { "fobCentralManager" });
        QVERIFY(!manager.showOnboarding());
    }

    void deletingAKeyGoesToItsManagerThenTheStore()
    {
        const auto theFob = fob(1);
        const auto thePhone = phone(2);
        const auto theLock = lock(1);
        const auto owner = user(1, { theFob, thePhone });
        owner->addLock(theLock);
        store().addUser(owner);
        AppManager manager(appManagerServices(*m_container));

        manager.deleteLockable(thePhone, *owner);
        manager.deleteLockable(theFob, *owner);
        manager.deleteLockable(theLock, *owner);
        const auto central = std::dynamic_pointer_cast<MockKeyAuthCentralManager>(
            m_container->resolve(ServiceKeys::keyAuthCentralManager));
        const auto fobs
            = std::dynamic_pointer_cast<MockFobCentralManager>(m_container->resolve(ServiceKeys::fobCentralManager));
        const auto peripheral = std::dynamic_pointer_cast<MockKeyAuthPeripheralManager>(
            m_container->resolve(ServiceKeys::keyAuthPeripheralManager));
        QCOMPARE(central->deletedKeys, QList<std::shared_ptr<QuillmarGo>> { thePhone });
        QCOMPARE(fobs->removedFobs, QList<std::shared_ptr<Fob>> { theFob });
        QCOMPARE(peripheral->deletedLocks, QList<std::shared_ptr<Lock>> { theLock });
        QVERIFY(owner->keys().isEmpty());
        QVERIFY(owner->locks().isEmpty());
    }

    // Keys first, then locks, then this computer; the first failure ends the run and is logged.
    void logoutDetachesKeysInOrderAndStopsAtTheFirstFailure_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("failureLogged");
        QTest::newRow("all answered") << QList<int> { 0 } << 4 << false;
        QTest::newRow("the second fails") << QList<int> { 0, -24 } << 2 << true;
        QTest::newRow("the first fails") << QList<int> { -62 } << 1 << true;
    }
    void logoutDetachesKeysInOrderAndStopsAtTheFirstFailure()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(int, sent);
        QFETCH(bool, failureLogged);
        QList<Response> answers;
        for (const int status : statuses) {
            answers.append(Response::envelope(status));
        }
        m_service->onSequence("POST", "/api/remove-key-from-lock", answers);

        const auto owner = user(1, { fob(1), fob(2) });
        owner->addLock(lock(1));
        owner->setSerialNumber(serialNumber(0x77));
        store().addUser(owner);
        AppManager manager(appManagerServices(*m_container));
        // The detaching run holds the client until it ends, answers and failures handled: when the
        // count is back to this, nothing more can be sent or logged.
        const std::shared_ptr<NetworkingClient> client = m_container->resolve(ServiceKeys::networkClient);
        const long idleUses = client.use_count();
        manager.logout(owner, Login);
        // Removed here at once, before any request went out.
        QVERIFY(store().users().isEmpty());
        QVERIFY(m_service->requests().isEmpty());

        const LockId thisComputer = *m_container->resolve(ServiceKeys::localLockId)->value();
        const QList<std::pair<QString, QString>> expected {
            { serialNumber(1).text(), thisComputer.uuidString() },
            { serialNumber(2).text(), thisComputer.uuidString() },
            { serialNumber(0x41).text(), lock(1)->id().uuidString() },
            { serialNumber(0x77).text(), thisComputer.uuidString() },
        };
        QTRY_COMPARE(m_service->requests().size(), sent);
        QTRY_COMPARE(client.use_count(), idleUses);
        QCOMPARE(m_service->requests().size(), sent);
        for (int i = 0; i < sent; ++i) {
            const QJsonObject body = m_service->requests().at(i).json();
            QCOMPARE(body.value("loginId").toString(), Login.uuidString());
            QCOMPARE(body.value("keyId").toString(), expected.at(i).first);
            QCOMPARE(body.value("lockId").toString(), expected.at(i).second);
        }
        QCOMPARE(
            !test::logLines(u"Generic", LogLevel::Error).filter("Removing keys from locks").isEmpty(), failureLogged);
    }

    void logoutWithoutLoginIdOrDevicesSendsNothing_data()
    {
        QTest::addColumn<bool>("withLoginId");
        QTest::newRow("no login id") << false;
        QTest::newRow("nothing to detach") << true;
    }
    void logoutWithoutLoginIdOrDevicesSendsNothing()
    {
        QFETCH(bool, withLoginId);
        m_service->on("POST", "/api/remove-key-from-lock", Response::envelope(0));
        const auto owner = withLoginId ? user(1) : user(1, { fob(1) });
        store().addUser(owner);
        AppManager manager(appManagerServices(*m_container));
        manager.logout(owner, withLoginId ? std::optional<LoginId>(Login) : std::nullopt);
        // Detaching would start on the next turn of the event loop, and the client logs each request
        // as it makes it: after the queue has moved on, no line means no request.
        QVERIFY(test::drained(&manager, 2));
        QVERIFY(test::logLines(QMLogger::network().category(), LogLevel::Info)
                    .filter(QStringLiteral("remove-key-from-lock"))
                    .isEmpty());
        QVERIFY(m_service->requests().isEmpty());
        QVERIFY(store().users().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppManager)
#include "TestAppManager.moc"
