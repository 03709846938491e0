#include <functional>
#include <map>

#include <QTest>

#include "app/BridgeProtocol/BrowserExtensionAPIError.h"
#include "app/BridgeProtocol/NonceSender.h"
#include "app/Onboarding/UserViewModel.h"
#include "app/Sharing/GroupShareService.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/VaultWeb/GroupRequests.h"
#include "core/Account/RecoveryWebClient.h"
#include "core/Networking/NetworkRequest.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Networking/UnexpectedAPIResponseError.h"
#include "core/Networking/WebRequestError.h"
#include "core/Foundation/URLError.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/JsonKeys.h"
#include "tests/support/ScriptedRequestPerformer.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeWebService;
using quillmar::test::sortedKeys;
using Response = FakeWebService::Response;

namespace {

// Upper case on purpose: every id goes out in lower case.
const QString UpperIdText = QStringLiteral("0B6F1A4E-2C3D-4E5F-8A9B-0C1D2E3F4A5B");
const QString SerialText = QStringLiteral("A1:B2:C3:D4:E5:F6");

template <typename Id> Id idOf()
{
    return *Id::fromString(UpperIdText);
}

template <typename T> QCoro::Task<> finished(QCoro::Task<T> task)
{
    co_await std::move(task);
}

ShareVaultObjectToGroupRequest groupShare(QList<ShareVaultObjectToGroupRequest::ObjectKey> users)
{
    return { idOf<VaultSessionId>(), idOf<UserId>(), idOf<CollectiveId>(), idOf<VaultObjectId>(), std::move(users) };
}

GCMObject<KeyEncryptionKey> sealedKek()
{
    return GCMObject<KeyEncryptionKey>(QByteArray("sealed"), Nonce(QByteArray(16, 'n')), QByteArray());
}

} // namespace

class TestAccountRequests : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::shared_ptr<NetworkingClient> m_transport;

    std::map<QString, std::function<QCoro::Task<>()>> operations()
    {
        NetworkingClient* transport = m_transport.get();
        auto recovery = std::make_shared<RecoveryWebClient>(m_transport);
        auto nonces = std::make_shared<NonceSender>(m_transport);
        return {
            { "enableSharing",
                [=] { return finished(sendRecord(EnableGroupSharing { idOf<LoginId>() }, *transport)); } },
            { "groups",
                [=] {
                    return finished(
                        sendRecord(GetAllCollectiveRequest { idOf<UserId>(), idOf<VaultSessionId>() }, *transport));
                } },
            { "friends",
                [=] {
                    return finished(
                        sendRecord(GetAllFriendsRequest { idOf<UserId>(), idOf<VaultSessionId>() }, *transport));
                } },
            { "groupShare",
                [=] {
                    const ShareVaultObjectToGroupRequest::ObjectKey key { idOf<UserId>(),
                        SharePackage(Encrypted<AESKey>(QByteArray("wrapped"))) };
                    return finished(sendRecord(groupShare({ key }), *transport));
                } },
            { "recoveryByLogin", [=] { return finished(recovery->getRecoveryKey(idOf<LoginId>())); } },
            { "recoveryBySession",
                [=] { return finished(recovery->getRecoveryKey(idOf<UserId>(), idOf<VaultSessionId>())); } },
            { "createRecovery", [=] { return recovery->createRecoveryKey(idOf<LoginId>(), sealedKek()); } },
            { "deleteRecovery", [=] { return recovery->deleteRecoveryKey(idOf<LoginId>()); } },
            { "sendNonce",
                [=] {
                    return nonces->sendNonce(
                        *SerialNumber::fromString(SerialText), idOf<LockId>(), QStringLiteral("n0nce"));
                } },
        };
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<FakeWebService>();
        m_transport = m_service->makeClient();
    }

    void cleanup()
    {
        m_transport.reset();
        m_service.reset();
    }

    // The vault public key looked up by the account pane and by group sharing is a request of its own:
    // with the basic credential and up to three attempts when the service does not answer in time.
    void thePublicKeyLookupsTryThreeTimesWithTheBasicCredential_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::newRow("account pane") << "accountPane";
        QTest::newRow("group share") << "groupShare";
    }
    void thePublicKeyLookupsTryThreeTimesWithTheBasicCredential()
    {
        QFETCH(QString, caller);
        auto performer = std::make_shared<test::ScriptedRequestPerformer>();
        auto client = std::make_shared<NetworkingClient>(performer, std::make_shared<test::FixedNetworkMonitor>(true));
        const auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, idOf<UserId>(), {});
        if (caller == u"accountPane") {
            // The pane asks for the account's name first; every later call times out.
            performer->thenReturn(R"({"status":0,"email":"ann@example.com","name":"Ann"})");
            performer->thenThrow(URLError(QNetworkReply::TimeoutError, u"The request timed out."_qs));
            auto store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
            UserViewModel pane(user, UserViewModel::Services { client, nullptr, nullptr, store });
            await(pane.refreshAccount());
        } else {
            performer->thenThrow(URLError(QNetworkReply::TimeoutError, u"The request timed out."_qs));
            GroupShareService sharing(nullptr, client);
            QVERIFY_THROWS_EXCEPTION(WebRequestError,
                await(sharing.verifiedPublicKey(
                    GroupShareRequest { idOf<CollectiveId>(), idOf<UserId>(), u"ann@example.com"_qs, u"Team"_qs })));
        }
        QList<test::ScriptedRequestPerformer::Call> lookups = performer->calls();
        lookups.removeIf([](const auto& call) { return !call.path.path.endsWith(u"get-vault-public-key"); });
        QCOMPARE(lookups.size(), 3);
        for (const auto& call : lookups) {
            QCOMPARE(call.credential, APICredential::basic);
        }
    }

    void eachRequestPostsItsKeys_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys");

        const QStringList session { "token", "userId" };
        QTest::newRow("enable-sharing") << "enableSharing"
                                        << "/api/enable-sharing" << QStringList { "loginId" };
        QTest::newRow("group/get-all") << "groups"
                                       << "/api/group/get-all" << session;
        QTest::newRow("friends/get-all") << "friends"
                                         << "/api/friends/get-all" << session;
        QTest::newRow("share-vault-object-to-group")
            << "groupShare"
            << "/api/share-vault-object-to-group" << QStringList { "credId", "groupId", "token", "userId", "users" };
        QTest::newRow("get-recovery-key by login") << "recoveryByLogin"
                                                   << "/api/recovery/get-recovery-key" << QStringList { "loginId" };
        QTest::newRow("get-recovery-key by session") << "recoveryBySession"
                                                     << "/api/recovery/get-recovery-key" << session;
        QTest::newRow("create-recovery-key") << "createRecovery"
                                             << "/api/recovery/create-recovery-key" << QStringList { "kek", "loginId" };
        QTest::newRow("delete-recovery-key") << "deleteRecovery"
                                             << "/api/recovery/delete-recovery-key" << QStringList { "loginId" };
        QTest::newRow("send-nonce") << "sendNonce"
                                    << "/api/send-nonce" << QStringList { "keyId", "lockId", "nonce" };
    }

    void eachRequestPostsItsKeys()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QStringList, keys);

        // Enough for every answer type; a recovery answer is checked for its shape elsewhere.
        m_service->on("POST", path, [](const FakeWebService::Request&) {
            return Response::envelope(0, { { "groups", QJsonArray() }, { "friends", QJsonArray() } });
        });
        auto task = operations().at(operation)();
        try {
            await(std::move(task));
        } catch (const std::exception&) {
            // The recovery answers above lack the vault key; only the request matters here.
        }
        QCOMPARE(m_service->requests().size(), 1);
        const auto request = m_service->requests().constFirst();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, path);
        QCOMPARE(sortedKeys(request.json()), keys);
        const QJsonObject body = request.json();
        for (const QString idKey : { "loginId", "userId", "token", "lockId", "groupId", "credId" }) {
            if (body.contains(idKey)) {
                QCOMPARE(body.value(idKey).toString(), UpperIdText.toLower());
            }
        }
    }

    void theRecoveryRecordKeepsItsEmptyAdditionalData()
    {
        m_service->on("POST", "/api/recovery/create-recovery-key", Response::envelope(0));
        await(RecoveryWebClient(m_transport).createRecoveryKey(idOf<LoginId>(), sealedKek()));
        const QJsonObject kek = m_service->requests().constFirst().json().value("kek").toObject();
        QCOMPARE(sortedKeys(kek), (QStringList { "encryptedData", "extraAuthenticatedData", "nonce" }));
        QCOMPARE(kek.value("extraAuthenticatedData").toString(), QString());
    }

    void aGroupShareWithoutRecipientsSendsAnEmptyList()
    {
        const QJsonObject body = json::encode(groupShare({})).toObject();
        QCOMPARE(body.value("users"), QJsonValue(QJsonArray()));
    }

    void groupCodes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("text");

        QTest::newRow("-50") << -50 << true << "Invalid Collective";
        QTest::newRow("-51") << -51 << true << "User Associated with Different Collective";
        QTest::newRow("-52") << -52 << true << "Invalid Action Last Admin";
        QTest::newRow("-53") << -53 << true << "Admin User Role Update Error";
        QTest::newRow("-54") << -54 << true << "Unauthorized Permission";
        QTest::newRow("-55") << -55 << true << "User Already in Collective";
        QTest::newRow("-502") << -502 << true << "A user(s) you tried to share has not been approved";
        QTest::newRow("-56") << -56 << false << "";
        QTest::newRow("-501") << -501 << false << "";
    }

    void groupCodes()
    {
        QFETCH(int, status);
        QFETCH(bool, known);
        QFETCH(QString, text);

        const auto error = CollectiveError::fromRawValue(status);
        QCOMPARE(error.has_value(), known);
        if (known) {
            QCOMPARE(error->userMessage(), text);
            QCOMPARE(error->errorTitle(), QStringLiteral("Group Error"));
        }
    }

    void refusalsReachTheCallerAsTheRecordSays()
    {
        const auto share = [this] { await(operations().at("groupShare")()); };
        const auto groups = [this] { await(operations().at("groups")()); };

        m_service->on("POST", "/api/share-vault-object-to-group", Response::envelope(-502));
        QCOMPARE(test::thrownCode<CollectiveError>(share), std::optional(CollectiveErrorCode::userNotMappedToGroup));

        // The group codes mean nothing to the listing, whose error type knows only the general ones.
        m_service->on("POST", "/api/group/get-all", Response::envelope(-54));
        QVERIFY_THROWS_EXCEPTION(UnexpectedAPIResponseError, groups());
        m_service->on("POST", "/api/group/get-all", Response::envelope(-36));
        QCOMPARE(test::thrownCode<APIError>(groups), std::optional(APIErrorCode::rateLimitReached));

        m_service->on("POST", "/api/friends/get-all", Response::envelope(-24));
        QCOMPARE(test::thrownCode<SetupError>([this] { await(operations().at("friends")()); }),
            std::optional(SetupErrorCode::userNotLoggedIn));

        m_service->on("POST", "/api/send-nonce", Response::envelope(-43));
        try {
            await(operations().at("sendNonce")());
            QFAIL("a frozen key's nonce was taken");
        } catch (const BrowserExtensionAPIError& error) {
            QCOMPARE(error.code(), BrowserExtensionAPIErrorCode::frozenKeyAccessDenied);
            QCOMPARE(error.userMessage(), QStringLiteral("Frozen Key Access Denied"));
        }
    }

    void listAnswers_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<bool>("decodes");

        const QJsonObject ann { { "userId", UpperIdText.toLower() }, { "email", "ann@example.com" },
            { "name", "Ann" } };
        QJsonObject nameless = ann;
        nameless.remove("name");
        QTest::newRow("no groups") << "groups" << QJsonObject { { "groups", QJsonArray() } } << true;
        QTest::newRow("groups missing") << "groups" << QJsonObject() << false;
        QTest::newRow("no friends") << "friends" << QJsonObject { { "friends", QJsonArray() } } << true;
        QTest::newRow("one friend") << "friends" << QJsonObject { { "friends", QJsonArray { ann } } } << true;
        QTest::newRow("friend without name")
            << "friends" << QJsonObject { { "friends", QJsonArray { ann, nameless } } } << false;
        QTest::newRow("friends missing") << "friends" << QJsonObject() << false;
    }

    void listAnswers()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, fields);
        QFETCH(bool, decodes);

        m_service->on("POST", operation == "groups" ? "/api/group/get-all" : "/api/friends/get-all",
            Response::envelope(0, fields));
        bool failed = false;
        try {
            await(operations().at(operation)());
        } catch (const std::exception&) {
            failed = true;
        }
        QCOMPARE(!failed, decodes);
    }
};

QTEST_GUILESS_MAIN(TestAccountRequests)
#include "TestAccountRequests.moc"
