#include <functional>
#include <map>

#include <QTest>

#include "app/KeysScreens/KeyRequests.h"
#include "app/KeysScreens/KeyWebClient.h"
#include "core/Crypto/AesKeys.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/KeyDevices/Fob.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/SetupError.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/JsonKeys.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeWebService;
using quillmar::test::sortedKeys;
using Response = FakeWebService::Response;

namespace {

// Upper case on purpose: the wire form is lower case whatever the id was made from.
const QString UpperIdText = QStringLiteral("0B6F1A4E-2C3D-4E5F-8A9B-0C1D2E3F4A5B");
const QString SerialText = QStringLiteral("A1:B2:C3:D4:E5:F6");

template <typename Id> Id idOf()
{
    return *Id::fromString(UpperIdText);
}

SerialNumber serial()
{
    return *SerialNumber::fromString(SerialText);
}

} // namespace

class TestKeyWebClient : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<KeyWebClient> m_client;
    std::shared_ptr<Fob> m_fob;

    std::map<QString, std::function<QCoro::Task<>()>> operations()
    {
        KeyWebClient* client = m_client.get();
        Fob* fob = m_fob.get();
        return {
            { "setKeyName", [=] { return client->setKeyName(idOf<LoginId>(), serial(), QStringLiteral("Desk")); } },
            { "enableKey", [=] { return client->enableKey(idOf<LoginId>(), *fob); } },
            { "disableKey", [=] { return client->disableKey(idOf<LoginId>(), *fob); } },
            { "setEmailPreferences",
                [=] { return client->setEmailPreferences(QStringLiteral("ann@example.com"), idOf<LockId>(), true); } },
        };
    }

    void answerAll(const Response& response)
    {
        for (const QString path :
            { "/api/set-key-name", "/api/enable-key", "/api/disable-key", "/api/set-email-preferences" }) {
            m_service->on("POST", path, response);
        }
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<FakeWebService>();
        m_client = std::make_unique<KeyWebClient>(m_service->makeClient());
        m_fob = std::make_shared<Fob>(QStringLiteral("Desk"), idOf<UserId>(), serial(),
            EncryptionKey(AESKey(QByteArray(32, 'e'))), 0.0, FirmwareVersion(301));
    }

    void cleanup()
    {
        m_client.reset();
        m_service.reset();
        m_fob.reset();
    }

    void eachOperationPostsItsRecord_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");

        const QString lowerId = UpperIdText.toLower();
        const QJsonObject keyStatus { { "loginId", lowerId }, { "keyId", SerialText } };
        QTest::newRow("rename") << "setKeyName"
                                << "/api/set-key-name"
                                << QJsonObject { { "keyId", SerialText }, { "loginId", lowerId },
                                       { "newKeyName", "Desk" } };
        QTest::newRow("unfreeze") << "enableKey"
                                  << "/api/enable-key" << keyStatus;
        QTest::newRow("freeze") << "disableKey"
                                << "/api/disable-key" << keyStatus;
        QTest::newRow("e-mail preference")
            << "setEmailPreferences"
            << "/api/set-email-preferences"
            << QJsonObject { { "email", "ann@example.com" }, { "lockId", lowerId }, { "canSendEmails", true } };
    }

    void eachOperationPostsItsRecord()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);

        answerAll(Response::envelope(0));
        await(operations().at(operation)());
        QCOMPARE(m_service->requests().size(), 1);
        const auto request = m_service->requests().constFirst();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, path);
        // Compared as JSON values, so "canSendEmails" must be a Boolean, not text or a number.
        QCOMPARE(request.json(), body);
        QVERIFY(request.header("authorization").isEmpty());
    }

    // A path's case is found only from its exact text.
    void pathCasesAreFoundByTheirExactText()
    {
        QCOMPARE(enumFromRawValue<KeyNetworkPaths>(u"get-email-preferences"_qs),
            std::optional(KeyNetworkPaths::getEmailPrefs));
        QCOMPARE(enumFromRawValue<KeyNetworkPaths>(u"set-key-name"_qs), std::optional(KeyNetworkPaths::setKeyName));
        for (const QString& text : { u"get-email-preference"_qs, u"Get-Email-Preferences"_qs, QString() }) {
            QVERIFY2(!enumFromRawValue<KeyNetworkPaths>(text), qPrintable(text));
        }
    }

    void freezingAndUnfreezingSendTheSameBytes()
    {
        answerAll(Response::envelope(0));
        await(m_client->enableKey(idOf<LoginId>(), *m_fob));
        await(m_client->disableKey(idOf<LoginId>(), *m_fob));
        QCOMPARE(m_service->requests().size(), 2);
        QCOMPARE(m_service->requests().at(0).body, m_service->requests().at(1).body);
    }

    void refusalsSurfaceAsSetupErrors_data()
    {
        QTest::addColumn<QString>("operation");
        for (const auto& [name, run] : operations()) {
            Q_UNUSED(run);
            QTest::newRow(qPrintable(name)) << name;
        }
    }

    void refusalsSurfaceAsSetupErrors()
    {
        QFETCH(QString, operation);
        answerAll(Response::envelope(-62));
        QCOMPARE(test::thrownCode<SetupError>([&] { await(operations().at(operation)()); }),
            std::optional(SetupErrorCode::unknownKey));
        QCOMPARE(m_service->requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestKeyWebClient)
#include "TestKeyWebClient.moc"
