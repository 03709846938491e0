#include <QTest>

#include "core/Account/TwoFactorError.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/MockCheckNetworkRequestPerformer.h"
#include "tests/support/MockNetworkingClient.h"
#include "tests/support/MockReturningPerformer.h"
#include "tests/support/MockThrowingErrorPerformer.h"

using namespace quillmar;
using quillmar::test::await;

namespace {

struct Greeting {
    QString text;

    static Greeting fromJson(const QJsonObject& object) { return { json::field<QString>(object, u"text"_qs) }; }
    QJsonObject toJson() const { return { { u"text"_qs, text } }; }
};

QCoro::Task<QByteArray> send(NetworkingClient& client, const QString& endpoint)
{
    return client.makeRequest(NetworkPath::api(endpoint), HTTPMethod::post, QByteArray("{}"),
        ExpectedError::of<APIError>(), APICredential::none, 0);
}

// The code of the web-service error a request fails with; 0 when it succeeds or fails otherwise.
template <typename E> int failureCode(NetworkingClient& client, const QString& endpoint)
{
    try {
        await(send(client, endpoint));
    } catch (const E& error) {
        return error.rawValue();
    } catch (...) {
    }
    return 0;
}

} // namespace

class TestNetworkingDoubles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clientWithoutTransportFailsEveryRequest()
    {
        MockNetworkingClient client;
        QVERIFY(client.networkMonitor()->isConnected());
        QCOMPARE(failureCode<APIError>(client, u"login"_qs), rawValue(APIErrorCode::invalidRequest));
        QCOMPARE(failureCode<APIError>(client, u"vault-status"_qs), rawValue(APIErrorCode::invalidRequest));
    }

    void returningTransportAnswersEveryRequestAlike()
    {
        MockNetworkingClient client(std::make_shared<MockReturningPerformer>(R"({"text":"hello"})"));
        for (const QString& endpoint : { u"login"_qs, u"get-vault"_qs }) {
            const auto greeting = await(client.makeRequest<Greeting>(NetworkPath::api(endpoint), HTTPMethod::get,
                std::nullopt, ExpectedError::of<APIError>(), APICredential::none, 0));
            QCOMPARE(greeting.text, u"hello"_qs);
        }
    }

    void throwingTransportFailsWithItsError()
    {
        MockNetworkingClient client(
            std::make_shared<MockThrowingErrorPerformer>(TwoFactorError(TwoFactorErrorCode::noPinSet)));
        QCOMPARE(failureCode<TwoFactorError>(client, u"2fa/enabled"_qs), rawValue(TwoFactorErrorCode::noPinSet));
    }

    void checkingTransportRecordsThePath()
    {
        const auto performer = std::make_shared<MockCheckNetworkRequestPerformer>();
        QVERIFY(!performer->isCalled());
        MockNetworkingClient client(performer);
        QCOMPARE(failureCode<APIError>(client, u"get-vault"_qs), rawValue(APIErrorCode::invalidRequest));
        QVERIFY(performer->isCalled());
        QCOMPARE(performer->path(), u"/api/get-vault"_qs);
    }
};

QTEST_GUILESS_MAIN(TestNetworkingDoubles)
#include "TestNetworkingDoubles.moc"
