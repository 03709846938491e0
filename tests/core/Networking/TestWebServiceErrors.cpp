#include <QTest>

#include "core/Account/LoginError.h"
#include "core/Account/TwoFactorError.h"
#include "core/Networking/APIError.h"
#include "core/Networking/SetupError.h"
#include "core/Networking/UnexpectedAPIResponseError.h"
#include "core/Networking/WebRequestError.h"
#include "tests/support/LogLines.h"

using namespace quillmar;

namespace {

// The text and title of the error a code gives, or empty texts when the type does not know it.
template <typename E> QStringList describeCode(int code)
{
    const auto error = E::fromRawValue(code);
    if (!error) {
        return {};
    }
    if (error->rawValue() != code) {
        return { QStringLiteral("raw value differs") };
    }
    return { error->userMessage(), error->errorTitle() };
}

} // namespace

class TestWebServiceErrors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusCodesHaveTheirTexts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("expected");
        const QString server = QStringLiteral("Server Error");
        QTest::newRow("api 0") << "api" << 0 << QStringList { "Success", server };
        QTest::newRow("api -11") << "api" << -11 << QStringList { "Internal Server Error -11", server };
        QTest::newRow("api -12") << "api" << -12 << QStringList { "Internal Server Error -12", server };
        QTest::newRow("api -36") << "api" << -36 << QStringList { "Rate Limit Reached. Try Again Later", server };
        QTest::newRow("api -64") << "api" << -64 << QStringList { "Invalid Request", server };
        QTest::newRow("api -22 unknown") << "api" << -22 << QStringList {};
        const QString login = QStringLiteral("Login Error");
        QTest::newRow("login -21") << "login" << -21 << QStringList { "Invalid Email", login };
        QTest::newRow("login -22") << "login" << -22 << QStringList { "Invalid Password", login };
        QTest::newRow("login -25") << "login" << -25 << QStringList { "Unconfirmed Email", login };
        QTest::newRow("login -31") << "login" << -31
                                   << QStringList { "Email Associated with Different Account", login };
        QTest::newRow("login -37") << "login" << -37 << QStringList { "No Password Set", login };
        QTest::newRow("login -24 unknown") << "login" << -24 << QStringList {};
        const QString setup = QStringLiteral("Setup Error");
        QTest::newRow("setup -24") << "setup" << -24 << QStringList { "User Not Logged In", setup };
        QTest::newRow("setup -42") << "setup" << -42
                                   << QStringList { "The Account is owned by Different Account", setup };
        QTest::newRow("setup -62") << "setup" << -62 << QStringList { "Unknown Key", setup };
        QTest::newRow("setup -65") << "setup" << -65 << QStringList { "Unknown Lock", setup };
        QTest::newRow("setup -84") << "setup" << -84 << QStringList { "Too Many Serial Number", setup };
        QTest::newRow("setup -22 unknown") << "setup" << -22 << QStringList {};
        const QString twoFactor = QStringLiteral("TwoFactor Error");
        QTest::newRow("2fa -222") << "2fa" << -222 << QStringList { "Invalid PIN", twoFactor };
        QTest::newRow("2fa -225") << "2fa" << -225 << QStringList { "PIN is not set up", twoFactor };
        QTest::newRow("2fa 0 unknown") << "2fa" << 0 << QStringList {};
    }
    void statusCodesHaveTheirTexts()
    {
        QFETCH(QString, type);
        QFETCH(int, code);
        QFETCH(QStringList, expected);
        const QStringList actual = type == u"api" ? describeCode<APIError>(code)
            : type == u"login"                    ? describeCode<LoginError>(code)
            : type == u"setup"                    ? describeCode<SetupError>(code)
                                                  : describeCode<TwoFactorError>(code);
        QCOMPARE(actual, expected);
    }

    void unexpectedCodeNamesItselfAndLogsAFault()
    {
        LogStore::shared().clear();
        const UnexpectedAPIResponseError error(-22);
        QCOMPARE(error.status(), -22);
        QCOMPARE(error.userMessage(),
            QStringLiteral("Unexpected error occured. Updating Quillmar app may solve this issue: Code -22"));
        QCOMPARE(error.errorTitle(), QStringLiteral("Unknown Error"));
        const auto entries = LogStore::shared().entries(QDateTime());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].level, LogLevel::Fault);
        QCOMPARE(entries[0].category, QStringLiteral("Networking"));
        QVERIFY(entries[0].message.startsWith(QStringLiteral("Unexpected error: -22 in <private> at <private>:")));
    }

    void transferErrorsHaveTheirTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        const QString secure
            = QStringLiteral("A secure connection to the server could not be established. Please try again later.");
        const QString unexpected = QStringLiteral("An unexpected network error occured");
        QTest::newRow("not connected") << int(QNetworkReply::TemporaryNetworkFailureError) << "No Internet Connection";
        QTest::newRow("connection lost") << int(QNetworkReply::RemoteHostClosedError) << "Network connection was lost";
        QTest::newRow("timed out") << int(QNetworkReply::TimeoutError) << "Request Timeout. Please try again";
        QTest::newRow("tls handshake") << int(QNetworkReply::SslHandshakeFailedError) << secure;
        QTest::newRow("cannot find host") << int(QNetworkReply::HostNotFoundError) << unexpected;
        QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << unexpected;
    }
    void transferErrorsHaveTheirTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, expected);
        const URLError transfer(static_cast<QNetworkReply::NetworkError>(code), QStringLiteral("detail"));
        QCOMPARE(transfer.errorTitle(), QStringLiteral("Network Error"));
        const WebRequestError error = WebRequestError::urlError(transfer);
        QCOMPARE(error.userMessage(), expected);
        QCOMPARE(error.errorTitle(), QStringLiteral("Network Error"));
    }

    void requestErrorsHaveTheirTexts()
    {
        const WebRequestError failed = WebRequestError::failedRequest(500, "{\"status\":-11}");
        QCOMPARE(failed.userMessage(), QStringLiteral("Request Failed: 500"));
        QCOMPARE(failed.statusCode(), 500);
        QCOMPARE(failed.body(), QByteArray("{\"status\":-11}"));
        QCOMPARE(WebRequestError::invalidURL().userMessage(), QStringLiteral("Invalid Request URL"));
        QCOMPARE(WebRequestError::requestTimeout().userMessage(), QStringLiteral("Request Timeout"));
        QCOMPARE(WebRequestError::noInternetConnection().userMessage(), QStringLiteral("No Internet Connection"));
        QCOMPARE(WebRequestError::unknownResponse(QStringLiteral("ftp://x")).userMessage(),
            QStringLiteral("Unknown Response: ftp://x"));
        QCOMPARE(WebRequestError::invalidURL().errorTitle(), QStringLiteral("Network Error"));
    }
};

QTEST_GUILESS_MAIN(TestWebServiceErrors)
#include "TestWebServiceErrors.moc"
