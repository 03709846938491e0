#include <QtTest>

#include "app/Composition/CoreRegistrations.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/TwoFactorWebProtocol.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/Foundation/ServiceKeys.h"
#include "core/Networking/APIError.h"
#include "core/VaultWeb/VaultWebProtocol.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/MockCheckNetworkRequestPerformer.h"
#include "tests/support/MockNetworkingClient.h"

using namespace quillmar;
using quillmar::test::await;

// One endpoint area's registration: what to call on the client it resolves.
using AreaCall = std::function<QCoro::Task<>(ServiceContainer&)>;
Q_DECLARE_METATYPE(AreaCall)

namespace {

template <typename T>
QCoro::Task<> ignoreAnswer(QCoro::Task<T> task)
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
        const UserId user(LowercaseUUID(QUuid::createUuid()));
        const VaultSessionId session(LowercaseUUID(QUuid::createUuid()));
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
};

QTEST_GUILESS_MAIN(TestCoreRegistrations)
#include "TestCoreRegistrations.moc"
