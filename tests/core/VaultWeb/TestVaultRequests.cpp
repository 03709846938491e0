#include <QTest>

#include "core/Foundation/DecodingError.h"
#include "core/Networking/APIError.h"
#include "core/Networking/NetworkRequest.h"
#include "core/Networking/QMJSONDecoder.h"
#include "core/VaultWeb/ShareVaultObjectRequest.h"
#include "core/VaultWeb/VaultRequests.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/JsonKeys.h"
#include "tests/support/ScriptedRequestPerformer.h"

using namespace quillmar;
using quillmar::test::sortedKeys;

namespace {

const QString UpperId = QStringLiteral("0B6F1A4E-2C3D-4E5F-8A9B-0C1D2E3F4A5B");
const QString LowerId = UpperId.toLower();

template <typename Id> Id id()
{
    return *Id::fromString(UpperId);
}

} // namespace

class TestVaultRequests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void vaultKeyRequestNamesEitherALoginOrALock()
    {
        const SerialNumber serial = *SerialNumber::fromString(QStringLiteral("A1:B2:C3:D4:E5:F6"));
        const QJsonObject forLock
            = json::encode(GetVaultKeyRequest { id<UserId>(), serial, std::nullopt, id<LockId>() }).toObject();
        QCOMPARE(sortedKeys(forLock), (QStringList { "keyId", "lockId", "userId" }));
        QCOMPARE(forLock.value("lockId").toString(), LowerId);
        QCOMPARE(forLock.value("keyId").toString(), QStringLiteral("A1:B2:C3:D4:E5:F6"));
        const QJsonObject forLogin
            = json::encode(GetVaultKeyRequest { id<UserId>(), serial, id<LoginId>(), std::nullopt }).toObject();
        QCOMPARE(sortedKeys(forLogin), (QStringList { "keyId", "loginId", "userId" }));
    }

    void itemRequestsCarryTheSessionAsToken()
    {
        const QJsonObject deletion
            = json::encode(DeleteVaultObjectsRequest { id<VaultSessionId>(), id<UserId>(), { id<VaultObjectId>() } })
                  .toObject();
        QCOMPARE(deletion,
            (QJsonObject { { "token", LowerId }, { "userId", LowerId }, { "credIds", QJsonArray { LowerId } } }));
        const DropVaultObjectRequest drop { id<VaultSessionId>(), id<UserId>(), id<VaultObjectId>() };
        QCOMPARE(json::encode(drop).toObject(),
            (QJsonObject { { "token", LowerId }, { "userId", LowerId }, { "credId", LowerId } }));
        QCOMPARE(json::encode(VaultStatusRequest {}).toObject(), (QJsonObject { { "sessions", QJsonArray() } }));
    }

    void sharesCarryThePackageUnderObjKey()
    {
        const SharePackage package(GCMObject<AESKey>(QByteArray("sealed"), Nonce(QByteArray(16, 'n')), std::nullopt));
        const QJsonObject accept
            = json::encode(AcceptShareRequest { id<UserId>(), id<VaultSessionId>(), id<VaultObjectId>(), package })
                  .toObject();
        QCOMPARE(sortedKeys(accept), (QStringList { "credId", "objKey", "token", "userId" }));
        QCOMPARE(sortedKeys(accept.value("objKey").toObject()), (QStringList { "aes", "rsa" }));
        QCOMPARE(accept.value("objKey").toObject().value("rsa").toString(), QString(""));

        const QJsonObject share = json::encode(
            ShareVaultObjectRequest { id<VaultSessionId>(), id<UserId>(), id<UserId>(), id<VaultObjectId>(), package,
                VaultUser::permissionOption(VaultUser::PermissionLevel::editor) })
                                      .toObject();
        QCOMPARE(
            sortedKeys(share), (QStringList { "credId", "objKey", "permission", "recipientId", "token", "userId" }));
        QCOMPARE(share.value("permission").toInt(), 7);
        QCOMPARE(ShareVaultObjectRequest::path.toString(), QStringLiteral("share-vault-object"));
    }

    void answersDecode()
    {
        const auto publicKey = QMJSONDecoder::decode<GetVaultPublicKeyResponse>(R"({"rsa_public_key":"PEM"})");
        QCOMPARE(publicKey.rsaPublicKey.rawValue(), QStringLiteral("PEM"));
        QVERIFY(!publicKey.signedKey);
        const auto signedKey
            = QMJSONDecoder::decode<GetVaultPublicKeyResponse>(R"({"rsaPublicKey":"PEM","signedKey":"AAEC\nAw=="})");
        QCOMPARE(*signedKey.signedKey, QByteArray::fromHex("00010203"));
        QVERIFY_THROWS_EXCEPTION(DecodingError,
            QMJSONDecoder::decode<GetVaultPublicKeyResponse>(R"({"rsaPublicKey":"PEM","signedKey":"AAE"})"));

        const auto ids = QMJSONDecoder::decode<CreateVaultObjectsResponse>(
            QStringLiteral(R"({"cred_ids":["%1"]})").arg(UpperId).toUtf8());
        QCOMPARE(ids.credIds, QList<VaultObjectId> { id<VaultObjectId>() });
        QCOMPARE(json::encode(ids).toObject().value("credIds").toArray().first().toString(), LowerId);
        QVERIFY_THROWS_EXCEPTION(
            DecodingError, QMJSONDecoder::decode<DeleteVaultObjectsResponse>(R"({"credIds":["x"]})"));
    }

    void publicKeyRequestSendsItself()
    {
        auto performer = std::make_shared<test::ScriptedRequestPerformer>();
        performer->thenReturn(R"({"status":0,"rsaPublicKey":"PEM"})");
        NetworkingClient client(performer, std::make_shared<test::FixedNetworkMonitor>(true));
        const auto answer = test::await(send(GetVaultPublicKeyRequest { id<UserId>() }, client));
        QCOMPARE(answer.rsaPublicKey.rawValue(), QStringLiteral("PEM"));
        const auto& call = performer->calls().constFirst();
        QCOMPARE(call.path.path, QStringLiteral("/api/get-vault-public-key"));
        QCOMPARE(call.method, HTTPMethod::post);
        QCOMPARE(QJsonDocument::fromJson(*call.body).object(), (QJsonObject { { "userId", LowerId } }));
    }

    // A share goes out as a request of its own; the service's "invalid request" must reach the
    // sharing screen as that error, not as success or a generic failure.
    void shareRequestSendsItself()
    {
        auto performer = std::make_shared<test::ScriptedRequestPerformer>();
        performer->thenReturn(R"({"status":0})");
        NetworkingClient client(performer, std::make_shared<test::FixedNetworkMonitor>(true));
        const SharePackage package(GCMObject<AESKey>(QByteArray("sealed"), Nonce(QByteArray(16, 'n')), std::nullopt));
        const ShareVaultObjectRequest share { id<VaultSessionId>(), id<UserId>(), id<UserId>(), id<VaultObjectId>(),
            package, VaultUser::PermissionOptions(5) };
        test::await(sendRecord(share, client));
        const auto& call = performer->calls().constFirst();
        QCOMPARE(call.path.path, QStringLiteral("/api/share-vault-object"));
        QCOMPARE(call.method, HTTPMethod::post);
        QCOMPARE(call.credential, APICredential::basic);
        QCOMPARE(QJsonDocument::fromJson(*call.body).object().value("permission"), QJsonValue(5));

        test::FakeWebService service;
        service.on("POST", "/api/share-vault-object", test::FakeWebService::Response::envelope(-64));
        try {
            test::await(sendRecord(share, *service.makeClient()));
            QFAIL("an invalid request was taken for a share");
        } catch (const APIError& error) {
            QCOMPARE(error.code(), APIErrorCode::invalidRequest);
        }
    }
};

QTEST_GUILESS_MAIN(TestVaultRequests)
#include "TestVaultRequests.moc"
