#include <QTest>

#include "core/Analytics/QMEventLogger.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/SetupError.h"
#include "core/Networking/WebRequestError.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeVaultSession.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScriptedRequestPerformer.h"

using namespace quillmar;
using quillmar::test::FakeVaultSession;
using quillmar::test::FixedNetworkMonitor;
using quillmar::test::ScriptedRequestPerformer;

using Event = LogEventRequest::Event;

namespace {

const QByteArray StatusOk = R"({"status":0})";

struct Item {
    std::optional<QUrl> url;
    QString name;
    std::optional<QUrl> websiteURL() const { return url; }
    QString title() const { return name; }
};

} // namespace

class TestQMEventLogger : public QObject {
    Q_OBJECT

private:
    QJsonObject body(int call) const { return QJsonDocument::fromJson(*m_performer->calls().at(call).body).object(); }

    std::shared_ptr<ScriptedRequestPerformer> m_performer;
    std::shared_ptr<FixedNetworkMonitor> m_monitor;
    std::shared_ptr<FakeVaultSession> m_session;
    std::shared_ptr<NetworkingClient> m_client;
    const QMEventLogger::UserId m_userId { QUuid::fromString(u"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9") };

private Q_SLOTS:
    void init()
    {
        m_performer = std::make_shared<ScriptedRequestPerformer>();
        m_monitor = std::make_shared<FixedNetworkMonitor>(true);
        m_session = std::make_shared<FakeVaultSession>();
        m_client = std::make_shared<NetworkingClient>(m_performer, m_monitor);
        LogStore::shared().clear();
    }

    void postsTheReport_data()
    {
        QTest::addColumn<Event>("event");
        QTest::addColumn<QString>("name");
        QTest::newRow("password_creation") << Event::password_creation << QStringLiteral("password_creation");
        QTest::newRow("password_update") << Event::password_update << QStringLiteral("password_update");
        QTest::newRow("password_sharing") << Event::password_sharing << QStringLiteral("password_sharing");
        QTest::newRow("password_unsharing") << Event::password_unsharing << QStringLiteral("password_unsharing");
        QTest::newRow("password_deletion") << Event::password_deletion << QStringLiteral("password_deletion");
        QTest::newRow("website_registration") << Event::website_registration << QStringLiteral("website_registration");
        QTest::newRow("website_login") << Event::website_login << QStringLiteral("website_login");
        QTest::newRow("otp_auth_created") << Event::otp_auth_created << QStringLiteral("otp_auth_created");
        QTest::newRow("passkey_created") << Event::passkey_created << QStringLiteral("passkey_created");
    }
    void postsTheReport()
    {
        QFETCH(Event, event);
        QFETCH(QString, name);
        QCOMPARE(enumFromRawValue<Event>(QStringView(name)), std::optional(event));

        m_performer->thenReturn(StatusOk);
        test::await(QMEventLogger::logEvent(
            event, m_userId, m_session, m_client, QStringLiteral("https://shop.example/login")));

        QCOMPARE(m_performer->calls().size(), 1);
        const auto& call = m_performer->calls().first();
        QCOMPARE(call.path.path, QStringLiteral("/api/log-event"));
        QCOMPARE(call.method, HTTPMethod::post);
        const QJsonObject expected {
            { QStringLiteral("userId"), QStringLiteral("0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9") },
            { QStringLiteral("token"), m_session->openedSessions().first().uuidString() },
            { QStringLiteral("event"), name },
            { QStringLiteral("additionalData"),
                QJsonObject { { QStringLiteral("platform"), QStringLiteral("macOS") },
                    { QStringLiteral("website_url"), QStringLiteral("https://shop.example/login") } } },
        };
        QCOMPARE(body(0), expected);
        QVERIFY(test::logLines(u"Generic").isEmpty());
    }

    // Only the exact names are events: no other case, no blank around them, no number.
    void otherNamesAreNoEvent()
    {
        for (const QString& name : { u""_qs, u"Password_creation"_qs, u"PASSKEY_CREATED"_qs, u" website_login"_qs,
                 u"website_login\n"_qs, u"password-creation"_qs, u"0"_qs }) {
            QVERIFY2(!enumFromRawValue<Event>(QStringView(name)), qPrintable(name));
        }
    }

    void reportsAnItemsAddressOrTitle()
    {
        m_performer->thenReturn(StatusOk);
        m_performer->thenReturn(StatusOk);
        test::await(QMEventLogger::logEvent(Event::password_deletion, m_userId, m_session, m_client,
            Item { QUrl(QStringLiteral("https://a.example/x?y=1")), "A" }));
        test::await(QMEventLogger::logEvent(Event::password_deletion, m_userId, m_session, m_client,
            Item { QUrl(QStringLiteral("https://bücher.example/a b")), "B" }));
        test::await(QMEventLogger::logEvent(
            Event::password_deletion, m_userId, m_session, m_client, Item { std::nullopt, "Bank" }));
        const auto website = [this](int call) {
            return body(call)[QStringLiteral("additionalData")][QStringLiteral("website_url")].toString();
        };
        QCOMPARE(website(0), QStringLiteral("https://a.example/x?y=1"));
        QCOMPARE(website(1), QStringLiteral("https://xn--bcher-kva.example/a%20b"));
        QCOMPARE(website(2), QStringLiteral("Bank"));
        QCOMPARE(m_session->openedSessions().size(), 1);
    }

    void repeatsOnceWithARenewedSession()
    {
        m_performer->thenThrow(SetupError(SetupErrorCode::userNotLoggedIn));
        m_performer->thenReturn(StatusOk);
        test::await(QMEventLogger::logEvent(Event::website_login, m_userId, m_session, m_client, QStringLiteral("x")));

        QCOMPARE(m_performer->calls().size(), 2);
        QCOMPARE(m_session->openedSessions().size(), 2);
        QCOMPARE(body(0)[QStringLiteral("token")].toString(), m_session->openedSessions()[0].uuidString());
        QCOMPARE(body(1)[QStringLiteral("token")].toString(), m_session->openedSessions()[1].uuidString());
        QVERIFY(test::logLines(u"Generic").isEmpty());
    }

    void swallowsAndLogsFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no network") << QStringLiteral("offline") << 0
                                    << QString(WebRequestError::noInternetConnection().userMessage());
        QTest::newRow("service error") << QStringLiteral("unknown key") << 1
                                       << SetupError(SetupErrorCode::unknownKey).userMessage();
        QTest::newRow("expired twice") << QStringLiteral("expired") << 2
                                       << SetupError(SetupErrorCode::userNotLoggedIn).userMessage();
        QTest::newRow("no session") << QStringLiteral("no session") << 0 << QStringLiteral("session refused");
    }
    void swallowsAndLogsFailures()
    {
        QFETCH(QString, failure);
        QFETCH(int, sent);
        QFETCH(QString, logged);
        if (failure == u"offline") {
            m_monitor->setConnected(false);
        } else if (failure == u"unknown key") {
            m_performer->thenThrow(SetupError(SetupErrorCode::unknownKey));
        } else if (failure == u"expired") {
            m_performer->thenThrow(SetupError(SetupErrorCode::userNotLoggedIn));
        } else {
            m_session->failOpening(std::make_exception_ptr(std::runtime_error("session refused")));
        }

        test::await(
            QMEventLogger::logEvent(Event::password_creation, m_userId, m_session, m_client, QStringLiteral("x")));

        QCOMPARE(m_performer->calls().size(), sent);
        // One error line, both arguments public: the event and the error read in clear.
        QCOMPARE(test::logLines(u"Generic"),
            QStringList { QStringLiteral("Failed to log event: password_creation: ") + logged });
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestQMEventLogger)
#include "TestQMEventLogger.moc"
