#include <QTest>

#include "app/BridgeProtocol/WebSocketErrorResponse.h"

using namespace quillmar;

class TestWebSocketErrorResponse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void codesAndTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        const std::pair<int, const char*> table[] = { { 0, "Success" }, { -1, "Generic Error" }, { -10, "API error" },
            { -21, "Invalid User" }, { -22, "Invalid Password" }, { -41, "No active quillmar" },
            { -51, "Unauthenticated pairing" }, { -54, "Unauthorized" }, { -61, "Unknown command" },
            { -64, "Invalid Request" }, { -70, "Wrong port" }, { -83, "No Nonce" },
            { -110, "Keyboard emulation denied" }, { -121, "Passkey for this website not found" },
            { -122, "Failed to create Passkey" }, { -130, "Please update extension" }, { -203, "MFA Failed" },
            { -204, "MFA Unavailable" }, { -222, "Invalid PIN" }, { -429, "Rate Limit Exceeded" } };
        for (const auto& [code, text] : table) {
            QTest::addRow("%d", code) << code << QString::fromUtf8(text);
        }
    }

    void codesAndTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        const std::optional<WebSocketError> error = WebSocketError::fromRawValue(code);
        QVERIFY(error);
        QCOMPARE(error->rawValue(), code);
        QCOMPARE(error->userMessage(), text);
    }

    void unknownCodesHaveNoCase()
    {
        QCOMPARE(allCases<WebSocketErrorCode>().size(), std::size_t(20));
        QVERIFY(!WebSocketError::fromRawValue(-2));
        QVERIFY(!WebSocketError::fromRawValue(-43));
    }

    void envelopeCopiesCommandAndSenderId_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("command and senderId") << QStringLiteral(R"({"command":"Get-X","senderId":"s"})")
                                              << QStringList { "command", "data", "senderId", "status" };
        QTest::newRow("senderId a number")
            << QStringLiteral(R"({"command":"x","senderId":42})") << QStringList { "data", "status" };
        QTest::newRow("senderId an object")
            << QStringLiteral(R"({"command":"x","senderId":{"id":"s"}})") << QStringList { "data", "status" };
        QTest::newRow("senderId null") << QStringLiteral(R"({"command":"x","senderId":null})")
                                       << QStringList { "command", "data", "status" };
        QTest::newRow("command not text")
            << QStringLiteral(R"({"command":1,"senderId":"s"})") << QStringList { "data", "status" };
        QTest::newRow("not JSON") << QStringLiteral("hello") << QStringList { "data", "status" };
        QTest::newRow("JSON array") << QStringLiteral(R"(["command"])") << QStringList { "data", "status" };
    }

    void envelopeCopiesCommandAndSenderId()
    {
        QFETCH(QString, frame);
        QFETCH(QStringList, keys);
        const QString text
            = WebSocketErrorResponse::forFrame(WebSocketError(WebSocketErrorCode::unknownCommand), frame).text();
        const QJsonObject envelope = QJsonDocument::fromJson(text.toUtf8()).object();
        QCOMPARE(envelope.keys(), keys);
        QCOMPARE(envelope.value(u"status").toInt(), -61);
        QCOMPARE(envelope.value(u"data").toObject(), (QJsonObject { { QStringLiteral("status"), -61 } }));
        if (keys.contains(u"command")) {
            QCOMPARE(envelope.value(u"command").toString(),
                QJsonDocument::fromJson(frame.toUtf8()).object().value(u"command").toString());
        }
    }
};

QTEST_GUILESS_MAIN(TestWebSocketErrorResponse)
#include "TestWebSocketErrorResponse.moc"
