#include <QTest>

#include "core/Account/AuthenticationClient.h"
#include "core/Account/LoginError.h"
#include "core/Networking/APIError.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/MockCheckNetworkRequestPerformer.h"
#include "tests/support/MockNetworkingClient.h"
#include "tests/support/MockReturningPerformer.h"
#include "tests/support/MockThrowingErrorPerformer.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::thrownCode;

// The scripted transports that tests build a networking client with, driven through a real client of
// the web service as the screens' models drive it.
class TestNetworkDoubles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutATransportEveryRequestFailsAsInvalid()
    {
        const auto client = std::make_shared<MockNetworkingClient>();
        QVERIFY(client->networkMonitor()->isConnected());
        AuthenticationClient authentication(client);

        QCOMPARE(thrownCode<APIError>([&] { await(authentication.getUserId(u"a@example.com"_qs)); }),
            std::optional(APIErrorCode::invalidRequest));
        QCOMPARE(thrownCode<APIError>([&] { await(authentication.resendConfirmationEmail(u"a@example.com"_qs)); }),
            std::optional(APIErrorCode::invalidRequest));
    }

    void aReturningTransportAnswersEveryRequestWithItsBytes()
    {
        const QByteArray answer = R"({"status":0,"userId":"07cc9af9-66ea-46f2-9840-6d7e9acd5a92","name":"Ann",)"
                                  R"("token":"6f1c2b1e-3d4a-4b5c-8d6e-7f8091a2b3c4"})";
        AuthenticationClient authentication(
            std::make_shared<MockNetworkingClient>(std::make_shared<MockReturningPerformer>(answer)));

        const GetUserIdResponse first = await(authentication.getUserId(u"a@example.com"_qs));
        const GetUserIdResponse second = await(authentication.getUserId(u"b@example.com"_qs));
        const RegisterUserResponse registered
            = await(authentication.performRegisterUser(u"c@example.com"_qs, u"Cy"_qs, u"pw"_qs));

        QCOMPARE(first.userId.uuidString(), u"07cc9af9-66ea-46f2-9840-6d7e9acd5a92"_qs);
        QCOMPARE(second.userId, first.userId);
        QCOMPARE(second.name, u"Ann"_qs);
        QCOMPARE(registered.userId, first.userId);
        QCOMPARE(registered.token.uuidString(), u"6f1c2b1e-3d4a-4b5c-8d6e-7f8091a2b3c4"_qs);
    }

    void aThrowingTransportFailsEveryRequestWithItsError()
    {
        const auto performer
            = std::make_shared<MockThrowingErrorPerformer>(LoginError(LoginErrorCode::invalidPassword));
        const auto* kept = dynamic_cast<const LoginError*>(&performer->error());
        QVERIFY(kept);
        QCOMPARE(kept->code(), LoginErrorCode::invalidPassword);
        AuthenticationClient authentication(std::make_shared<MockNetworkingClient>(performer));

        for (int attempt = 0; attempt < 2; ++attempt) {
            QCOMPARE(thrownCode<LoginError>([&] { await(authentication.performLogin(u"a@example.com"_qs, u"pw"_qs)); }),
                std::optional(LoginErrorCode::invalidPassword));
        }
    }

    // The recorded path replaces the one given at construction, request after request.
    void aCheckingTransportRecordsTheLastPathAndFails()
    {
        const auto performer = std::make_shared<MockCheckNetworkRequestPerformer>(u"/api/before"_qs);
        QVERIFY(!performer->isCalled());
        QCOMPARE(performer->path(), std::optional(u"/api/before"_qs));
        AuthenticationClient authentication(std::make_shared<MockNetworkingClient>(performer));

        QCOMPARE(thrownCode<APIError>([&] { await(authentication.getUserId(u"a@example.com"_qs)); }),
            std::optional(APIErrorCode::invalidRequest));
        QVERIFY(performer->isCalled());
        QCOMPARE(performer->path(), std::optional(u"/api/get-user-id"_qs));

        QCOMPARE(thrownCode<APIError>([&] { await(authentication.resendConfirmationEmail(u"a@example.com"_qs)); }),
            std::optional(APIErrorCode::invalidRequest));
        QVERIFY(performer->isCalled());
        QCOMPARE(performer->path(), std::optional(u"/api/resend-conf-email"_qs));
    }
};

QTEST_GUILESS_MAIN(TestNetworkDoubles)
#include "TestNetworkDoubles.moc"
