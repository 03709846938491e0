#include <QTest>

#include "core/Account/User.h"
#include "core/Networking/APIError.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/MockVaultSessionManager.h"

using namespace quillmar;
using namespace quillmar::test;

// The session double that the test registrations hand out: nothing of it may pass for a live session.
class TestMockVaultSessionManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsNothingAndRefusesEveryRequestUnrun()
    {
        const auto user
            = User::make(u"a@b.c"_qs, u"A"_qs, *UserId::fromString(u"11111111-1111-4111-8111-111111111111"), {});
        const auto manager = std::make_shared<MockVaultSessionManager>(user);
        QVERIFY(!manager->sessionId());
        QVERIFY(!await(manager->readSessionId()));
        QVERIFY(!manager->vaultObjectStore());
        QVERIFY(await(manager->getAllVaultObjects()).isEmpty());

        bool ran = false;
        auto request = manager->makeRequest([&ran](VaultSessionId) -> QCoro::Task<> {
            ran = true;
            co_return;
        });
        // A request with a result goes the same way.
        auto returning = manager->makeRequestReturning<int>([&ran](VaultSessionId) -> QCoro::Task<int> {
            ran = true;
            co_return 1;
        });
        try {
            await(std::move(request));
            QFAIL("the request went through");
        } catch (const APIError& error) {
            QCOMPARE(error.code(), APIErrorCode::invalidRequest);
        }
        try {
            await(std::move(returning));
            QFAIL("the request with a result went through");
        } catch (const APIError& error) {
            QCOMPARE(error.code(), APIErrorCode::invalidRequest);
        }
        QVERIFY(!ran);
    }
};

QTEST_GUILESS_MAIN(TestMockVaultSessionManager)
#include "TestMockVaultSessionManager.moc"
