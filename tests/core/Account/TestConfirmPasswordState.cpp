#include <QTest>

#include "core/Account/ConfirmPasswordState.h"
#include "core/Account/LoginError.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Foundation/URLError.h"
#include "core/Networking/WebRequestError.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ScriptedRequestPerformer.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeWebService;
using Response = FakeWebService::Response;

namespace {

const QString ConfirmUserText = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

enum class Outcome { Confirmed, Error, InvalidPassword, InvalidEmail };

Outcome outcomeOf(const ConfirmPasswordState& state)
{
    return std::visit(
        [](const auto& value) {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, ConfirmPasswordState::Confirmed>) {
                return Outcome::Confirmed;
            } else if constexpr (std::is_same_v<Case, ConfirmPasswordState::InvalidPassword>) {
                return Outcome::InvalidPassword;
            } else if constexpr (std::is_same_v<Case, ConfirmPasswordState::InvalidEmail>) {
                return Outcome::InvalidEmail;
            } else {
                return Outcome::Error;
            }
        },
        state.value());
}

} // namespace

// The password check against the fake web service: each answer of the login becomes a state.
class TestConfirmPasswordState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachAnswerBecomesAState_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        const QByteArray accepted = QJsonDocument(
            QJsonObject { { "status", 0 }, { "email", "ann@example.com" }, { "name", "Ann" },
                { "userId", ConfirmUserText },
                { "loginId",
                    ConfirmUserText } }).toJson();
        QTest::newRow("right password") << accepted << int(Outcome::Confirmed) << "";
        QTest::newRow("wrong password") << QByteArray(R"({"status":-22})") << int(Outcome::InvalidPassword) << "";
        QTest::newRow("unknown address") << QByteArray(R"({"status":-21})") << int(Outcome::InvalidEmail) << "";
        QTest::newRow("unconfirmed address")
            << QByteArray(R"({"status":-25})") << int(Outcome::Error) << "Unconfirmed Email";
        QTest::newRow("answer that does not decode") << QByteArray(R"({"status":0})") << int(Outcome::Error)
                                                     << R"(keyNotFound: No value associated with key "email".)";
    }
    void eachAnswerBecomesAState()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        FakeWebService service;
        service.on("POST", "/api/login", Response::raw(200, answer));
        const auto client = service.makeClient();

        const ConfirmPasswordState state
            = await(ConfirmPasswordState::confirmPassword(*client, " Ann@Example.com", "pass word "));
        QCOMPARE(int(outcomeOf(state)), outcome);
        QCOMPARE(state.errorMessage(), message);
        QCOMPARE(state.invalidPassword(), outcome == int(Outcome::InvalidPassword));
        QVERIFY(!state.isLoading());
        QCOMPARE(service.requests().constFirst().json(),
            (QJsonObject { { "email", " Ann@Example.com" }, { "password", "pass word " } }));
    }

    // Unlike the sign-in screen's login, the check carries the basic credential and is tried up to
    // three times when the service does not answer in time.
    void aTimedOutCheckIsTriedThreeTimesWithTheBasicCredential()
    {
        const auto performer = std::make_shared<test::ScriptedRequestPerformer>();
        performer->thenThrow(URLError { QNetworkReply::TimeoutError, QStringLiteral("The request timed out.") });
        NetworkingClient client(performer, std::make_shared<test::FixedNetworkMonitor>(true));
        const ConfirmPasswordState state = await(ConfirmPasswordState::confirmPassword(client, "a@b.c", "pw"));
        QCOMPARE(performer->calls().size(), 3);
        for (const auto& call : performer->calls()) {
            QCOMPARE(call.path.path, QStringLiteral("/api/login"));
            QCOMPARE(call.method, HTTPMethod::post);
            QCOMPARE(call.credential, APICredential::basic);
        }
        QCOMPARE(state.errorMessage(), QStringLiteral("Request Timeout"));
    }

    void offlineIsAnErrorState()
    {
        NetworkingClient client(
            std::make_shared<test::ScriptedRequestPerformer>(), std::make_shared<test::FixedNetworkMonitor>(false));
        const ConfirmPasswordState state = await(ConfirmPasswordState::confirmPassword(client, "a@b.c", "pw"));
        const auto* failed = std::get_if<ConfirmPasswordState::Error>(&state.value());
        QVERIFY(failed);
        try {
            std::rethrow_exception(failed->error);
        } catch (const WebRequestError& error) {
            QCOMPARE(error.code(), WebRequestErrorCode::noInternetConnection);
        }
        QVERIFY(ConfirmPasswordState(ConfirmPasswordState::Loading {}).isLoading());
        QVERIFY(std::holds_alternative<ConfirmPasswordState::Initial>(ConfirmPasswordState().value()));
    }
};

QTEST_GUILESS_MAIN(TestConfirmPasswordState)
#include "TestConfirmPasswordState.moc"
