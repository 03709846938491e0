#include <algorithm>

#include <QTest>

#include "app/BridgeProtocol/WebSocketBroadcastProtocol.h"
#include "app/BridgeProtocol/WebSocketHandlerProtocolV3.h"
#include "app/BridgeServers/BridgeNotifications.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifierProtocol.h"
#include "app/BridgeServers/WebSocketManager.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/GCMObject.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionNotifications.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/LocalWebSocket/memory/MemoryLocalWebSocketServer.h"
#include "platform/PeerProcess/memory/MemoryPeerProcessResolver.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedVaultSessionManager.h"
#include "tests/support/SettledCenter.h"

using namespace quillmar;
using namespace quillmar::platform;

namespace {

class ManagerTestVerifier final : public PortVerifierProtocol {
public:
    bool isValid(const QString&) override { return true; }
    std::optional<QString> validatedBrowserName(const ExecutableIdentity&) override
    {
        return QStringLiteral("chromium");
    }
};

class KeyedHandler final : public WebSocketHandlerProtocolV3 {
public:
    std::optional<EncryptionKey2> key;
    QCoro::Task<QStringList> handle(QString) override { co_return QStringList {}; }
    std::optional<EncryptionKey2> encryptionKey() const override { return key; }
};

class TestBroadcast final : public WebSocketBroadcastProtocol {
public:
    explicit TestBroadcast(QStringList ids)
        : m_ids(std::move(ids))
    {
    }
    BroadcastCommand command() const override { return BroadcastCommand::credentialsUpdated; }
    QByteArray body() const override
    {
        return QJsonDocument(QJsonObject { { QStringLiteral("ids"), QJsonArray::fromStringList(m_ids) } }).toJson();
    }

private:
    QStringList m_ids;
};

} // namespace

class TestWebSocketManager : public QObject {
    Q_OBJECT

private:
    test::ManualClock m_clock;
    std::unique_ptr<NotificationCenter> m_center;
    std::shared_ptr<UserStore> m_store;
    MemoryLocalWebSocketServer* m_local = nullptr;
    std::unique_ptr<WebSocketManager> m_manager;
    QList<std::shared_ptr<KeyedHandler>> m_handlers;
    QList<QStringList> m_builtFor;
    QList<QPointer<MemoryLocalWebSocketConnection>> m_connections;
    const EncryptionKey2 m_key { AESKey(QByteArray(32, 'k')) };
    std::shared_ptr<VaultObjectCache> m_cache = std::make_shared<VaultObjectCache>(std::make_shared<MemoryKeychain>());

    // The bodies the keyed connections received since the last call, opened.
    QList<QJsonObject> received(int connection)
    {
        QList<QJsonObject> bodies;
        for (const QString& text : m_connections[connection]->sentTexts()) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            const QByteArray body = decrypt(m_key, GCMObject<QByteArray>::fromJson(frame.value(u"data").toObject()));
            QJsonObject opened = QJsonDocument::fromJson(body).object();
            opened.insert(QStringLiteral("command"), frame.value(u"command"));
            bodies.append(opened);
        }
        return bodies;
    }

    // A manager over `m_store` with three connections, the first two keyed, building
    // "credentials-updated" with `credentials`.
    void start(WebSocketManager::CredentialsBroadcastBuilder credentials)
    {
        m_manager.reset();
        m_center = std::make_unique<NotificationCenter>();
        m_handlers.clear();
        m_builtFor.clear();
        m_connections.clear();

        auto local = std::make_unique<MemoryLocalWebSocketServer>();
        m_local = local.get();
        auto resolver = std::make_shared<MemoryPeerProcessResolver>(1000);
        for (quint16 port : { 50001, 50002, 50003 }) {
            resolver->setProgram(port, port, { QStringLiteral("/usr/lib/chromium/chromium"), 1, 2 });
        }
        auto server = std::make_unique<WebSocketServer>(
            WebSocketManager::Port, std::move(local), std::make_shared<ManagerTestVerifier>(),
            std::make_shared<PeerVerification>(resolver),
            [this](const QString&, quint16, const ExecutableIdentity&) {
                m_handlers.append(std::make_shared<KeyedHandler>());
                return m_handlers.last();
            },
            m_clock);
        m_manager = std::make_unique<WebSocketManager>(std::move(server), m_store, *m_center, std::move(credentials));
        QCOMPARE(m_local->listenPort(), quint16(35727));
        for (quint16 port : { 50001, 50002, 50003 }) {
            LocalHttpRequestHead head;
            head.path = QStringLiteral("/");
            head.headers.insert(QStringLiteral("origin"), QStringLiteral("x"));
            head.endpoints = { QHostAddress::LocalHost, 35727, QHostAddress::LocalHost, port };
            m_connections.append(test::await(m_local->connectClient(head)).connection);
        }
        m_handlers[0]->key = m_key;
        m_handlers[1]->key = m_key;
        // Nothing is sent to a connection before its holders passed the check after the upgrade.
        m_clock.advance(WebSocketServer::RecheckDelay);
        const auto checked = [this] {
            const auto& connections = m_manager->server().connections();
            return std::all_of(connections.cbegin(), connections.cend(),
                [](const WebSocketServer::Connection& connection) { return connection.confirmed; });
        };
        QTRY_VERIFY(checked());
    }

    // A vault session for `user` holding `items` (none: no full load yet).
    void giveVault(const std::shared_ptr<User>& user, const std::optional<QList<VaultObjectId>>& items)
    {
        auto session = std::make_shared<ScriptedVaultSessionManager>(user);
        if (items) {
            QList<std::shared_ptr<VaultObject>> objects;
            for (const VaultObjectId& id : *items) {
                objects.append(std::make_shared<VaultObject>(user->id(), id, QList<VaultUser> {},
                    *DecryptedVaultRawObject::fromPlaintext(R"({"username":"u","password":"hunter2"})"),
                    AESKey(QByteArray(32, 'k'))));
            }
            session->store = std::make_shared<VaultObjectStore>(objects, user->id(), m_cache);
        }
        user->setSessionManager(session);
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_shared<UserStore>(std::make_shared<MemoryKeychain>(), UserEnvironment {});
        auto locked = User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), UserId(LowercaseUUID()), {});
        auto unlocked
            = User::make(QStringLiteral("bob@example.com"), QStringLiteral("Bob"), UserId(LowercaseUUID()), {});
        unlocked->authentication().passwordConfirmed();
        m_store->setUsers({ locked, unlocked });
        start([this](QStringList ids) -> QCoro::Task<std::shared_ptr<WebSocketBroadcastProtocol>> {
            m_builtFor.append(ids);
            co_return std::shared_ptr<WebSocketBroadcastProtocol>(std::make_shared<TestBroadcast>(ids));
        });
    }

    void cleanup() { m_manager.reset(); }

    void accountAndRangeEventsSendUserStatus_data()
    {
        QTest::addColumn<QString>("notification");
        QTest::newRow("userIsAuthenticated") << QStringLiteral("userIsAuthenticated");
        QTest::newRow("userIsLocked") << QStringLiteral("userIsLocked");
        QTest::newRow("keyRangeUpdated") << QStringLiteral("keyRangeUpdated");
    }

    void accountAndRangeEventsSendUserStatus()
    {
        QFETCH(QString, notification);
        m_center->post(notification);
        QTRY_COMPARE(m_connections[0]->sentTexts().size(), 1);
        QCOMPARE(m_connections[1]->sentTexts().size(), 1);
        QCOMPARE(m_connections[2]->sentTexts().size(), 0);
        QVERIFY(m_connections[0]->sentTexts() != m_connections[1]->sentTexts());
        const QJsonObject body = received(0).first();
        QCOMPARE(body.value(u"command").toString(), QStringLiteral("user-status"));
        const QJsonArray users = body.value(u"users").toArray();
        QCOMPARE(users.size(), 2);
        QCOMPARE(users[0].toObject().value(u"email").toString(), QStringLiteral("ann@example.com"));
        QCOMPARE(users[0].toObject().value(u"authenticated").toBool(true), false);
        QCOMPARE(users[1].toObject().value(u"name").toString(), QStringLiteral("Bob"));
        QCOMPARE(users[1].toObject().value(u"authenticated").toBool(), true);
        QCOMPARE(users[1].toObject().value(u"userId").toString(), m_store->users()[1]->id().rawValue().uuidString());
    }

    void noAccountsSendAnEmptyList()
    {
        m_store->setUsers({});
        m_center->post(QStringLiteral("userIsLocked"));
        QTRY_COMPARE(m_connections[0]->sentTexts().size(), 1);
        QCOMPARE(received(0).first().value(u"users").toArray(), QJsonArray());
    }

    void otherEventsSendNothing_data()
    {
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::newRow("keyDetailUpdated") << QStringLiteral("keyDetailUpdated") << QVariantMap {};
        QTest::newRow("updateVaultObjects without credIds")
            << BridgeNotifications::updateVaultObjects << QVariantMap {};
        QTest::newRow("credIds not a list") << BridgeNotifications::updateVaultObjects
                                            << QVariantMap { { QStringLiteral("credIds"), QStringLiteral("a") } };
        QTest::newRow("credIds as texts")
            << BridgeNotifications::updateVaultObjects
            << QVariantMap { { QStringLiteral("credIds"), QStringList { LowercaseUUID().uuidString() } } };
    }

    void otherEventsSendNothing()
    {
        QFETCH(QString, notification);
        QFETCH(QVariantMap, userInfo);
        m_center->post(notification, nullptr, userInfo);
        QVERIFY(test::settled(*m_center));
        QVERIFY(m_builtFor.isEmpty());
        QCOMPARE(m_connections[0]->sentTexts().size(), 0);
    }

    void changedItemsSendCredentialsUpdated()
    {
        const QList<VaultObjectId> ids { VaultObjectId(LowercaseUUID()), VaultObjectId(LowercaseUUID()) };
        m_center->post(BridgeNotifications::updateVaultObjects, nullptr,
            { { QStringLiteral("credIds"), QVariant::fromValue(ids) } });
        QTRY_COMPARE(m_connections[0]->sentTexts().size(), 1);
        const QStringList texts { ids[0].rawValue().uuidString(), ids[1].rawValue().uuidString() };
        QCOMPARE(m_builtFor, QList<QStringList> { texts });
        QCOMPARE(received(1).first().value(u"command").toString(), QStringLiteral("credentials-updated"));
        QCOMPARE(m_connections[2]->sentTexts().size(), 0);
    }
    // What the vault sessions announce reaches the extensions as the loaded vaults hold it: Ann's
    // items only while Ann is unlocked, and an id reported deleted only when every account is unlocked
    // with its vault loaded and none holds it.
    void vaultChangesSendWhatTheLoadedVaultsHold_data()
    {
        QTest::addColumn<bool>("annUnlocked");
        QTest::addColumn<int>("bobsVault"); // 0: no session made, 1: not loaded, 2: loaded
        QTest::addColumn<QStringList>("updated");
        QTest::addColumn<QStringList>("deleted");
        QTest::newRow("both unlocked and loaded")
            << true << 2 << QStringList { u"a"_qs, u"b"_qs } << QStringList { u"gone"_qs };
        QTest::newRow("ann locked") << false << 2 << QStringList { u"b"_qs } << QStringList {};
        QTest::newRow("bob's vault not loaded") << true << 1 << QStringList { u"a"_qs } << QStringList {};
        QTest::newRow("bob without a session") << true << 0 << QStringList { u"a"_qs } << QStringList {};
    }

    void vaultChangesSendWhatTheLoadedVaultsHold()
    {
        QFETCH(bool, annUnlocked);
        QFETCH(int, bobsVault);
        QFETCH(QStringList, updated);
        QFETCH(QStringList, deleted);
        const QMap<QString, VaultObjectId> ids { { u"a"_qs, VaultObjectId(LowercaseUUID()) },
            { u"b"_qs, VaultObjectId(LowercaseUUID()) }, { u"gone"_qs, VaultObjectId(LowercaseUUID()) } };
        QMap<QString, QString> names;
        for (auto it = ids.begin(); it != ids.end(); ++it) {
            names.insert(it.value().rawValue().uuidString(), it.key());
        }
        start(WebSocketManager::credentialsFromLoadedVaults(m_store));
        const std::shared_ptr<User> ann = m_store->users()[0];
        const std::shared_ptr<User> bob = m_store->users()[1];
        if (annUnlocked) {
            ann->authentication().passwordConfirmed();
        }
        giveVault(ann, QList<VaultObjectId> { ids[u"a"_qs] });
        if (bobsVault > 0) {
            giveVault(bob, bobsVault == 2 ? std::optional(QList<VaultObjectId> { ids[u"b"_qs] }) : std::nullopt);
        }
        const qsizetype before = m_connections[0]->sentTexts().size();

        // As the sessions post it: the user as object, the ids as a list of item ids.
        m_center->post(VaultSessionNotifications::updateVaultObjects.toString(), bob.get(),
            { { VaultSessionNotifications::credIdsKey.toString(),
                QVariant::fromValue(QList<VaultObjectId> { ids[u"a"_qs], ids[u"b"_qs], ids[u"gone"_qs] }) } });
        QTRY_COMPARE(m_connections[0]->sentTexts().size(), before + 1);
        QCOMPARE(m_connections[2]->sentTexts().size(), 0);
        const QJsonObject body = received(0).last();
        QCOMPARE(body.value(u"command").toString(), u"credentials-updated"_qs);
        QStringList sent;
        for (const QJsonValue& record : body.value(u"updated").toArray()) {
            sent.append(names.value(record.toObject().value(u"credId").toString()));
            QCOMPARE(record.toObject().value(u"password").toString(u"absent"_qs), QString());
        }
        sent.sort();
        QCOMPARE(sent, updated);
        QStringList gone;
        for (const QJsonValue& id : body.value(u"deleted").toArray()) {
            gone.append(names.value(id.toString()));
        }
        QCOMPARE(gone, deleted);
    }
};

QTEST_GUILESS_MAIN(TestWebSocketManager)
#include "TestWebSocketManager.moc"
