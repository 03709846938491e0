#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "safari-extension/Models/QMAPI.h"
#include "tests/support/FakeWebService.h"

using namespace quillmar::safari;
using quillmar::test::FakeWebService;
using Response = FakeWebService::Response;

Q_DECLARE_METATYPE(FakeWebService::Response)

class TestWebServiceClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void post_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<bool>("called");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("status");

        QTest::newRow("confirmed") << Response::envelope(0) << true << true << 0;
        QTest::newRow("refused") << Response::envelope(-41) << true << false << -41;
        QTest::newRow("refused with an HTTP error")
            << Response::json({ { "status", -83 } }, 403) << true << false << -83;
        QTest::newRow("no status") << Response::json({}) << true << false << -695;
        // A status is success only when it is exactly 0: not 2^32, which a 32-bit read wraps onto 0.
        QTest::newRow("status 2^32") << Response::raw(200, "{\"status\": 4294967296}") << true << false << -695;
        QTest::newRow("status -2^32") << Response::raw(200, "{\"status\": -4294967296}") << true << false << -695;
        QTest::newRow("status 0.5") << Response::raw(200, "{\"status\": 0.5}") << true << false << -695;
        QTest::newRow("status 0.0") << Response::raw(200, "{\"status\": 0.0}") << true << true << 0;
        QTest::newRow("status as text") << Response::json({ { "status", "ok" } }) << true << false << -695;
        QTest::newRow("array") << Response::raw(200, "[0]") << false << false << 0;
        QTest::newRow("no JSON") << Response::raw(200, "<html>") << false << false << 0;
        QTest::newRow("empty") << Response::raw(200, "") << false << false << 0;
        QTest::newRow("over a MiB") << Response::raw(
            200, "{\"status\": 0, \"pad\": \"" + QByteArray(1100 * 1024, 'x') + "\"}")
                                    << false << false << 0;
    }

    void post()
    {
        QFETCH(Response, answer);
        QFETCH(bool, called);
        QFETCH(bool, success);
        QFETCH(int, status);
        FakeWebService web;
        web.on("POST", "/api/check-nonce", answer);
        QMAPI api(QMAPI::apiAddress(web.baseUrl()));
        QList<std::pair<bool, int>> calls;
        api.askAPI("check-nonce", { { "nonce", "00ff" } }, [&](bool ok, int code) { calls.append({ ok, code }); });
        QTRY_COMPARE(web.requestsTo("/api/check-nonce").size(), 1);
        // A second request, answered after the first, marks the point by which the first has come back.
        web.on("POST", "/api/marker", Response::envelope(0));
        bool marker = false;
        api.askAPI("marker", {}, [&](bool, int) { marker = true; });
        QTRY_VERIFY(marker);
        QTRY_COMPARE(calls.size(), called ? 1 : 0);
        if (called) {
            QCOMPARE(calls[0], std::make_pair(success, status));
        }
        const FakeWebService::Request request = web.requestsTo("/api/check-nonce")[0];
        QCOMPARE(request.json(), (QJsonObject { { "nonce", "00ff" } }));
        QCOMPARE(request.header("content-type"), "application/json");
        QCOMPARE(request.header("accept"), "application/json");
    }

    void get()
    {
        FakeWebService web;
        web.on("GET", "/api/website-exceptions/updated", Response::json({ { "status", true }, { "data", 7 } }));
        web.on("GET", "/api/website-exceptions", Response::json({ { "data", QJsonObject {} } }));
        web.on("GET", "/api/list", Response::raw(200, "[1, 2]"));
        QMAPI api(QMAPI::apiAddress(web.baseUrl()));
        QList<std::pair<QJsonValue, int>> calls;
        const auto record = [&](const QJsonValue& answer, int status) { calls.append({ answer, status }); };
        api.getRequest("website-exceptions/updated", record);
        QTRY_COMPARE(calls.size(), 1);
        QCOMPARE(calls[0], std::make_pair(QJsonValue(QJsonObject { { "status", true }, { "data", 7 } }), 1));
        api.getRequest("website-exceptions", record);
        QTRY_COMPARE(calls.size(), 2);
        QCOMPARE(calls[1].second, QMAPI::NoGetStatus);
        api.getRequest("list", record);
        QTRY_COMPARE(calls.size(), 3);
        QCOMPARE(calls[2], std::make_pair(QJsonValue(QJsonArray { 1, 2 }), QMAPI::NoGetStatus));
        // A number no int holds is no status, rather than the one it wraps onto.
        web.on("GET", "/api/wide", Response::raw(200, "{\"status\": 4294967296}"));
        api.getRequest("wide", record);
        QTRY_COMPARE(calls.size(), 4);
        QCOMPARE(calls[3].second, QMAPI::NoGetStatus);
        // The endpoint is appended to the API address as it is.
        QCOMPARE(web.requests()[0].path, "/api/website-exceptions/updated");
        QCOMPARE(web.requests()[0].body, QByteArray());
    }

    void transportFailuresAnswerNothing()
    {
        FakeWebService web;
        web.on("GET", "/api/website-exceptions", Response::dropped());
        QMAPI api(QMAPI::apiAddress(web.baseUrl()));
        bool called = false;
        api.getRequest("website-exceptions", [&](const QJsonValue&, int) { called = true; });
        QTRY_VERIFY(web.requestsTo("/api/website-exceptions").size() >= 1);
        web.on("GET", "/api/marker", Response::envelope(0));
        bool marker = false;
        api.getRequest("marker", [&](const QJsonValue&, int) { marker = true; });
        QTRY_VERIFY(marker);
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(TestWebServiceClient)
#include "TestWebServiceClient.moc"
