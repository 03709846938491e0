#include <QTest>

#include "core/Account/TwoFactorError.h"
#include "core/Foundation/DecodingError.h"
#include "core/Networking/APIError.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/SetupError.h"
#include "core/Networking/UnexpectedAPIResponseError.h"
#include "core/Networking/WebRequestError.h"
#include "core/Networking/WebRequestPerformer.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScriptedRequestPerformer.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeWebService;
using quillmar::test::logLines;
using Response = FakeWebService::Response;

namespace {

const NetworkPath Check = NetworkPath::api(QStringLiteral("2fa/check"));

// Runs a request and gives the text of the error it failed with ("ok" when it passed).
template <typename Task> QString outcome(Task task)
{
    try {
        await(std::move(task));
        return QStringLiteral("ok");
    } catch (const Error& error) {
        return error.userMessage();
    }
}

} // namespace

class TestWebRequestPerformer : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<WebRequestPerformer> m_performer;

    void usePerformer(const QString& baseUrl, std::chrono::duration<double> timeout = std::chrono::seconds(5))
    {
        m_performer = std::make_unique<WebRequestPerformer>(
            ServerConfiguration { baseUrl, timeout, m_service->baseUrl() + QStringLiteral("/gateway") });
    }

    QCoro::Task<QByteArray> post(const NetworkPath& path, std::optional<QByteArray> body = QByteArray("{}"))
    {
        return m_performer->makeRequest(
            path, HTTPMethod::post, std::move(body), ExpectedError::of<TwoFactorError>(), APICredential::bearer);
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_service = std::make_unique<FakeWebService>();
        usePerformer(m_service->baseUrl());
    }

    void sendsMethodPathHeadersAndBody()
    {
        m_service->on("POST", "/api/2fa/check", Response::envelope(0, { { "extra", 1 } }));
        const QByteArray body = R"({"PIN":"1234","userId":"u"})";
        const QByteArray answer = await(post(Check, body));
        QCOMPARE(QJsonDocument::fromJson(answer).object().value("extra").toInt(), 1);
        const auto request = m_service->requests().constFirst();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/api/2fa/check"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json; charset=utf-8"));
        QVERIFY(request.header("Authorization").isEmpty());
        QCOMPARE(request.body, body);
        // The body is never logged, not even in part.
        QVERIFY(!logLines(u"Networking").join(u'\n').contains(QStringLiteral("1234")));
    }

    void requestWithoutBodyStillNamesItsContentType()
    {
        m_service->on("GET", "/api/2fa/enabled", Response::envelope(0));
        await(m_performer->makeRequest(NetworkPath::api(QStringLiteral("2fa/enabled")), HTTPMethod::get, std::nullopt,
            ExpectedError::of<TwoFactorError>(), APICredential::none));
        const auto request = m_service->requests().constFirst();
        QVERIFY(request.body.isEmpty());
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    }

    void envelopeStatusChoosesTheError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("status 0") << QByteArray(R"({"status":0,"a":[1]})") << "ok";
        QTest::newRow("endpoint code") << QByteArray(R"({"status":-222})") << "Invalid PIN";
        QTest::newRow("common code") << QByteArray(R"({"status":-36})") << "Rate Limit Reached. Try Again Later";
        QTest::newRow("other endpoint's code") << QByteArray(
            R"({"status":-22})") << "Unexpected error occured. Updating Quillmar app may solve this issue: Code -22";
        QTest::newRow("unknown code") << QByteArray(
            R"({"status":-999})") << "Unexpected error occured. Updating Quillmar app may solve this issue: Code -999";
        QTest::newRow("no envelope") << QByteArray("{}") << R"(keyNotFound: No value associated with key "status".)";
        QTest::newRow("status not integer") << QByteArray(
            R"({"status":"0"})") << "typeMismatch at status: Expected to decode an integer but found a string instead.";
        QTest::newRow("nested 0 under a failure")
            << QByteArray(R"({"data":{"status":0},"status":-222})") << "Invalid PIN";
        QTest::newRow("0 inside a string")
            << QByteArray("{\"note\":\"\\\"status\\\":0\",\"status\":-222}") << "Invalid PIN";
    }
    void envelopeStatusChoosesTheError()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        m_service->on("POST", "/api/2fa/check", Response::raw(200, body));
        QCOMPARE(outcome(post(Check)), expected);
    }

    void commonCodeIsLoggedWithItsPath()
    {
        m_service->on("POST", "/api/2fa/check", Response::envelope(-11));
        QVERIFY_THROWS_EXCEPTION(APIError, await(post(Check)));
        QVERIFY(logLines(u"Networking")
                    .contains(QStringLiteral("API Error for /api/2fa/check: Internal Server Error -11")));
    }

    void httpFailureKeepsTheBodyOutOfTheLog_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("500") << 500;
        QTest::newRow("204 is no success") << 204;
        QTest::newRow("404") << 404;
    }
    void httpFailureKeepsTheBodyOutOfTheLog()
    {
        QFETCH(int, status);
        const QByteArray body = status == 204 ? QByteArray() : QByteArray(R"({"status":0,"secret":"hunter2"})");
        m_service->on("POST", "/api/2fa/check", Response::raw(status, body));
        try {
            await(post(Check));
            QFAIL("expected a failed request");
        } catch (const WebRequestError& error) {
            QCOMPARE(error.code(), WebRequestErrorCode::failedRequest);
            QCOMPARE(error.statusCode(), status);
            QCOMPARE(error.body(), body);
            QCOMPARE(error.userMessage(), QStringLiteral("Request Failed: %1").arg(status));
        }
        QCOMPARE(logLines(u"Networking"),
            QStringList {
                QStringLiteral("Request failed with status %1, %2 bytes: <private>").arg(status).arg(body.size()) });
    }

    void gatewayPathIgnoresTheBaseAddressAndTheEnvelope()
    {
        usePerformer(QStringLiteral("http://127.0.0.1:9"));
        m_service->on("POST", "/gateway/prod/v1/push-challenge", Response::json({ { "message", "queued" } }));
        const QByteArray answer = await(post(NetworkPath {
            QString(), QStringLiteral("/prod/v1/push-challenge"), m_service->baseUrl() + QStringLiteral("/gateway") }));
        QCOMPARE(answer, QByteArray(R"({"message":"queued"})"));
    }

    void unusableAddressesAreRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("path");
        QTest::newRow("space in path") << "http://127.0.0.1:9"
                                       << "/api/a b";
        QTest::newRow("plain http to a remote host") << "http://example.com"
                                                     << "/api/login";
        QTest::newRow("no host") << "https://"
                                 << "/api/login";
    }
    void unusableAddressesAreRefusedBeforeSending()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, path);
        usePerformer(baseUrl);
        QCOMPARE(outcome(post(NetworkPath::literal(path))), QStringLiteral("Invalid Request URL"));
    }

    void transferFailuresReachTheCallerAsTheirKind_data()
    {
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dropped connection") << false << "Network connection was lost";
        QTest::newRow("tls handshake fails")
            << true << "A secure connection to the server could not be established. Please try again later.";
    }
    void transferFailuresReachTheCallerAsTheirKind()
    {
        QFETCH(bool, https);
        QFETCH(QString, expected);
        m_service->on("POST", "/api/2fa/check", Response::dropped());
        usePerformer(https ? m_service->httpsBaseUrl() : m_service->baseUrl());
        NetworkingClient client(std::shared_ptr<WebRequestPerformer>(std::move(m_performer)),
            std::make_shared<test::FixedNetworkMonitor>(true));
        QCOMPARE(outcome(client.makeRequest(
                     Check, HTTPMethod::post, std::nullopt, ExpectedError::of<SetupError>(), APICredential::none, 3)),
            expected);
    }

    void answersThatAreNotOursFailTheRequest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("307 to another host") << "307"
                                             << "Request Failed: 307";
        QTest::newRow("308 to another host") << "308"
                                             << "Request Failed: 308";
        QTest::newRow("302 to another host") << "302"
                                             << "Request Failed: 302";
        QTest::newRow("success cut short") << "cut"
                                           << "Network connection was lost";
        QTest::newRow("answer over the size limit") << "large"
                                                    << "An unexpected network error occured";
    }
    void answersThatAreNotOursFailTheRequest()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        FakeWebService elsewhere;
        elsewhere.on("POST", "/api/2fa/check", Response::envelope(0));
        if (kind == u"cut") {
            m_service->on("POST", "/api/2fa/check", Response::envelope(0).cutShortBy(40));
        } else if (kind == u"large") {
            m_performer->setAnswerSizeLimit(1024);
            m_service->on("POST", "/api/2fa/check", Response::raw(200, QByteArray(4096, ' ') + "{\"status\":0}"));
        } else {
            m_service->on("POST", "/api/2fa/check",
                Response::raw(kind.toInt(), {})
                    .withHeader("Location", (elsewhere.baseUrl() + "/api/2fa/check").toUtf8()));
        }
        NetworkingClient client(std::shared_ptr<WebRequestPerformer>(std::move(m_performer)),
            std::make_shared<test::FixedNetworkMonitor>(true));
        QCOMPARE(outcome(client.makeRequest(Check, HTTPMethod::post, QByteArray(R"({"password":"secret"})"),
                     ExpectedError::of<SetupError>(), APICredential::none, 3)),
            expected);
        // Nothing reaches the other host, and only a time-out is tried again.
        QVERIFY(elsewhere.requests().isEmpty());
        QCOMPARE(m_service->requests().size(), 1);
    }

    void anAttemptEndsAtItsDeadlineAsATimeOut()
    {
        m_service->on("POST", "/api/2fa/check", Response::envelope(0).delayedBy(3000));
        m_performer->setAttemptDeadline(std::chrono::milliseconds(200));
        QCOMPARE(outcome(post(Check)), QStringLiteral("The request timed out."));
    }

    void slowAnswersTimeOutAndAreRetried()
    {
        m_service->onSequence("POST", "/api/2fa/check",
            { Response::envelope(0).delayedBy(2000), Response::envelope(0).delayedBy(2000), Response::envelope(0) });
        usePerformer(m_service->baseUrl(), std::chrono::milliseconds(100));
        NetworkingClient client(std::shared_ptr<WebRequestPerformer>(std::move(m_performer)),
            std::make_shared<test::FixedNetworkMonitor>(true));
        const auto request = [&client](int retryCount) {
            return client.makeRequest(Check, HTTPMethod::post, std::nullopt, ExpectedError::of<SetupError>(),
                APICredential::none, retryCount);
        };
        QCOMPARE(outcome(request(0)), QStringLiteral("Request Timeout"));
        QCOMPARE(outcome(request(2)), QStringLiteral("ok"));
        QCOMPARE(m_service->requests().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestWebRequestPerformer)
#include "TestWebRequestPerformer.moc"
