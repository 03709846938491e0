#include <QSet>
#include <QTest>

#include "core/Account/AuthenticationClient.h"
#include "core/Account/AuthenticationNetworkPaths.h"
#include "core/Account/GivenName.h"
#include "core/Account/TwoFactorClient.h"
#include "core/Account/TwoFactorError.h"
#include "core/Account/TwoFactorNetworkPaths.h"
#include "core/Foundation/DecodingError.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/NetworkRequest.h"
#include "core/Networking/UnexpectedAPIResponseError.h"
#include "core/Networking/WebRequestError.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/JsonKeys.h"
#include "tests/support/ScriptedRequestPerformer.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeWebService;
using quillmar::test::sortedKeys;
using Response = FakeWebService::Response;

namespace {

const QString UserText = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const QString SessionText = QStringLiteral("7d9e8f70-1a2b-4c3d-9e8f-7a6b5c4d3e2f");

UserId userId()
{
    return *UserId::fromString(UserText);
}

VaultSessionId sessionId()
{
    return *VaultSessionId::fromString(SessionText);
}

} // namespace

// The account, two-factor and push-challenge operations of the client, driven against the fake web
// service: what each sends, and how it reads the answer.
class TestAccountEndpoints : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::shared_ptr<NetworkingClient> m_transport;
    std::unique_ptr<AuthenticationClient> m_authentication;
    std::unique_ptr<TwoFactorClient> m_twoFactor;

    QString gateway() const { return m_service->baseUrl() + QStringLiteral("/gateway"); }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<FakeWebService>();
        // The main service's address points nowhere: gateway calls must not use it.
        m_transport = m_service->makeClient();
        m_authentication = std::make_unique<AuthenticationClient>(m_transport);
        m_twoFactor = std::make_unique<TwoFactorClient>(m_transport);
        m_twoFactor->setPushGatewayBaseURL(gateway());
    }

    void eachOperationSendsItsMethodPathAndKeys_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("login") << "login" << QByteArray("POST") << "/api/login"
                               << QJsonObject { { "email", "Ann@Example.com " }, { "password", "pw" } };
        QTest::newRow("register") << "register" << QByteArray("PUT") << "/api/register"
                                  << QJsonObject { { "email", "Ann@Example.com " }, { "name", "Ann Lee" },
                                         { "password", "pw" } };
        QTest::newRow("low battery") << "lowBattery" << QByteArray("POST") << "/api/send-low-battery-email"
                                     << QJsonObject { { "email", "Ann@Example.com " }, { "lockId", SessionText },
                                            { "keyId", "A1:B2:C3:D4:E5:F6" }, { "batteryPercent", 7 } };
        QTest::newRow("resend") << "resend" << QByteArray("POST") << "/api/resend-conf-email"
                                << QJsonObject { { "email", "Ann@Example.com " } };
        QTest::newRow("user id") << "userId" << QByteArray("POST") << "/api/get-user-id"
                                 << QJsonObject { { "email", "Ann@Example.com " } };
        QTest::newRow("2fa enabled") << "2faEnabled" << QByteArray("POST") << "/api/2fa/enabled"
                                     << QJsonObject { { "token", SessionText }, { "userId", UserText } };
        QTest::newRow("2fa check") << "2faCheck" << QByteArray("POST") << "/api/2fa/check"
                                   << QJsonObject { { "token", SessionText }, { "userId", UserText },
                                          { "PIN", "0042" } };
        QTest::newRow("2fa set") << "2faSet" << QByteArray("POST") << "/api/2fa/set"
                                 << QJsonObject { { "token", SessionText }, { "userId", UserText },
                                        { "password", "pw" }, { "newPIN", "1234" } };
        QTest::newRow("push challenge")
            << "push" << QByteArray("POST") << "/gateway/prod/v1/push-challenge"
            << QJsonObject { { "request_id", "R1" },
                   { "key_challenge", QJsonArray { QJsonObject { { "serial", "s" }, { "challenge", "C" } } } },
                   { "web_url", "https://a.example" } };
        QTest::newRow("challenge response") << "pending" << QByteArray("POST") << "/gateway/prod/v1/challenge-response"
                                            << QJsonObject { { "request_ids", QJsonArray { "R1", "R2" } } };
        QTest::newRow("get email (self-sending)")
            << "getEmail" << QByteArray("POST") << "/api/get-email" << QJsonObject { { "userId", UserText } };
    }
    void eachOperationSendsItsMethodPathAndKeys()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        const QString email = QStringLiteral("Ann@Example.com ");
        m_service->on(method, path,
            Response::envelope(0,
                { { "email", "a@b.c" }, { "name", "Ann Lee" }, { "userId", UserText }, { "loginId", SessionText },
                    { "token", SessionText }, { "message", "ok" }, { "pendingChallenges", QJsonArray() } }));
        const auto lock = *LockId::fromString(SessionText.toUpper());
        const auto serial = *SerialNumber::fromString(QStringLiteral("A1:B2:C3:D4:E5:F6"));
        const std::map<QString, std::function<void()>> run {
            { "login", [&] { await(m_authentication->performLogin(email, "pw")); } },
            { "register", [&] { await(m_authentication->performRegisterUser(email, "Ann Lee", "pw")); } },
            { "lowBattery", [&] { await(m_authentication->sendLowBatteryEmail(email, lock, serial, 7)); } },
            { "resend", [&] { await(m_authentication->resendConfirmationEmail(email)); } },
            { "userId", [&] { await(m_authentication->getUserId(email)); } },
            { "2faEnabled", [&] { await(m_twoFactor->twoFactorEnabled(userId(), sessionId())); } },
            { "2faCheck", [&] { await(m_twoFactor->twoFactorCheck(userId(), sessionId(), "0042")); } },
            { "2faSet", [&] { await(m_twoFactor->twoFactorSet(userId(), sessionId(), "pw", "1234")); } },
            { "push",
                [&] {
                    await(
                        m_twoFactor->otpChallengeRequest({ "R1", { KeyChallenge { "s", "C" } }, "https://a.example" }));
                } },
            { "pending",
                [&] {
                    await(m_twoFactor->otpChallengeResponse({ { "R1", "R2" } }));
                } },
            { "getEmail", [&] { await(sendRecord(GetEmailRequest { userId() }, *m_transport)); } },
        };
        run.at(operation)();
        QCOMPARE(m_service->requests().size(), 1);
        const auto request = m_service->requests().constFirst();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(sortedKeys(request.json()), sortedKeys(body));
        QCOMPARE(request.json(), body);
    }

    // Each family's endpoint is built from its exact name only: another letter case or the whole path
    // names none.
    void pathFamiliesReadTheirExactNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("authentication"); // -1: none
        QTest::addColumn<int>("twoFactor"); // -1: none
        const auto authentication = [](AuthenticationNetworkPaths path) { return int(path); };
        const auto twoFactor = [](TwoFactorNetworkPaths path) { return int(path); };
        QTest::newRow("login") << "login" << authentication(AuthenticationNetworkPaths::login) << -1;
        QTest::newRow("register") << "register" << authentication(AuthenticationNetworkPaths::register_) << -1;
        QTest::newRow("low battery") << "send-low-battery-email"
                                     << authentication(AuthenticationNetworkPaths::sendLowBattery) << -1;
        QTest::newRow("resend") << "resend-conf-email" << authentication(AuthenticationNetworkPaths::resendConfirmation)
                                << -1;
        QTest::newRow("user id") << "get-user-id" << authentication(AuthenticationNetworkPaths::getUserId) << -1;
        QTest::newRow("pin set?") << "2fa/enabled" << -1 << twoFactor(TwoFactorNetworkPaths::enabled);
        QTest::newRow("pin check") << "2fa/check" << -1 << twoFactor(TwoFactorNetworkPaths::check);
        QTest::newRow("pin set") << "2fa/set" << -1 << twoFactor(TwoFactorNetworkPaths::set);
        QTest::newRow("capital letter") << "Login" << -1 << -1;
        QTest::newRow("whole path") << "/api/2fa/check" << -1 << -1;
        QTest::newRow("e-mail look-up is a record of its own") << "get-email" << -1 << -1;
    }
    void pathFamiliesReadTheirExactNames()
    {
        QFETCH(QString, text);
        QFETCH(int, authentication);
        QFETCH(int, twoFactor);
        const auto read = [](auto path) { return path ? int(*path) : -1; };
        QCOMPARE(read(enumFromRawValue<AuthenticationNetworkPaths>(QStringView(text))), authentication);
        QCOMPARE(read(enumFromRawValue<TwoFactorNetworkPaths>(QStringView(text))), twoFactor);
        if (authentication >= 0) {
            QCOMPARE(rawValue(AuthenticationNetworkPaths(authentication)), QStringView(text));
        }
        if (twoFactor >= 0) {
            QCOMPARE(rawValue(TwoFactorNetworkPaths(twoFactor)), QStringView(text));
        }
    }

    void answersAreReadWithTheServiceDecoder()
    {
        m_service->on("POST", "/api/login",
            Response::envelope(0,
                { { "email", "a@b.c" }, { "name", "Ann Lee" }, { "login_id", SessionText.toUpper() },
                    { "user_id", UserText.toUpper() }, { "extra", true } }));
        const LoginResponse login = await(m_authentication->performLogin("a@b.c", "pw"));
        QCOMPARE(login.userId, userId());
        QCOMPARE(login.loginId.uuidString(), SessionText);
        QCOMPARE(login.givenName(), QStringLiteral("Ann"));
        QCOMPARE(json::encode(login).toObject().value("userId").toString(), UserText);
        QVERIFY(!json::encode(login).toObject().contains("extra"));

        m_service->on("PUT", "/api/register",
            Response::envelope(0, { { "userId", UserText.toUpper() }, { "token", SessionText } }));
        const RegisterUserResponse registered = await(m_authentication->performRegisterUser("a@b.c", "Ann", "pw"));
        QCOMPARE(registered.userId.uuidString(), UserText);
        QCOMPARE(registered.token.uuidString(), SessionText);

        m_service->on(
            "POST", "/api/get-user-id", Response::envelope(0, { { "user_id", UserText }, { "name", "Ann" } }));
        QCOMPARE(await(m_authentication->getUserId("a@b.c")).userId, userId());
        m_service->on("POST", "/api/get-user-id", Response::envelope(0, { { "userId", UserText } }));
        QVERIFY_THROWS_EXCEPTION(DecodingError, await(m_authentication->getUserId("a@b.c")));

        m_service->on("POST", "/gateway/prod/v1/challenge-response",
            Response::json({ { "pendingChallenges",
                QJsonArray { QJsonObject { { "requestId", "R1" }, { "completed", true }, { "createdAt", "2026-01-01" },
                                 { "webUrl", "https://a.example" },
                                 { "userResponse",
                                     QJsonObject { { "challengeResponse", "X" }, { "approvalStatus", true },
                                         { "keySerial", "A1:B2" } } } },
                    QJsonObject { { "requestId", "R2" }, { "completed", false }, { "createdAt", "t" },
                        { "webUrl", "w" } } } } }));
        const OTPChallengeResponse pending = await(m_twoFactor->otpChallengeResponse({ { "R1", "R2" } }));
        QCOMPARE(pending.pendingChallenges.size(), 2);
        QVERIFY(pending.pendingChallenges[0].userResponse->approvalStatus);
        QVERIFY(!pending.pendingChallenges[1].userResponse && !pending.pendingChallenges[1].updatedAt);
        QVERIFY(!json::encode(pending.pendingChallenges[1]).toObject().contains("updatedAt"));
        QVERIFY(!json::encode(pending.pendingChallenges[1]).toObject().contains("userResponse"));
    }

    void serviceCodesArriveAsTheOperationsErrors_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");
        const QString unexpected
            = QStringLiteral("Unexpected error occured. Updating Quillmar app may solve this issue: Code ");
        QTest::newRow("login wrong password") << "login" << QByteArray(R"({"status":-22})") << "Invalid Password";
        QTest::newRow("login set-up code") << "login" << QByteArray(R"({"status":-24})") << unexpected + "-24";
        QTest::newRow("login rate limit")
            << "login" << QByteArray(R"({"status":-36})") << "Rate Limit Reached. Try Again Later";
        QTest::newRow("resend ok") << "resend" << QByteArray(R"({"status":0})") << "ok";
        QTest::newRow("resend without envelope")
            << "resend" << QByteArray("{}") << R"(keyNotFound: No value associated with key "status".)";
        QTest::newRow("pin not set") << "2faEnabled" << QByteArray(R"({"status":-225})") << "PIN is not set up";
        QTest::newRow("pin set") << "2faEnabled" << QByteArray(R"({"status":0})") << "ok";
        QTest::newRow("wrong pin") << "2faCheck" << QByteArray(R"({"status":-222})") << "Invalid PIN";
        QTest::newRow("gateway accepts any message") << "push" << QByteArray(R"({"message":"anything"})") << "ok";
        QTest::newRow("gateway answer without message")
            << "push" << QByteArray("{}") << R"(keyNotFound: No value associated with key "message".)";
        QTest::newRow("gateway envelope is not read")
            << "push" << QByteArray(R"({"status":-222,"message":"m"})") << "ok";
    }
    void serviceCodesArriveAsTheOperationsErrors()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);
        const std::map<QString, std::pair<QString, std::function<QCoro::Task<>()>>> run {
            { "login",
                { "/api/login", [this]() -> QCoro::Task<> { co_await m_authentication->performLogin("a", "b"); } } },
            { "resend",
                { "/api/resend-conf-email", [this] { return m_authentication->resendConfirmationEmail("a"); } } },
            { "2faEnabled",
                { "/api/2fa/enabled", [this] { return m_twoFactor->twoFactorEnabled(userId(), sessionId()); } } },
            { "2faCheck",
                { "/api/2fa/check", [this] { return m_twoFactor->twoFactorCheck(userId(), sessionId(), "1"); } } },
            { "push",
                { "/gateway/prod/v1/push-challenge",
                    [this] {
                        return m_twoFactor->otpChallengeRequest({ "R", {}, "w" });
                    } } },
        };
        const auto& [path, call] = run.at(operation);
        m_service->on("POST", path, Response::raw(200, answer));
        QString outcome = QStringLiteral("ok");
        try {
            await(call());
        } catch (const Error& error) {
            outcome = error.userMessage();
        }
        QCOMPARE(outcome, expected);
    }

    void gatewayCallsFailWithoutAGatewayAddress()
    {
        m_twoFactor->setPushGatewayBaseURL(std::nullopt);
        qputenv("QUILLMAR_SERVER_BASE_URL", "http://127.0.0.1:9");
        qputenv("QUILLMAR_SERVER_TIMEOUT", "1");
        QVERIFY_THROWS_EXCEPTION(WebRequestError, await(m_twoFactor->otpChallengeRequest({ "R", {}, "w" })));
        QVERIFY(m_service->requests().isEmpty());
    }

    // Two answers are one only when all four fields agree: a second login of the same account is
    // another answer.
    void loginAnswersAreKeysOfAHash()
    {
        const LoginResponse first { "a@b.c", "Ann", *LoginId::fromString(SessionText), userId() };
        LoginResponse otherLogin = first;
        otherLogin.loginId = *LoginId::fromString(UserText);
        QVERIFY(!(first == otherLogin));
        QSet<LoginResponse> answers { first, first, otherLogin };
        QCOMPARE(answers.size(), 2);
        QVERIFY(answers.contains(otherLogin));
        LoginResponse otherUser = first;
        otherUser.userId = *UserId::fromString(SessionText);
        LoginResponse otherEmail = first;
        otherEmail.email = "b@b.c";
        LoginResponse otherName = first;
        otherName.name = "Bob";
        for (const LoginResponse& other : { otherUser, otherEmail, otherName }) {
            QVERIFY(!(first == other));
        }
    }

    // A user id that is no UUID makes the whole answer unreadable: the login fails rather than
    // yield an account without an id.
    void aLoginAnswerWithoutAUuidUserIdFails()
    {
        m_service->on("POST", "/api/login",
            Response::envelope(
                0, { { "email", "a@b.c" }, { "name", "Ann" }, { "loginId", SessionText }, { "userId", "user-7" } }));
        QVERIFY_THROWS_EXCEPTION(DecodingError, await(m_authentication->performLogin("a@b.c", "pw")));
    }

    void givenNameOfAFullName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("given");
        QTest::newRow("first and last") << "Ann Lee"
                                        << "Ann";
        QTest::newRow("one word") << "Ann"
                                  << "Ann";
        QTest::newRow("family name first") << "Lee, Ann"
                                           << "Ann";
        QTest::newRow("not a name") << "1234 5678"
                                    << "1234 5678";
        QTest::newRow("empty") << ""
                               << "";
    }
    void givenNameOfAFullName()
    {
        QFETCH(QString, name);
        QFETCH(QString, given);
        QCOMPARE(givenName(name), given);
    }
};

QTEST_GUILESS_MAIN(TestAccountEndpoints)
#include "TestAccountEndpoints.moc"
