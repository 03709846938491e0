#include <QTest>

#include "app/BridgeProtocol/AppAuthExchange.h"
#include "app/BridgeProtocol/BrowserCommandRouter.h"
#include "app/BridgeProtocol/WebSocketErrorResponse.h"
#include "app/BridgeProtocol/WebSocketHandler.h"
#include "core/Crypto/AesCipher.h"
#include "core/Crypto/GCMObject.h"
#include "tests/support/AsyncTest.h"

using namespace quillmar;

namespace {

const EncryptionKey2 SessionKey(AESKey(QByteArray(32, '\x11')));
const EncryptionKey2 OtherKey(AESKey(QByteArray(32, '\x22')));

// The exchange's stand-in: a frame {"command": "app-auth-request", "publicKey": ...} sets the key
// named by "publicKey" ("session" or "other").
class FakeExchange final : public AppAuthExchange {
public:
    bool recognises(const QByteArray& frame) const override
    {
        const QJsonObject object = QJsonDocument::fromJson(frame).object();
        return object.value(u"command").toString() == u"app-auth-request" && object.value(u"publicKey").isString();
    }
    QCoro::Task<Result> exchange(QByteArray frame, QString) override
    {
        const bool other = QJsonDocument::fromJson(frame).object().value(u"publicKey").toString() == u"other";
        co_return Result { QStringLiteral("{\"command\":\"app-auth-request\",\"status\":0}"),
            other ? OtherKey : SessionKey };
    }
};

// Records what each command's handler was given; answers {"ok": true} unless told to answer nothing.
class StubRouter final : public BrowserCommandRouter {
public:
    QList<std::pair<BrowserCommand, QByteArray>> calls;
    bool answerNothing = false;

    std::unique_ptr<WebSocketRequestHandler> makeHandler(BrowserCommand command, const QString&) override
    {
        if (command == BrowserCommand::openApp) {
            return nullptr; // not built yet
        }
        class Stub final : public WebSocketRequestHandler {
        public:
            Stub(StubRouter& router, BrowserCommand command)
                : m_router(router)
                , m_command(command)
            {
            }
            QCoro::Task<std::optional<QByteArray>> handle(QByteArray data) override
            {
                m_router.calls.append({ m_command, data });
                if (m_router.answerNothing) {
                    co_return std::nullopt;
                }
                co_return QByteArray("{\"ok\":true}");
            }

        private:
            StubRouter& m_router;
            BrowserCommand m_command;
        };
        return std::make_unique<Stub>(*this, command);
    }
};

QJsonObject sealedData(
    const QByteArray& payload, const EncryptionKey2& key, qsizetype nonceLength = 16, const QByteArray& extra = {})
{
    const Nonce nonce = makeNonce(nonceLength);
    QJsonObject data;
    data.insert(QStringLiteral("encryptedData"),
        QString::fromLatin1(AesCipher::sealGcm(aesKeyBytes(key), nonce.rawValue(), payload, extra).toBase64()));
    data.insert(QStringLiteral("nonce"), QString::fromLatin1(nonce.rawValue().toBase64()));
    if (!extra.isEmpty()) {
        data.insert(QStringLiteral("extraAuthenticatedData"), QString::fromLatin1(extra.toBase64()));
    }
    return data;
}

QString frameText(QJsonObject object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString request(const QString& command, const QJsonValue& data = QJsonValue::Undefined,
    const QJsonValue& senderId = QStringLiteral("tab-7"))
{
    QJsonObject object { { QStringLiteral("command"), command } };
    if (!senderId.isUndefined()) {
        object.insert(QStringLiteral("senderId"), senderId);
    }
    if (!data.isUndefined()) {
        object.insert(QStringLiteral("data"), data);
    }
    return frameText(object);
}

} // namespace

class TestWebSocketHandler : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<StubRouter> m_router;
    std::unique_ptr<WebSocketHandler> m_handler;

    // The status the server would answer with, 0 when the handler succeeded.
    int statusOf(const QString& text, QStringList* replies = nullptr)
    {
        try {
            const QStringList result = test::await(m_handler->handle(text));
            if (replies) {
                *replies = result;
            }
            return 0;
        } catch (...) {
            return WebSocketErrorResponse::statusFor(std::current_exception()).rawValue();
        }
    }

    void exchangeKey(const QString& which = QStringLiteral("session"))
    {
        QStringList replies;
        QCOMPARE(statusOf(frameText({ { QStringLiteral("command"), QStringLiteral("app-auth-request") },
                              { QStringLiteral("publicKey"), which } }),
                     &replies),
            0);
        QCOMPARE(replies.size(), 1);
    }

private Q_SLOTS:
    void init()
    {
        m_router = std::make_shared<StubRouter>();
        m_handler = std::make_unique<WebSocketHandler>(
            QStringLiteral("firefox"), 50000, std::make_shared<FakeExchange>(), m_router);
    }

    void beforeTheKeyExchange_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::newRow("get-vault-object") << request(QStringLiteral("get-vault-object"));
        QTest::newRow("exchange without publicKey") << request(QStringLiteral("app-auth-request"));
        QTest::newRow("malformed JSON") << QStringLiteral("{\"command\":");
    }

    void beforeTheKeyExchange()
    {
        QFETCH(QString, frame);
        QCOMPARE(statusOf(frame), -64);
        QVERIFY(!m_handler->encryptionKey());
        QVERIFY(m_router->calls.isEmpty());
    }

    void afterTheKeyExchange_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("payload"); // what the command's handler got; empty when not called
        const QByteArray body("{\"url\":\"https://example.com\"}");
        QTest::newRow("sealed request") << request(QStringLiteral("get-vault-object"), sealedData(body, SessionKey))
                                        << 0 << body;
        QTest::newRow("12-byte nonce") << request(QStringLiteral("get-vault-object"), sealedData(body, SessionKey, 12))
                                       << 0 << body;
        QTest::newRow("no data") << request(QStringLiteral("list-vault-objects")) << 0 << QByteArray("{}");
        QTest::newRow("data null") << request(QStringLiteral("list-vault-objects"), QJsonValue::Null) << 0
                                   << QByteArray("{}");
        QTest::newRow("senderId null") << request(QStringLiteral("list-vault-objects"), QJsonValue::Undefined,
            QJsonValue::Null) << 0 << QByteArray("{}");
        QTest::newRow("extra data authenticates")
            << request(QStringLiteral("get-vault-object"), sealedData(body, SessionKey, 16, "aad")) << 0 << body;
        QJsonObject tampered = sealedData(body, SessionKey, 16, "aad");
        tampered.insert(QStringLiteral("extraAuthenticatedData"), QString::fromLatin1(QByteArray("bad").toBase64()));
        QTest::newRow("tampered extra data")
            << request(QStringLiteral("get-vault-object"), tampered) << -1 << QByteArray();
        QTest::newRow("wrong key") << request(QStringLiteral("get-vault-object"), sealedData(body, OtherKey)) << -1
                                   << QByteArray();
        QJsonObject shortData = sealedData(body, SessionKey);
        shortData.insert(QStringLiteral("encryptedData"), QString::fromLatin1(QByteArray(15, 'x').toBase64()));
        QTest::newRow("shorter than the tag")
            << request(QStringLiteral("get-vault-object"), shortData) << -1 << QByteArray();
        QJsonObject emptyNonce = sealedData(body, SessionKey);
        emptyNonce.insert(QStringLiteral("nonce"), QString());
        QTest::newRow("empty nonce") << request(QStringLiteral("get-vault-object"), emptyNonce) << -1 << QByteArray();
        QTest::newRow("misspelt command") << request(QStringLiteral("get-vault-objekt")) << -61 << QByteArray();
        QTest::newRow("senderId a number")
            << request(QStringLiteral("list-vault-objects"), QJsonValue::Undefined, 42) << -61 << QByteArray();
        QTest::newRow("data a string") << request(QStringLiteral("list-vault-objects"), QStringLiteral("x")) << -61
                                       << QByteArray();
        QJsonObject badBase64 = sealedData(body, SessionKey);
        badBase64.insert(QStringLiteral("nonce"), QStringLiteral("*&^"));
        QTest::newRow("bad base64") << request(QStringLiteral("get-vault-object"), badBase64) << -61 << QByteArray();
        QTest::newRow("malformed JSON") << QStringLiteral("{\"command\":") << -61 << QByteArray();
        QTest::newRow("exchange without publicKey")
            << request(QStringLiteral("app-auth-request")) << -61 << QByteArray();
        QTest::newRow("command without a handler yet") << request(QStringLiteral("open-app")) << -1 << QByteArray();
    }

    void afterTheKeyExchange()
    {
        QFETCH(QString, frame);
        QFETCH(int, status);
        QFETCH(QByteArray, payload);
        exchangeKey();
        QStringList replies;
        QCOMPARE(statusOf(frame, &replies), status);
        QCOMPARE(m_router->calls.isEmpty(), payload.isEmpty());
        if (!payload.isEmpty()) {
            QCOMPARE(m_router->calls.first().second, payload);
            QCOMPARE(replies.size(), 1);
        }
        // No failure changes the session key.
        QCOMPARE(aesKeyBytes(*m_handler->encryptionKey()), aesKeyBytes(SessionKey));
    }

    void replyIsSealedUnderAFreshNonce()
    {
        exchangeKey();
        QByteArray nonces[2];
        for (QByteArray& nonce : nonces) {
            QStringList replies;
            QCOMPARE(statusOf(request(QStringLiteral("list-vault-objects")), &replies), 0);
            const QJsonObject reply = QJsonDocument::fromJson(replies.first().toUtf8()).object();
            QCOMPARE(reply.value(u"status").toInt(-99), 0);
            QCOMPARE(reply.value(u"command").toString(), QStringLiteral("list-vault-objects"));
            QCOMPARE(reply.value(u"senderId").toString(), QStringLiteral("tab-7"));
            const QJsonObject data = reply.value(u"data").toObject();
            QCOMPARE(data.value(u"extraAuthenticatedData").toString(QStringLiteral("absent")), QString());
            const auto sealed = GCMObject<QByteArray>::fromJson(data);
            QCOMPARE(decrypt(SessionKey, sealed), QByteArray("{\"ok\":true}"));
            nonce = sealed.nonce().rawValue();
            QCOMPARE(nonce.size(), 16);
        }
        QVERIFY(nonces[0] != nonces[1]);
    }

    void replyWithoutSenderIdLeavesItOut()
    {
        exchangeKey();
        QStringList replies;
        QCOMPARE(statusOf(request(QStringLiteral("list-vault-objects"), QJsonValue::Undefined, QJsonValue::Undefined),
                     &replies),
            0);
        QVERIFY(!QJsonDocument::fromJson(replies.first().toUtf8()).object().contains(u"senderId"));
    }

    void nothingReturnedSendsNoFrame()
    {
        exchangeKey();
        m_router->answerNothing = true;
        QStringList replies { QStringLiteral("sentinel") };
        QCOMPARE(statusOf(request(QStringLiteral("vault-object-used")), &replies), 0);
        QVERIFY(replies.isEmpty());
    }

    void createAndUpdateReachTheirRows()
    {
        exchangeKey();
        QCOMPARE(statusOf(request(QStringLiteral("create-vault-object"), sealedData("{\"a\":1}", SessionKey))), 0);
        QCOMPARE(statusOf(request(QStringLiteral("update-vault-object"), sealedData("{\"a\":2}", SessionKey))), 0);
        QCOMPARE(m_router->calls.size(), 2);
        QCOMPARE(m_router->calls[0].first, BrowserCommand::createVaultObject);
        QCOMPARE(m_router->calls[0].second, QByteArray("{\"a\":1}"));
        QCOMPARE(m_router->calls[1].first, BrowserCommand::updateVaultObject);
    }

    void secondExchangeReplacesTheKey()
    {
        exchangeKey();
        exchangeKey(QStringLiteral("other"));
        QCOMPARE(statusOf(request(QStringLiteral("get-vault-object"), sealedData("{}", SessionKey))), -1);
        QCOMPARE(statusOf(request(QStringLiteral("get-vault-object"), sealedData("{}", OtherKey))), 0);
    }
};

QTEST_GUILESS_MAIN(TestWebSocketHandler)
#include "TestWebSocketHandler.moc"
