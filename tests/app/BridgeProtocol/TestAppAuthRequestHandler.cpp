#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "app/BridgeProtocol/AppAuthRequestHandler.h"
#include "app/BridgeProtocol/NonceSender.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Crypto/EncryptionKey2.h"
#include "core/Foundation/BuildInfo.h"
#include "core/Foundation/JsonCoding.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/BrowserClient/BrowserCrypto.h"
#include "tests/support/FakeWebService.h"

using namespace quillmar;
using quillmar::test::BrowserCrypto;
using Response = quillmar::test::FakeWebService::Response;

Q_DECLARE_METATYPE(WebSocketErrorCode)

namespace {

UserId exchangeUserId(int n)
{
    return UserId(
        LowercaseUUID(QUuid(QStringLiteral("00000000-0000-4000-8000-0000000000%1").arg(n, 2, 10, QChar(u'0')))));
}

SerialNumber exchangeSerial(int n)
{
    return *SerialNumber::fromString(QStringLiteral("AA:BB:CC:DD:EE:%1").arg(n, 2, 10, QChar(u'0')));
}

std::shared_ptr<Fob> exchangeFob(int n, int user, bool frozen)
{
    auto fob = std::make_shared<Fob>(QStringLiteral("Fob %1").arg(n), exchangeUserId(user), exchangeSerial(n),
        EncryptionKey(AESKey(QByteArray(32, char(n)))), 0.0, FirmwareVersion(731));
    fob->setIsFrozen(frozen);
    return fob;
}

QByteArray exchangeFrame(const QString& version, const QByteArray& publicKey, const QString& senderId = {})
{
    QJsonObject frame { { QStringLiteral("command"), QStringLiteral("app-auth-request") },
        { QStringLiteral("data"),
            QJsonObject { { QStringLiteral("version"), version },
                { QStringLiteral("publicKey"), QString::fromLatin1(publicKey.toBase64()) },
                { QStringLiteral("nonce"), QStringLiteral("nonce-1") } } } };
    if (!senderId.isEmpty()) {
        frame.insert(QStringLiteral("senderId"), senderId);
    }
    return QJsonDocument(frame).toJson(QJsonDocument::Compact);
}

} // namespace

class TestAppAuthRequestHandler : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::FakeWebService> m_service;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<LocalLockId> m_lockId;
    std::unique_ptr<AppAuthRequestHandler> m_handler;

    // The status the exchange fails with; 0 when it succeeds.
    int statusOf(const QByteArray& frame, std::optional<AppAuthExchange::Result>* result = nullptr)
    {
        try {
            AppAuthExchange::Result answer = test::await(m_handler->exchange(frame, QStringLiteral("chrome")));
            if (result) {
                *result = answer;
            }
            return 0;
        } catch (const WebSocketError& error) {
            return error.rawValue();
        }
    }

    void addUser(int n, QList<std::shared_ptr<Key>> keys, std::optional<SerialNumber> serial = std::nullopt)
    {
        auto user = User::make(QStringLiteral("user%1@example.com").arg(n), QStringLiteral("User %1").arg(n),
            exchangeUserId(n), std::move(keys));
        user->setSerialNumber(std::move(serial));
        m_store->addUser(user);
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<test::FakeWebService>();
        m_service->on("POST", QStringLiteral("/api/send-nonce"), Response::envelope(0));
        m_store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        m_lockId = std::make_shared<LocalLockId>(std::make_shared<platform::MemoryKeychain>());
        m_handler = std::make_unique<AppAuthRequestHandler>(
            m_store, std::make_shared<NonceSender>(m_service->makeClient()), m_lockId);
    }

    void recognisesOnlyCompleteExchanges_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("recognised");
        QTest::newRow("complete") << exchangeFrame(QStringLiteral("5.0.0"), "k") << true;
        QTest::newRow("no publicKey") << QByteArray(
            R"({"command":"app-auth-request","data":{"version":"5.0.0","nonce":"n"}})")
                                      << false;
        QTest::newRow("other command") << QByteArray(
            R"({"command":"auth-user","data":{"version":"5.0.0","publicKey":"k","nonce":"n"}})")
                                       << false;
        QTest::newRow("not json") << QByteArray("app-auth-request") << false;
    }

    void recognisesOnlyCompleteExchanges()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, recognised);
        QCOMPARE(m_handler->recognises(frame), recognised);
    }

    void checksTheExtensionVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("status");
        QTest::newRow("4.9.9") << QStringLiteral("4.9.9") << -130;
        QTest::newRow("5.0 is below 5.0.0") << QStringLiteral("5.0") << -130;
        QTest::newRow("5.0.0") << QStringLiteral("5.0.0") << 0;
        QTest::newRow("5.0.1") << QStringLiteral("5.0.1") << 0;
        QTest::newRow("5.10.0 by value, not text") << QStringLiteral("5.10.0") << 0;
        // Only 0 to 9 are digits: "4" followed by an Arabic-Indic nine is the number 4, then a character.
        QTest::newRow("4 and another script's 9") << QStringLiteral("4\u0669.0.0") << -130;
        QTest::newRow("leading zeros") << QStringLiteral("05.00.0") << 0;
    }

    void checksTheExtensionVersion()
    {
        QFETCH(QString, version);
        QFETCH(int, status);
        addUser(1, { exchangeFob(1, 1, false) });
        const BrowserCrypto browser;
        QCOMPARE(statusOf(exchangeFrame(version, browser.publicKey())), status);
        // A refused version never reaches the web service.
        QCOMPARE(m_service->requestsTo(QStringLiteral("/api/send-nonce")).size(), status == 0 ? 1 : 0);
    }

    void namesTheFirstUnfrozenKeyElseTheFirstUsersSerial_data()
    {
        QTest::addColumn<bool>("firstFrozen");
        QTest::addColumn<bool>("secondFrozen");
        QTest::addColumn<int>("expectedSerial");
        QTest::newRow("first unfrozen") << false << false << 1;
        QTest::newRow("first frozen: the second key") << true << false << 2;
        QTest::newRow("all frozen: the first user with a serial") << true << true << 9;
    }

    void namesTheFirstUnfrozenKeyElseTheFirstUsersSerial()
    {
        QFETCH(bool, firstFrozen);
        QFETCH(bool, secondFrozen);
        QFETCH(int, expectedSerial);
        addUser(1, { exchangeFob(1, 1, firstFrozen) });
        addUser(2, { exchangeFob(2, 2, secondFrozen) }, exchangeSerial(9));
        addUser(3, {}, exchangeSerial(8));
        const BrowserCrypto browser;
        QCOMPARE(statusOf(exchangeFrame(QStringLiteral("5.0.0"), browser.publicKey())), 0);
        const auto requests = m_service->requestsTo(QStringLiteral("/api/send-nonce"));
        QCOMPARE(requests.size(), 1);
        const QJsonObject body = requests.first().json();
        QCOMPARE(body.value(u"keyId"), json::encode(exchangeSerial(expectedSerial)));
        QCOMPARE(body.value(u"lockId"), json::encode(*m_lockId->value()));
        QCOMPARE(body.value(u"nonce").toString(), QStringLiteral("nonce-1"));
    }

    void failsWithoutAnyKeyBeforeAskingTheService()
    {
        const BrowserCrypto browser;
        QCOMPARE(statusOf(exchangeFrame(QStringLiteral("5.0.0"), browser.publicKey())), -41);
        addUser(1, {});
        QCOMPARE(statusOf(exchangeFrame(QStringLiteral("5.0.0"), browser.publicKey())), -41);
        QVERIFY(m_service->requests().isEmpty());
    }

    void refusedNonceIsAnApiError_data()
    {
        QTest::addColumn<int>("serviceStatus");
        QTest::newRow("frozen key -43") << -43;
        QTest::newRow("other refusal -11") << -11;
    }

    void refusedNonceIsAnApiError()
    {
        QFETCH(int, serviceStatus);
        addUser(1, { exchangeFob(1, 1, false) });
        m_service->on("POST", QStringLiteral("/api/send-nonce"), Response::envelope(serviceStatus));
        const BrowserCrypto browser;
        QCOMPARE(statusOf(exchangeFrame(QStringLiteral("5.0.0"), browser.publicKey())), -10);
    }

    void refusesAnythingButTheUncompressedPoint_data()
    {
        QTest::addColumn<QByteArray>("publicKey");
        const BrowserCrypto browser;
        const QByteArray point = browser.publicKey();
        QTest::newRow("64 raw bytes") << point.mid(1);
        QByteArray compressedPrefix = point;
        compressedPrefix[0] = '\x02';
        QTest::newRow("65 bytes, prefix 0x02") << compressedPrefix;
        QByteArray offCurve = point;
        offCurve[64] = char(offCurve[64] ^ 0x01);
        QTest::newRow("not on the curve") << offCurve;
        QTest::newRow("empty") << QByteArray();
    }

    void refusesAnythingButTheUncompressedPoint()
    {
        QFETCH(QByteArray, publicKey);
        addUser(1, { exchangeFob(1, 1, false) });
        QCOMPARE(statusOf(exchangeFrame(QStringLiteral("5.0.0"), publicKey)), -1);
    }

    void agreesTheKeyTheBrowserComputes()
    {
        addUser(1, { exchangeFob(1, 1, false) });
        addUser(2, {});
        m_store->users().at(1)->passwordConfirmed();
        const BrowserCrypto browser;
        std::optional<AppAuthExchange::Result> result;
        QCOMPARE(
            statusOf(exchangeFrame(QStringLiteral("5.0.0"), browser.publicKey(), QStringLiteral("s-1")), &result), 0);

        const QJsonObject reply = QJsonDocument::fromJson(result->replyText.toUtf8()).object();
        QCOMPARE(reply.value(u"status").toInt(-99), 0);
        QCOMPARE(reply.value(u"command").toString(), QStringLiteral("app-auth-request"));
        QVERIFY(!reply.contains(u"senderId"));
        const QJsonObject data = reply.value(u"data").toObject();
        QCOMPARE(data.value(u"version").toString(), BuildInfo::bundleVersion().value_or(QString()));
        const QByteArray applicationKey = QByteArray::fromBase64(data.value(u"publicKey").toString().toLatin1());
        QCOMPARE(applicationKey.size(), 65);
        QCOMPARE(applicationKey.at(0), '\x04');

        const QByteArray shared = browser.sharedSecret(applicationKey);
        QCOMPARE(aesKeyBytes(result->key), shared);
        const QJsonObject users = data.value(u"users").toObject();
        QCOMPARE(QByteArray::fromBase64(users.value(u"nonce").toString().toLatin1()).size(), 16);
        const QByteArray opened
            = BrowserCrypto::open(shared, QByteArray::fromBase64(users.value(u"nonce").toString().toLatin1()),
                QByteArray::fromBase64(users.value(u"encryptedData").toString().toLatin1()));
        const QJsonArray list = QJsonDocument::fromJson(opened).array();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).toObject().value(u"userId").toString(), exchangeUserId(1).rawValue().uuidString());
        QCOMPARE(list.at(0).toObject().value(u"authenticated").toBool(), false);
        QCOMPARE(list.at(1).toObject().value(u"email").toString(), QStringLiteral("user2@example.com"));
        QCOMPARE(list.at(1).toObject().value(u"authenticated").toBool(), true);

        // Each exchange agrees a key of its own.
        std::optional<AppAuthExchange::Result> second;
        QCOMPARE(statusOf(exchangeFrame(QStringLiteral("5.0.0"), browser.publicKey()), &second), 0);
        QVERIFY(aesKeyBytes(second->key) != aesKeyBytes(result->key));
    }
};

QTEST_GUILESS_MAIN(TestAppAuthRequestHandler)
#include "TestAppAuthRequestHandler.moc"
