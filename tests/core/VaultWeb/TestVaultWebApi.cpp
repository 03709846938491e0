#include <QTest>

#include "base/LogStore.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/URLError.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/SetupError.h"
#include "core/Networking/UnexpectedAPIResponseError.h"
#include "core/Networking/WebRequestError.h"
#include "core/VaultWeb/VaultNetworkPaths.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/JsonKeys.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScriptedRequestPerformer.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeWebService;
using quillmar::test::logLines;
using quillmar::test::sortedKeys;
using Response = FakeWebService::Response;

namespace {

const QString UserText = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const QString SessionText = QStringLiteral("7d9e8f70-1a2b-4c3d-9e8f-7a6b5c4d3e2f");
const QString ItemText = QStringLiteral("c2d3e4f5-a6b7-4c8d-9e0f-112233445566");
const QString OtherItemText = QStringLiteral("d3e4f5a6-b7c8-4d9e-8f10-223344556677");
const QString ThirdItemText = QStringLiteral("e4f5a6b7-c8d9-4e0f-9a21-334455667788");

template <typename Id> Id idOf(const QString& text)
{
    return *Id::fromString(text.toUpper());
}

QString apiBase64(const char* text)
{
    return QString::fromLatin1(QByteArray(text).toBase64());
}

QJsonObject apiSealed(const char* payload)
{
    return { { "encryptedData", apiBase64(payload) }, { "nonce", apiBase64("twelve-bytes") } };
}

QJsonObject ownerJson()
{
    return { { "userId", UserText }, { "email", "ann@example.com" }, { "name", "Ann" }, { "permission", 2147483647 } };
}

// An item as the service sends it: ids may come in upper case.
QJsonObject itemJson(const QString& credId)
{
    return { { "credId", credId }, { "users", QJsonArray { ownerJson() } },
        { "objKey", QJsonObject { { "aes", apiSealed("item key") } } }, { "encryptedData", apiSealed("payload") } };
}

RawVaultObject apiItem(const QString& credId)
{
    return RawVaultObject::fromJson(itemJson(credId));
}

SharePackage sharePackage()
{
    return SharePackage(GCMObject<AESKey>(QByteArray("item key"), Nonce(QByteArray(12, 'n')), std::nullopt));
}

// Waits for an operation and sums up its answer in a line the test can compare.
template <typename Answer, typename Describe>
QCoro::Task<QString> described(QCoro::Task<Answer> task, Describe describe)
{
    const Answer answer = co_await std::move(task);
    co_return describe(answer);
}

QCoro::Task<QString> described(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return QStringLiteral("done");
}

QString idsOf(const VaultObjectIdsResponse& answer)
{
    QStringList ids;
    for (const VaultObjectId& id : answer.credIds) {
        ids << id.uuidString();
    }
    return QStringLiteral("ids ") + ids.join(u',');
}

QString keysOf(const GetVaultKeyResponse& answer)
{
    return QStringLiteral("KEK %1, key %2 %3 %4")
        .arg(QString::fromLatin1(answer.KEK.encryptedData()), answer.vaultKey.publicKey().rawValue(),
            QString::fromLatin1(answer.vaultKey.privateKey().encryptedData()),
            QString::fromLatin1(answer.vaultKey.CEK().rawValue()));
}

QString itemsOf(const GetVaultResponse& answer)
{
    QStringList items;
    for (const RawVaultObject& item : answer.vaultData) {
        items << item.credId().uuidString() + u' ' + QString::fromLatin1(item.encryptedData().encryptedData());
    }
    return QStringLiteral("items ") + items.join(u',');
}

} // namespace

// The vault's records and operations, driven against the fake web service.
class TestVaultWebApi : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<VaultWebClient> m_client;

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_service = std::make_unique<FakeWebService>();
        m_client = std::make_unique<VaultWebClient>(m_service->makeClient());
    }

    void rawItemsRoundTripWithAllFourKeys()
    {
        const RawVaultObject raw = apiItem(ItemText.toUpper());
        QCOMPARE(raw.credId().uuidString(), ItemText);
        QCOMPARE(raw.users().size(), 1);
        QCOMPARE(raw.users().constFirst().permission().rawValue(), 0x7FFFFFFFu);
        QVERIFY(std::holds_alternative<SharePackage::Owned>(raw.objKey().type()));
        QCOMPARE(raw.encryptedData().encryptedData(), QByteArray("payload"));

        const QJsonObject written = raw.toJson();
        QCOMPARE(sortedKeys(written), (QStringList { "credId", "encryptedData", "objKey", "users" }));
        QCOMPARE(written.value("credId").toString(), ItemText);
        QCOMPARE(RawVaultObject::fromJson(written), raw);

        QJsonObject unshared = itemJson(ItemText);
        unshared["users"] = QJsonArray();
        unshared["objKey"] = QJsonObject { { "rsa", apiBase64("wrapped to me") } };
        const RawVaultObject shared = RawVaultObject::fromJson(unshared);
        QVERIFY(shared.users().isEmpty());
        QVERIFY(std::holds_alternative<SharePackage::Shared>(shared.objKey().type()));
        QCOMPARE(shared.toJson().value("users"), QJsonValue(QJsonArray()));
    }

    void rawItemsFailAsAWhole_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("no users") << "users" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null users") << "users" << QJsonValue(QJsonValue::Null);
        QTest::newRow("id not a uuid") << "credId" << QJsonValue("item-1");
        QTest::newRow("user without email")
            << "users"
            << QJsonValue(
                   QJsonArray { QJsonObject { { "userId", UserText }, { "name", "Ann" }, { "permission", 1 } } });
        QTest::newRow("payload not sealed") << "encryptedData" << QJsonValue("payload");
    }
    void rawItemsFailAsAWhole()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject object = itemJson(ItemText);
        if (value.isUndefined()) {
            object.remove(key);
        } else {
            object[key] = value;
        }
        QVERIFY_THROWS_EXCEPTION(DecodingError, RawVaultObject::fromJson(object));
    }

    void downloadsKeepTheItemsThatDecode()
    {
        QJsonObject unreadable = itemJson(ThirdItemText);
        unreadable["users"] = QJsonValue(QJsonValue::Null);
        const QByteArray answer = QJsonDocument(
            QJsonObject { { "status", 0 },
                { "vault_data",
                    QJsonArray { itemJson(ItemText), itemJson("not-a-uuid"), unreadable, itemJson(OtherItemText) } } })
                                      .toJson();
        const auto response = QMJSONDecoder::decode<GetVaultResponse>(answer);
        QCOMPARE(response.vaultData.size(), 2);
        QCOMPARE(response.vaultData[0].credId().uuidString(), ItemText);
        QCOMPARE(response.vaultData[1].credId().uuidString(), OtherItemText);
        // An element whose id reads is still reported as carried; one without a readable id cannot be.
        QCOMPARE(response.undecodedIds.size(), 1);
        QCOMPARE(response.undecodedIds.constFirst().uuidString(), ThirdItemText);
        const QStringList errors = logLines(u"Generic");
        QCOMPARE(errors.size(), 2);
        QVERIFY(errors.constFirst().startsWith("Failed to decode RawVaultObject: "));

        LogStore::shared().clear();
        QVERIFY(QMJSONDecoder::decode<GetVaultResponse>(R"({"status":0,"vaultData":[]})").vaultData.isEmpty());
        // An underscore written as an escape still makes a snake-case key.
        QVERIFY(QMJSONDecoder::decode<GetVaultResponse>("{\"status\":0,\"vault\\u005fdata\":[]}").vaultData.isEmpty());
        QVERIFY_THROWS_EXCEPTION(DecodingError, QMJSONDecoder::decode<GetVaultResponse>(R"({"status":0})"));
        QVERIFY_THROWS_EXCEPTION(
            DecodingError, QMJSONDecoder::decode<GetVaultResponse>(R"({"status":0,"vaultData":null})"));
        QVERIFY(logLines(u"Generic").isEmpty());
    }

    void eachOperationPostsItsRecord_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("expectedAnswer");
        const QJsonObject session { { "userId", UserText }, { "token", SessionText } };
        auto with = [](QJsonObject object, const QString& key, const QJsonValue& value) {
            object.insert(key, value);
            return object;
        };
        QJsonObject stored = apiItem(ItemText.toUpper()).toJson();
        const QString keys = QStringLiteral("KEK kek, key PEM private cek");
        const QString items = "items " + ItemText + " payload";
        QTest::newRow("key for a lock") << "keyForLock"
                                        << "/api/get-vault-key"
                                        << QJsonObject { { "userId", UserText }, { "keyId", "A1:B2:C3:D4:E5:F6" },
                                               { "lockId", SessionText } }
                                        << keys;
        QTest::newRow("key for a login") << "keyForLogin"
                                         << "/api/get-vault-key"
                                         << QJsonObject { { "userId", UserText }, { "keyId", "A1:B2:C3:D4:E5:F6" },
                                                { "loginId", SessionText } }
                                         << keys;
        QTest::newRow("public key") << "publicKey"
                                    << "/api/get-vault-public-key" << QJsonObject { { "userId", UserText } }
                                    << QString("PEM");
        QTest::newRow("register session")
            << "register"
            << "/api/register-vault-session" << QJsonObject { { "userId", UserText }, { "lockId", SessionText } }
            << QString("challenge");
        QTest::newRow("open session") << "open"
                                      << "/api/open-vault-session"
                                      << QJsonObject { { "userId", UserText }, { "lockId", SessionText },
                                             { "signedChallenge", apiBase64("signature") } }
                                      << QString("session " + SessionText);
        QTest::newRow("all items") << "all"
                                   << "/api/get-all-vault-objects" << session << items;
        QTest::newRow("some items") << "some"
                                    << "/api/get-vault-object"
                                    << with(session, "credIds", QJsonArray { ItemText, OtherItemText }) << items;
        QTest::newRow("item users") << "users"
                                    << "/api/get-vault-object-users" << with(session, "credId", ItemText)
                                    << QString("users " + UserText);
        QTest::newRow("create") << "create"
                                << "/api/create-vault-object" << with(session, "vaultObjects", QJsonArray { stored })
                                << QString("ids " + ItemText);
        QTest::newRow("update") << "update"
                                << "/api/update-vault-object" << with(session, "vaultObjects", QJsonArray { stored })
                                << QString("ids " + ItemText);
        QTest::newRow("delete twice") << "delete"
                                      << "/api/delete-vault-object"
                                      << with(session, "credIds", QJsonArray { ItemText, ItemText })
                                      << QString("ids " + ItemText);
        QTest::newRow("delete nothing") << "deleteNone"
                                        << "/api/delete-vault-object" << with(session, "credIds", QJsonArray())
                                        << QString("ids " + ItemText);
        QTest::newRow("drop") << "drop"
                              << "/api/drop-vault-object" << with(session, "credId", ItemText) << QString("done");
        QTest::newRow("status of no session")
            << "status"
            << "/api/vault-status" << QJsonObject { { "sessions", QJsonArray() } } << QString("states 0");
        QTest::newRow("accept share") << "accept"
                                      << "/api/accept-share"
                                      << with(with(session, "credId", ItemText), "objKey", sharePackage().toJson())
                                      << QString("done");
    }
    void eachOperationPostsItsRecord()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, expectedAnswer);
        const auto user = idOf<UserId>(UserText);
        const auto session = idOf<VaultSessionId>(SessionText);
        const auto serial = *SerialNumber::fromString(QStringLiteral("A1:B2:C3:D4:E5:F6"));
        const auto itemId = idOf<VaultObjectId>(ItemText);
        const SharePackage package = sharePackage();
        m_service->on("POST", path,
            Response::envelope(0,
                { { "credIds", QJsonArray { ItemText.toUpper() } },
                    { "vaultData", QJsonArray { itemJson(ItemText.toUpper()) } },
                    { "users", QJsonArray { ownerJson() } }, { "challenge", apiBase64("challenge") },
                    { "token", SessionText }, { "vaultStates", QJsonArray() }, { "KEK", apiSealed("kek") },
                    { "vaultKey",
                        QJsonObject { { "publicKey", "PEM" }, { "privateKey", apiSealed("private") },
                            { "CEK", apiBase64("cek") } } },
                    { "rsaPublicKey", "PEM" } }));
        const auto lock = idOf<LockId>(SessionText);
        const QList<VaultObjectId> twoItems { itemId, idOf<VaultObjectId>(OtherItemText) };
        const QList<RawVaultObject> items { apiItem(ItemText) };
        const auto users = [](const GetVaultObjectUsersResponse& answer) -> QString {
            QStringList ids;
            for (const VaultUser& entry : answer.users) {
                ids << entry.userId().uuidString();
            }
            return QStringLiteral("users ") + ids.join(u',');
        };
        const std::map<QString, std::function<QCoro::Task<QString>()>> run {
            { "keyForLock", [&] { return described(m_client->getVaultKey(user, lock, serial), keysOf); } },
            { "keyForLogin",
                [&] { return described(m_client->getVaultKey(user, idOf<LoginId>(SessionText), serial), keysOf); } },
            { "publicKey",
                [&] {
                    return described(m_client->getVaultPublicKey(user),
                        [](const GetVaultPublicKeyResponse& answer) { return answer.rsaPublicKey.rawValue(); });
                } },
            { "register",
                [&] {
                    return described(
                        m_client->registerVaultSession(user, lock), [](const RegisterVaultSessionResponse& answer) {
                            return QString::fromLatin1(answer.challenge);
                        });
                } },
            { "open",
                [&] {
                    return described(m_client->openVaultSession(user, lock, QByteArray("signature")),
                        [](const OpenVaultSessionResponse& answer) -> QString {
                            return "session " + answer.token.uuidString();
                        });
                } },
            { "all", [&] { return described(m_client->getAllVaultObjects(user, session), itemsOf); } },
            { "some", [&] { return described(m_client->getVaultObject(user, session, twoItems), itemsOf); } },
            { "users", [&] { return described(m_client->getVaultObjectUsers(user, session, itemId), users); } },
            { "create", [&] { return described(m_client->createVaultObjects(user, session, items), idsOf); } },
            { "update", [&] { return described(m_client->updateVaultObjects(user, session, items), idsOf); } },
            { "delete",
                [&] {
                    return described(m_client->deleteVaultObjects(user, session, { itemId, itemId }), idsOf);
                } },
            { "deleteNone", [&] { return described(m_client->deleteVaultObjects(user, session, {}), idsOf); } },
            { "drop", [&] { return described(m_client->dropVaultObject(user, session, itemId)); } },
            { "status",
                [&] {
                    return described(m_client->getVaultStatus({}), [](const VaultStatusResponse& answer) {
                        return QStringLiteral("states %1").arg(answer.vaultStates.size());
                    });
                } },
            { "accept", [&] { return described(m_client->acceptShare(user, session, itemId, package)); } },
        };
        QCOMPARE(await(run.at(operation)()), expectedAnswer);
        QCOMPARE(m_service->requests().size(), 1);
        const auto request = m_service->requests().constFirst();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, path);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(sortedKeys(request.json()), sortedKeys(body));
        QCOMPARE(request.json(), body);
        const QString endpoint = path.mid(5);
        const QStringList expectedLog
            = endpoint == "vault-status" ? QStringList() : QStringList { "Making request to " + endpoint };
        QCOMPARE(logLines(u"Networking"), expectedLog);
    }

    void answersAndFailures_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("outcome");
        const QString unexpected
            = QStringLiteral("Unexpected error occured. Updating Quillmar app may solve this issue: Code ");
        QTest::newRow("dropped") << QByteArray(R"({"status":0})") << "ok";
        QTest::newRow("empty body") << QByteArray() << "decoding";
        QTest::newRow("too many serials") << QByteArray(R"({"status":-84})") << "Too Many Serial Number";
        QTest::newRow("session expired") << QByteArray(R"({"status":-24})") << "User Not Logged In";
        QTest::newRow("unknown code") << QByteArray(R"({"status":-9999})") << unexpected + "-9999";
    }
    void answersAndFailures()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, outcome);
        m_service->on("POST", "/api/drop-vault-object", Response::raw(200, answer));
        QString result = QStringLiteral("ok");
        try {
            await(m_client->dropVaultObject(
                idOf<UserId>(UserText), idOf<VaultSessionId>(SessionText), idOf<VaultObjectId>(ItemText)));
        } catch (const DecodingError&) {
            result = QStringLiteral("decoding");
        } catch (const Error& error) {
            result = error.userMessage();
        }
        QCOMPARE(result, outcome);
    }

    // An endpoint's case is found only from its exact name; the all-items case is singular while its
    // endpoint's name is plural.
    void endpointCasesAreFoundByTheirExactName()
    {
        QCOMPARE(enumFromRawValue<VaultNetworkPaths>(u"get-all-vault-objects"_qs),
            std::optional(VaultNetworkPaths::getAllVaultObject));
        QCOMPARE(
            enumFromRawValue<VaultNetworkPaths>(u"vault-status"_qs), std::optional(VaultNetworkPaths::vaultStatus));
        for (const QString& text : { u"get-all-vault-object"_qs, u"Vault-status"_qs, u"getAllVaultObject"_qs,
                 u" vault-status"_qs, QString() }) {
            QVERIFY2(!enumFromRawValue<VaultNetworkPaths>(text), qPrintable(text));
        }
    }

    void vaultRequestsAreTriedOnce()
    {
        auto performer = std::make_shared<test::ScriptedRequestPerformer>();
        performer->thenThrow(URLError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out.")));
        VaultWebClient client(
            std::make_shared<NetworkingClient>(performer, std::make_shared<test::FixedNetworkMonitor>(true)));
        try {
            await(client.getAllVaultObjects(idOf<UserId>(UserText), idOf<VaultSessionId>(SessionText)));
            QFAIL("expected a time-out");
        } catch (const WebRequestError& error) {
            QCOMPARE(error.code(), WebRequestErrorCode::requestTimeout);
        }
        QCOMPARE(performer->calls().size(), 1);
        QCOMPARE(performer->calls().constFirst().credential, APICredential::none);
        QCOMPARE(logLines(u"Networking"),
            (QStringList { "Making request to get-all-vault-objects", "Request timeout: get-all-vault-objects" }));
    }

    void vaultStatusAnswersCarryTheSessionsStates()
    {
        const QJsonObject state { { "user_id", UserText }, { "session_id", SessionText },
            { "app_can_send_emails", true }, { "key_states", QJsonArray() },
            { "changed_creds",
                QJsonArray { QJsonObject {
                    { "cred_id", ItemText }, { "change_type", 1 }, { "changed_at", 1700000000000.0 } } } },
            { "group_share_requests", QJsonArray() } };
        m_service->on("POST", "/api/vault-status", Response::envelope(0, { { "vaultStates", QJsonArray { state } } }));
        const VaultStatusResponse status = await(m_client->getVaultStatus({ idOf<VaultSessionId>(SessionText) }));
        QCOMPARE(status.vaultStates.size(), 1);
        QCOMPARE(status.vaultStates.constFirst().changedCreds.size(), 1);
        QCOMPARE(
            m_service->requests().constFirst().json(), (QJsonObject { { "sessions", QJsonArray { SessionText } } }));
    }
};

QTEST_GUILESS_MAIN(TestVaultWebApi)
#include "TestVaultWebApi.moc"
