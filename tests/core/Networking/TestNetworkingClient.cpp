#include <QTest>

#include "core/Account/LoginError.h"
#include "core/Foundation/DecodingError.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/NetworkRequest.h"
#include "core/Networking/WebRequestError.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScriptedRequestPerformer.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FixedNetworkMonitor;
using quillmar::test::logLines;
using quillmar::test::ScriptedRequestPerformer;

namespace {

struct Greeting {
    QString text;
    QByteArray blob;

    static Greeting fromJson(const QJsonObject& object)
    {
        return { json::field<QString>(object, QStringLiteral("userName")),
            json::field<QByteArray>(object, QStringLiteral("blob")) };
    }
    QJsonObject toJson() const
    {
        QJsonObject object;
        json::put(object, QStringLiteral("userName"), text);
        json::put(object, QStringLiteral("blob"), blob);
        return object;
    }
};

struct EmailLookup {
    static constexpr QStringView path = u"get-email";
    using Response = Greeting;
    using Error = LoginError;

    QString userId;

    static EmailLookup fromJson(const QJsonObject& object) { return { object.value(u"userId").toString() }; }
    QJsonObject toJson() const { return { { QStringLiteral("userId"), userId } }; }
};

// Declares nothing beyond its route: the defaults apply.
struct PlainLookup {
    static constexpr QStringView path = u"get-user-id";
    using Response = Greeting;
    using Error = LoginError;

    QString email;

    QJsonObject toJson() const { return { { QStringLiteral("email"), email } }; }
};

URLError timedOut()
{
    return { QNetworkReply::TimeoutError, QStringLiteral("The request timed out.") };
}

} // namespace

class TestNetworkingClient : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedRequestPerformer> m_performer;
    std::shared_ptr<FixedNetworkMonitor> m_monitor;
    std::unique_ptr<NetworkingClient> m_client;

    QCoro::Task<QByteArray> request(const QString& endpoint, int retryCount)
    {
        return m_client->makeRequest(NetworkPath::api(endpoint), HTTPMethod::post, QByteArray("{}"),
            ExpectedError::of<LoginError>(), APICredential::none, retryCount);
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_performer = std::make_shared<ScriptedRequestPerformer>();
        m_monitor = std::make_shared<FixedNetworkMonitor>(true);
        m_client = std::make_unique<NetworkingClient>(m_performer, m_monitor);
    }

    void methodsAreReadFromTheirExactText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<HTTPMethod>>("method");
        QTest::newRow("GET") << "GET" << std::optional(HTTPMethod::get);
        QTest::newRow("POST") << "POST" << std::optional(HTTPMethod::post);
        QTest::newRow("PUT") << "PUT" << std::optional(HTTPMethod::put);
        QTest::newRow("DELETE") << "DELETE" << std::optional(HTTPMethod::delete_);
        QTest::newRow("lower case") << "get" << std::optional<HTTPMethod>();
        QTest::newRow("padded") << " POST" << std::optional<HTTPMethod>();
        QTest::newRow("unknown method") << "PATCH" << std::optional<HTTPMethod>();
        QTest::newRow("empty") << "" << std::optional<HTTPMethod>();
    }
    void methodsAreReadFromTheirExactText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<HTTPMethod>, method);
        QCOMPARE(enumFromText<HTTPMethod>(text), method);
        if (method) {
            QCOMPARE(enumText(*method), text);
        }
    }

    void offlineFailsWithoutSending()
    {
        m_monitor->setConnected(false);
        try {
            await(request(QStringLiteral("login"), 3));
            QFAIL("expected no internet connection");
        } catch (const WebRequestError& error) {
            QCOMPARE(error.code(), WebRequestErrorCode::noInternetConnection);
            QCOMPARE(error.userMessage(), QStringLiteral("No Internet Connection"));
        }
        QVERIFY(m_performer->calls().isEmpty());
        QVERIFY(logLines(u"Networking").isEmpty());
    }

    void timeoutsAreRetriedWithinTheAttempts_data()
    {
        QTest::addColumn<int>("retryCount");
        QTest::addColumn<int>("attempts");
        QTest::newRow("retry 0") << 0 << 1;
        QTest::newRow("retry 1") << 1 << 1;
        QTest::newRow("retry -2") << -2 << 1;
        QTest::newRow("retry 2") << 2 << 2;
        QTest::newRow("retry 3") << 3 << 3;
    }
    void timeoutsAreRetriedWithinTheAttempts()
    {
        QFETCH(int, retryCount);
        QFETCH(int, attempts);
        m_performer->thenThrow(timedOut());
        QVERIFY_THROWS_EXCEPTION(WebRequestError, await(request(QStringLiteral("login"), retryCount)));
        QCOMPARE(m_performer->calls().size(), attempts);
        QStringList expected;
        for (int i = 0; i < attempts; ++i) {
            expected << QStringLiteral("Making request to login") << QStringLiteral("Request timeout: login");
        }
        QCOMPARE(logLines(u"Networking"), expected);
        try {
            await(request(QStringLiteral("login"), retryCount));
        } catch (const WebRequestError& error) {
            QCOMPARE(error.code(), WebRequestErrorCode::requestTimeout);
            QCOMPARE(error.userMessage(), QStringLiteral("Request Timeout"));
        }
    }

    void secondAttemptAnswersAfterATimeout()
    {
        m_performer->thenThrow(timedOut());
        m_performer->thenReturn("second");
        QCOMPARE(await(request(QStringLiteral("login"), 3)), QByteArray("second"));
        QCOMPARE(m_performer->calls().size(), 2);
        QCOMPARE(m_performer->calls()[1].body, m_performer->calls()[0].body);
    }

    // The client is let go of while its first attempt is on its way: the next attempt still goes out.
    void theAttemptsOutliveTheClient()
    {
        m_performer->then([this](const ScriptedRequestPerformer::Call&) -> QByteArray {
            m_client.reset();
            throw timedOut();
        });
        m_performer->thenReturn("second");
        auto sending = request(QStringLiteral("login"), 3);
        QCOMPARE(await(std::move(sending)), QByteArray("second"));
        QCOMPARE(m_performer->calls().size(), 2);
    }

    void otherTransferFailuresAreWrappedAfterOneAttempt()
    {
        m_performer->thenThrow(URLError(QNetworkReply::HostNotFoundError, QStringLiteral("Host not found")));
        try {
            await(request(QStringLiteral("login"), 3));
            QFAIL("expected a URL error");
        } catch (const WebRequestError& error) {
            QCOMPARE(error.code(), WebRequestErrorCode::urlError);
            QCOMPARE(error.transferError()->code(), QNetworkReply::HostNotFoundError);
            QCOMPARE(error.userMessage(), QStringLiteral("An unexpected network error occured"));
        }
        QCOMPARE(m_performer->calls().size(), 1);
        QCOMPARE(logLines(u"Networking").last(),
            QStringLiteral("Request to: login | failed with error: Host not found | requestCount: 0"));
    }

    void serviceErrorsPassUnchanged()
    {
        m_performer->thenThrow(LoginError(LoginErrorCode::invalidPassword));
        QVERIFY_THROWS_EXCEPTION(LoginError, await(request(QStringLiteral("login"), 3)));
        QCOMPARE(m_performer->calls().size(), 1);
    }

    void excludedEndpointIsNotLoggedByName()
    {
        m_performer->thenThrow(timedOut());
        QVERIFY_THROWS_EXCEPTION(WebRequestError, await(request(QStringLiteral("vault-status"), 2)));
        QCOMPARE(logLines(u"Networking"),
            QStringList(
                { QStringLiteral("Request timeout: vault-status"), QStringLiteral("Request timeout: vault-status") }));
    }

    void objectFormEncodesTheBodyAndDecodesTheAnswer()
    {
        m_performer->thenReturn(R"({"status":0,"user_name":"Ann","blob":"AAEC\nAw=="})");
        const Greeting sent { QStringLiteral("hi"), QByteArray("\x01", 1) };
        const Greeting answer = await(m_client->makeRequest<Greeting>(NetworkPath::api(QStringLiteral("login")),
            HTTPMethod::put, sent, ExpectedError::of<LoginError>(), APICredential::none, 0));
        QCOMPARE(answer.text, QStringLiteral("Ann"));
        QCOMPARE(answer.blob, QByteArray("\x00\x01\x02\x03", 4));
        const auto& call = m_performer->calls().constFirst();
        QCOMPARE(call.path.path, QStringLiteral("/api/login"));
        QCOMPARE(call.method, HTTPMethod::put);
        QCOMPARE(QJsonDocument::fromJson(*call.body).object(), sent.toJson());

        m_performer->thenReturn(R"({"user_name":"Ann","blob":"not base64!"})");
        try {
            await(m_client->makeRequest<Greeting>(NetworkPath::api(QStringLiteral("x")), HTTPMethod::get, std::nullopt,
                ExpectedError::of<LoginError>(), APICredential::none, 0));
            QFAIL("expected a decoding error");
        } catch (const DecodingError& error) {
            QCOMPARE(error.debugDescription(), QStringLiteral("Failed to decode Base64 data"));
        }
        QVERIFY(!m_performer->calls().last().body.has_value());
        // The text that failed is an answer's content: it is logged, as an error, only privately.
        QCOMPARE(logLines(u"Generic", LogLevel::Error),
            QStringList { QStringLiteral("Failed to decode base64 string: <private>") });
    }

    void sendDefaultsToTheNamedEndpointWithoutCredentialAndOneAttempt()
    {
        m_performer->thenThrow(timedOut());
        QVERIFY_THROWS_EXCEPTION(WebRequestError, await(send(PlainLookup { QStringLiteral("a@b.c") }, *m_client)));
        QCOMPARE(m_performer->calls().size(), 1);
        const auto& call = m_performer->calls().constFirst();
        QCOMPARE(call.path, NetworkPath::api(QStringLiteral("get-user-id")));
        QCOMPARE(call.method, HTTPMethod::post);
        QCOMPARE(call.credential, APICredential::none);
        QCOMPARE(logLines(u"Networking").first(), QStringLiteral("Making request to get-user-id"));
    }

    void sendRecordUsesTheWholePathWithBasicCredentialAndThreeAttempts()
    {
        m_performer->thenThrow(timedOut());
        QVERIFY_THROWS_EXCEPTION(WebRequestError, await(sendRecord(EmailLookup { QStringLiteral("u1") }, *m_client)));
        QCOMPARE(m_performer->calls().size(), 3);
        const auto& call = m_performer->calls().constFirst();
        QCOMPARE(call.path.path, QStringLiteral("/api/get-email"));
        QCOMPARE(call.path.rawValue, QStringLiteral("/api/get-email"));
        QCOMPARE(call.method, HTTPMethod::post);
        QCOMPARE(call.credential, APICredential::basic);
        QCOMPARE(logLines(u"Networking").first(), QStringLiteral("Making request to /api/get-email"));
    }
};

QTEST_GUILESS_MAIN(TestNetworkingClient)
#include "TestNetworkingClient.moc"
