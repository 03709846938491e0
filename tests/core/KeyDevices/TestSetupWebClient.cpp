#include <functional>
#include <map>

#include <QTest>

#include "core/KeyDevices/PairStatusResponse.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/DeviceInfo.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Networking/NetworkingClient.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/JsonKeys.h"
#include "tests/support/RsaTestKeys.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeWebService;
using quillmar::test::sortedKeys;
using Response = FakeWebService::Response;

namespace {

const QString IdText = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const QString WebSerialText = QStringLiteral("A1:B2:C3:D4:E5:F6");

template <typename Id> Id idOf()
{
    return *Id::fromString(IdText);
}

SerialNumber webSerial()
{
    return *SerialNumber::fromString(WebSerialText);
}

GCMObject<KeyEncryptionKey> sealedKek(std::optional<QByteArray> extra = std::nullopt)
{
    return GCMObject<KeyEncryptionKey>(QByteArray("sealed kek"), Nonce(QByteArray(16, 'n')), std::move(extra));
}

VaultKey vaultKey()
{
    return VaultKey(PEM::PublicKey(QString::fromLatin1(test::RsaPublicKey)),
        GCMObject<PEM::PrivateKey>(QByteArray("sealed private key"), Nonce(QByteArray(16, 'p')), std::nullopt),
        Encrypted<ContentEncryptionKey>(QByteArray("encrypted cek")));
}

QCoro::Task<> finished(QCoro::Task<> task)
{
    co_await std::move(task);
}

template <typename T> QCoro::Task<> finished(QCoro::Task<T> task)
{
    co_await std::move(task);
}

} // namespace

class TestSetupWebClient : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<SetupWebClient> m_client;

    std::map<QString, std::function<QCoro::Task<>()>> operations()
    {
        SetupWebClient* client = m_client.get();
        return {
            { "initiatePair", [=] { return finished(client->initiatePair(idOf<LoginId>(), webSerial(), true)); } },
            { "getKeyName", [=] { return finished(client->getKeyName(idOf<LoginId>(), webSerial())); } },
            { "getPairStatus", [=] { return finished(client->getPairStatus(idOf<LoginId>())); } },
            { "removeKeyFromLock",
                [=] { return finished(client->removeKeyFromLock(idOf<LoginId>(), webSerial(), idOf<LockId>())); } },
            { "getKeySerialNumber", [=] { return finished(client->getKeySerialNumber(idOf<LoginId>())); } },
            { "registerLock", [=] { return finished(client->registerLock(idOf<LoginId>(), idOf<LockId>())); } },
            { "pair",
                [=] {
                    return finished(client->pair(idOf<LoginId>(), idOf<LockId>(), QStringLiteral("Fob"),
                        FirmwareVersion(301), webSerial(), sealedKek(), vaultKey(), true));
                } },
            { "readyToPair", [=] { return finished(client->readyToPair(idOf<LoginId>(), idOf<LockId>())); } },
        };
    }

    // Successful answers, each with the fields its operation reads.
    void answerEverything()
    {
        m_service->on("POST", "/api/initiate-pair",
            Response::envelope(0, { { "privKey", QString::fromLatin1(QByteArray(40, 'k').toBase64()) } }));
        m_service->on("POST", "/api/get-key-name", Response::envelope(0, { { "name", "Fob" } }));
        m_service->on("POST", "/api/dezuziduze/get-pair-status",
            Response::envelope(0, { { "0", QJsonObject { { "id", IdText } } } }));
        m_service->on("POST", "/api/dezuziduze/get-key-sn", Response::envelope(0, { { "keySn", WebSerialText } }));
        for (const QString path : { "/api/remove-key-from-lock", "/api/dezuziduze/ready-to-pair" }) {
            m_service->on("POST", path, Response::envelope(0));
        }
        for (const QString path : { "/api/register-lock-install", "/api/pair" }) {
            m_service->on("PUT", path, Response::envelope(0));
        }
    }

    FakeWebService::Request onlyRequest()
    {
        if (m_service->requests().size() != 1) {
            throw std::runtime_error("expected exactly one request");
        }
        return m_service->requests().constFirst();
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<FakeWebService>();
        m_client = std::make_unique<SetupWebClient>(m_service->makeClient());
    }

    void cleanup()
    {
        m_client.reset();
        m_service.reset();
    }

    void eachOperationSendsItsRecord_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys");

        const QStringList loginAndKey { "keyId", "loginId" };
        const QStringList loginAndLock { "lockId", "loginId" };
        QTest::newRow("initiate-pair") << "initiatePair" << QByteArray("POST") << "/api/initiate-pair"
                                       << QStringList { "isFirstTime", "keyId", "loginId" };
        QTest::newRow("get-key-name") << "getKeyName" << QByteArray("POST") << "/api/get-key-name" << loginAndKey;
        QTest::newRow("get-pair-status") << "getPairStatus" << QByteArray("POST") << "/api/dezuziduze/get-pair-status"
                                         << QStringList { "loginId" };
        QTest::newRow("remove-key-from-lock")
            << "removeKeyFromLock" << QByteArray("POST") << "/api/remove-key-from-lock"
            << QStringList { "keyId", "lockId", "loginId" };
        QTest::newRow("get-key-sn") << "getKeySerialNumber" << QByteArray("POST") << "/api/dezuziduze/get-key-sn"
                                    << QStringList { "loginId" };
        QTest::newRow("register-lock-install") << "registerLock" << QByteArray("PUT") << "/api/register-lock-install"
                                               << QStringList { "hardwareName", "lockId", "loginId", "os" };
        QTest::newRow("pair") << "pair" << QByteArray("PUT") << "/api/pair"
                              << QStringList { "KEK", "isFirstTime", "keyFirmwareVersion", "keyId", "keyName", "lockId",
                                     "loginId", "vaultKey" };
        QTest::newRow("ready-to-pair") << "readyToPair" << QByteArray("POST") << "/api/dezuziduze/ready-to-pair"
                                       << loginAndLock;
    }

    void eachOperationSendsItsRecord()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QStringList, keys);

        answerEverything();
        await(operations().at(operation)());
        const auto request = onlyRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(sortedKeys(request.json()), keys);
        // No set-up request carries a credential.
        QVERIFY(request.header("authorization").isEmpty());
        const QJsonObject body = request.json();
        if (body.contains("loginId")) {
            QCOMPARE(body.value("loginId").toString(), IdText);
        }
        if (body.contains("keyId")) {
            QCOMPARE(body.value("keyId").toString(), WebSerialText);
        }
        if (body.contains("lockId")) {
            QCOMPARE(body.value("lockId").toString(), IdText);
        }
    }

    void statusCodesSurfaceAsSetupErrors_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<SetupErrorCode>("code");

        for (const auto& [name, run] : operations()) {
            Q_UNUSED(run);
            QTest::addRow("%s -62", qPrintable(name)) << name << -62 << SetupErrorCode::unknownKey;
            QTest::addRow("%s -24", qPrintable(name)) << name << -24 << SetupErrorCode::userNotLoggedIn;
        }
        QTest::newRow("get-key-sn -84") << "getKeySerialNumber" << -84 << SetupErrorCode::tooManySN;
    }

    void statusCodesSurfaceAsSetupErrors()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(SetupErrorCode, code);

        m_service->on("POST", "/api/initiate-pair", Response::envelope(status));
        for (const QString path : { "/api/get-key-name", "/api/dezuziduze/get-pair-status",
                 "/api/dezuziduze/get-key-sn", "/api/remove-key-from-lock", "/api/dezuziduze/ready-to-pair" }) {
            m_service->on("POST", path, Response::envelope(status));
        }
        for (const QString path : { "/api/register-lock-install", "/api/pair" }) {
            m_service->on("PUT", path, Response::envelope(status));
        }
        QCOMPARE(test::thrownCode<SetupError>([&] { await(operations().at(operation)()); }), std::optional(code));
        // One attempt only: the callers repeat where they mean to.
        QCOMPARE(m_service->requests().size(), 1);
    }

    void registeringTheLockNamesThisComputer()
    {
        answerEverything();
        await(m_client->registerLock(idOf<LoginId>(), idOf<LockId>()));
        const QJsonObject body = onlyRequest().json();
        QCOMPARE(body.value("os").toString(), QStringLiteral("macOS ") + DeviceInfo::osVersion());
        QCOMPARE(body.value("hardwareName").toString(), DeviceInfo::name());
    }

    void pairingSendsTheSealedKeysAsObjects()
    {
        answerEverything();
        await(m_client->pair(idOf<LoginId>(), idOf<LockId>(), QStringLiteral("Work fob"), FirmwareVersion(301),
            webSerial(), sealedKek(), vaultKey(), false));
        const QJsonObject body = onlyRequest().json();
        QCOMPARE(body.value("keyName").toString(), QStringLiteral("Work fob"));
        QCOMPARE(body.value("keyFirmwareVersion").toInt(), 301);
        QCOMPARE(body.value("isFirstTime"), QJsonValue(false));
        QCOMPARE(body.value("KEK").toObject(), sealedKek().toJson());
        // Absent additional data is left out, not sent empty.
        QCOMPARE(sortedKeys(body.value("KEK").toObject()), (QStringList { "encryptedData", "nonce" }));
        QCOMPARE(body.value("vaultKey").toObject(), vaultKey().toJson());
        QCOMPARE(sortedKeys(body.value("vaultKey").toObject()), (QStringList { "CEK", "privateKey", "publicKey" }));
    }

    void answersAreRead()
    {
        const QByteArray der = QByteArray::fromHex("30770201010420") + QByteArray(32, 'k');
        QString wrapped = QString::fromLatin1(der.toBase64());
        wrapped.insert(20, QStringLiteral("\n "));
        answerEverything();
        m_service->on("POST", "/api/initiate-pair", Response::envelope(0, { { "privKey", wrapped } }));
        QCOMPARE(await(m_client->initiatePair(idOf<LoginId>(), webSerial(), true)).privKey, der);
        QCOMPARE(await(m_client->getKeyName(idOf<LoginId>(), webSerial())), QStringLiteral("Fob"));
        QCOMPARE(await(m_client->getKeySerialNumber(idOf<LoginId>())), webSerial());
        const PairStatusResponse status = await(m_client->getPairStatus(idOf<LoginId>()));
        QCOMPARE(status.lockIds.value("id"), idOf<LockId>());
    }

    void pairStatusNeedsItsOneKey_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<int>("lockCount");

        QTest::addColumn<QJsonObject>("encoded"); // the decoded answer written back
        const QJsonObject oneLock { { "0", QJsonObject { { "a", IdText } } } };

        QTest::newRow("empty map") << QJsonObject { { "0", QJsonObject() } } << true << 0
                                   << QJsonObject { { "0", QJsonObject() } };
        QTest::newRow("one lock, in capitals")
            << QJsonObject { { "0", QJsonObject { { "a", IdText.toUpper() } } } } << true << 1 << oneLock;
        QTest::newRow("missing key") << QJsonObject() << false << 0 << QJsonObject();
        QTest::newRow("spelled lockIds") << QJsonObject { { "lockIds", QJsonObject() } } << false << 0 << QJsonObject();
        QTest::newRow("not a uuid") << QJsonObject { { "0", QJsonObject { { "id", "nope" } } } } << false << 0
                                    << QJsonObject();
    }

    void pairStatusNeedsItsOneKey()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(bool, decodes);
        QFETCH(int, lockCount);

        m_service->on("POST", "/api/dezuziduze/get-pair-status", Response::envelope(0, fields));
        if (decodes) {
            QFETCH(QJsonObject, encoded);
            const PairStatusResponse status = await(m_client->getPairStatus(idOf<LoginId>()));
            QCOMPARE(status.lockIds.size(), lockCount);
            // Written back under the same one-character key, the lock ids in lower case.
            QCOMPARE(json::encode(status), QJsonValue(encoded));
        } else {
            QVERIFY_THROWS_EXCEPTION(std::exception, await(m_client->getPairStatus(idOf<LoginId>())));
        }
    }

    void aNameAnswerWithoutNameFails()
    {
        m_service->on("POST", "/api/get-key-name", Response::envelope(0));
        QVERIFY_THROWS_EXCEPTION(std::exception, await(m_client->getKeyName(idOf<LoginId>(), webSerial())));
    }
};

QTEST_GUILESS_MAIN(TestSetupWebClient)
#include "TestSetupWebClient.moc"
