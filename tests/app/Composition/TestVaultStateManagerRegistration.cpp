#include <QTest>

#include <QJsonArray>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/VaultSessions/VaultStateManager.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ScriptedVaultSessionManager.h"
#include "tests/support/MockVaultStateManager.h"

using namespace quillmar;

class TestVaultStateManagerRegistration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first resolution builds the one poller and its first poll runs at once: it makes the session
    // manager of a user who has none yet and asks the service about that manager's session.
    void theFirstResolutionStartsTheOnePoller()
    {
        test::FakeWebService service;
        service.on("POST", u"/api/vault-status"_qs,
            test::FakeWebService::Response::envelope(0, { { "vaultStates", QJsonArray() } }));
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        container.overrideInstance(ServiceKeys::vaultWebClient,
            std::shared_ptr<VaultWebProtocol>(std::make_shared<VaultWebClient>(service.makeClient())));
        std::shared_ptr<ScriptedVaultSessionManager> made;
        container.define(ServiceKeys::vaultSessionManager, ServiceScope::Unique,
            [&made](std::shared_ptr<User> user) -> std::shared_ptr<VaultSessionManagerProtocol> {
                made = std::make_shared<ScriptedVaultSessionManager>(user);
                return made;
            });
        container.resolve(ServiceKeys::userStore)
            ->addUser(
                User::make(u"a@b.c"_qs, u"A"_qs, *UserId::fromString(u"11111111-1111-4111-8111-111111111111"), {}));
        QVERIFY(!made);

        const auto manager = container.resolve(ServiceKeys::vaultStateManager);
        QVERIFY(dynamic_cast<VaultStateManager*>(manager.get()));
        QVERIFY(made);
        QTRY_COMPARE(service.requestsTo(u"/api/vault-status"_qs).size(), 1);
        QCOMPARE(service.requestsTo(u"/api/vault-status"_qs).first().json().value("sessions").toArray(),
            QJsonArray { made->scriptedSessionId.uuidString() });
        QCOMPARE(container.resolve(ServiceKeys::vaultStateManager), manager);
    }

    void testsPutTheDoubleInItsPlace()
    {
        ServiceContainer container(&registerCoreServices, ServiceContext::Test);
        const auto mock = std::make_shared<MockVaultStateManager>();
        container.overrideInstance(ServiceKeys::vaultStateManager, std::shared_ptr<VaultStateManagerProtocol>(mock));

        auto poll = container.resolve(ServiceKeys::vaultStateManager)->checkVaultState();
        QCOMPARE(mock->checkVaultStateCalls, 1);
    }
};

QTEST_GUILESS_MAIN(TestVaultStateManagerRegistration)
#include "TestVaultStateManagerRegistration.moc"
