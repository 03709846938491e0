#include <sys/stat.h>

#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "app/BridgeProtocol/AppAuthRequestHandler.h"
#include "app/BridgeProtocol/BridgeCommandRouter.h"
#include "app/BridgeProtocol/NonceSender.h"
#include "app/BridgeProtocol/WebSocketHandler.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifierProtocol.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/Clock.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Passkeys/HTMLInputField.h"
#include "platform/LocalWebSocket/linux/QtLocalWebSocketServer.h"
#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/app/BridgeProtocol/BridgeCommandFixture.h"
#include "tests/support/BrowserClient/BrowserClient.h"
#include "tests/support/BrowserClient/BrowserCrypto.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/FreePort.h"

using namespace quillmar;
using namespace quillmar::test;

namespace {

const QString SessionOrigin = QStringLiteral("chrome-extension://quillmarsessiontestabcdefghijklmn");

quint64 sessionInode(const QString& path)
{
    struct stat file { };
    ::stat(path.toLocal8Bit().constData(), &file);
    return file.st_ino;
}

// Lets this test program and the client program in as the browser "chrome".
class SessionVerifier final : public PortVerifierProtocol {
public:
    bool isValid(const QString& origin) override { return origin == SessionOrigin; }
    std::optional<QString> validatedBrowserName(const platform::ExecutableIdentity& running) override
    {
        if (running.inode == sessionInode(QStringLiteral("/proc/self/exe"))
            || running.inode == sessionInode(QStringLiteral(QUILLMAR_BROWSER_CLIENT))) {
            return QStringLiteral("chrome");
        }
        return std::nullopt;
    }
};

} // namespace

class TestBrowserClientSession : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<BridgeAccounts> m_accounts;
    std::unique_ptr<WebSocketServer> m_server;
    quint16 m_port = 0;

    std::unique_ptr<BrowserClient> connected()
    {
        auto client = std::make_unique<BrowserClient>(SessionOrigin);
        if (!client->connectTo(m_port)) {
            return nullptr;
        }
        return client;
    }

    // A list request sealed under `key`, sent as it is.
    static QString sealedList(const QByteArray& key)
    {
        const QByteArray nonce = BrowserCrypto::randomBytes(16);
        return QString::fromUtf8(QJsonDocument(
            QJsonObject { { "command", "list-vault-objects" }, { "senderId", "old" },
                { "data",
                    QJsonObject {
                        { "encryptedData", QString::fromLatin1(BrowserCrypto::seal(key, nonce, "{}").toBase64()) },
                        { "nonce", QString::fromLatin1(nonce.toBase64()) } } } })
                                     .toJson(QJsonDocument::Compact));
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<FakeWebService>();
        m_service->on("POST", QStringLiteral("/api/send-nonce"), FakeWebService::Response::envelope(0));
        m_accounts = std::make_unique<BridgeAccounts>();
        const std::shared_ptr<User> user = m_accounts->addUser(1);
        user->addKey(std::make_shared<Fob>(QStringLiteral("Desk"), user->id(),
            *SerialNumber::fromString(QStringLiteral("AA:BB:CC:DD:EE:01")), EncryptionKey(AESKey(QByteArray(32, 'k'))),
            0.0, FirmwareVersion(731)));
        user->passwordConfirmed();
        m_accounts->load(user,
            { { 1, webItem(QStringLiteral("ann"), QStringLiteral("https://shop.example.de")) },
                { 2, webItem(QStringLiteral("ann"), QStringLiteral("https://other.org")) } });

        auto defaults = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("session"));
        AuthenticateForBrowserExtension::Services authorisation;
        auto router = std::make_shared<BridgeCommandRouter>(
            BridgeCommandRouter::Services { m_accounts->store, std::make_shared<AppSettings>(defaults, defaults),
                m_accounts->cache, m_service->makeClient(), authorisation, [] {} });
        auto exchange = std::make_shared<AppAuthRequestHandler>(m_accounts->store,
            std::make_shared<NonceSender>(m_service->makeClient()),
            std::make_shared<LocalLockId>(std::make_shared<platform::MemoryKeychain>()));
        m_port = test::freeLocalPort();
        m_server = std::make_unique<WebSocketServer>(
            m_port, std::make_unique<platform::QtLocalWebSocketServer>(), std::make_shared<SessionVerifier>(),
            std::make_shared<PeerVerification>(std::make_shared<platform::ProcPeerProcessResolver>()),
            [exchange, router](const QString& browser, quint16 port, const platform::ExecutableIdentity&) {
                return std::make_shared<WebSocketHandler>(browser, port, exchange, router);
            },
            Clock::system());
        m_server->start();
        QVERIFY(m_server->isListening());
    }

    void cleanup() { m_server.reset(); }

    void exchangeThenCommands()
    {
        const auto client = connected();
        QVERIFY(client);
        const auto exchanged = client->exchange(QStringLiteral("5.0.0"));
        QVERIFY(exchanged);
        QCOMPARE(exchanged->status, 0);
        QCOMPARE(client->applicationPublicKey().size(), 65);
        QCOMPARE(exchanged->json().value(u"users").toArray().first().toObject().value(u"email").toString(),
            QStringLiteral("user1@example.com"));

        const auto listed = client->request(QStringLiteral("list-vault-objects"),
            QJsonObject { { "domains", QJsonArray { "https://www.example.de/login" } } }, QStringLiteral("tab-1"));
        QVERIFY(listed);
        QCOMPARE(listed->status, 0);
        QCOMPARE(listed->envelope.value(u"senderId").toString(), QStringLiteral("tab-1"));
        QCOMPARE(listed->json().value(u"credentials").toArray().size(), 1);
    }

    void failedExchangesNameTheCommandAndSender()
    {
        const auto client = connected();
        QVERIFY(client);
        const auto refused = client->exchange(QStringLiteral("4.9.9"), std::nullopt, QStringLiteral("tab-9"));
        QVERIFY(refused);
        QCOMPARE(refused->status, -130);
        QCOMPARE(refused->envelope.value(u"command").toString(), QStringLiteral("app-auth-request"));
        QCOMPARE(refused->envelope.value(u"senderId").toString(), QStringLiteral("tab-9"));
        QVERIFY(!client->sessionKey());
    }

    void aSecondExchangeReplacesTheKeyAndAFailedOneKeepsIt()
    {
        const auto client = connected();
        QVERIFY(client);
        QCOMPARE(client->exchange(QStringLiteral("5.0.0"))->status, 0);
        const QByteArray firstKey = *client->sessionKey();
        const QByteArray firstPoint = client->applicationPublicKey();

        // A refused exchange leaves the first key in place.
        QCOMPARE(client->exchange(QStringLiteral("5.0"))->status, -130);
        QCOMPARE(client->sendRaw(sealedList(firstKey))->status, 0);

        QCOMPARE(client->exchange(QStringLiteral("5.10.0"))->status, 0);
        QVERIFY(client->applicationPublicKey() != firstPoint);
        QVERIFY(*client->sessionKey() != firstKey);
        QCOMPARE(client->sendRaw(sealedList(firstKey))->status, -1);
        QCOMPARE(client->request(QStringLiteral("list-vault-objects"), QJsonObject {})->status, 0);
    }

    void theClientProgramSpeaksTheProtocol()
    {
        QProcess program;
        program.start(QStringLiteral(QUILLMAR_BROWSER_CLIENT),
            { QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--origin"), SessionOrigin,
                QStringLiteral("list"), QStringLiteral("shop.example.de"), QStringLiteral("usernames") });
        QSignalSpy finished(&program, &QProcess::finished);
        QVERIFY(finished.wait(20000));
        const QList<QByteArray> lines = program.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(lines.size(), 3);
        const QJsonObject listed = QJsonDocument::fromJson(lines.at(1)).object();
        QCOMPARE(listed.value(u"command").toString(), QStringLiteral("list-vault-objects"));
        QCOMPARE(listed.value(u"data").toObject().value(u"credentials").toArray().size(), 1);
        const QJsonObject names = QJsonDocument::fromJson(lines.at(2)).object();
        QCOMPARE(names.value(u"data").toObject().value(u"usernames").toArray(), QJsonArray { "ann" });
    }

    // The line the demo prints: a command's name after "list" is the next command, not a domain.
    void aCommandAfterListRunsAfterTheWholeList()
    {
        QProcess program;
        program.start(QStringLiteral(QUILLMAR_BROWSER_CLIENT),
            { QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--origin"), SessionOrigin,
                QStringLiteral("list"), QStringLiteral("usernames") });
        QSignalSpy finished(&program, &QProcess::finished);
        QVERIFY(finished.wait(20000));
        const QList<QByteArray> lines = program.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(QJsonDocument::fromJson(lines.at(1))
                     .object()
                     .value(u"data")
                     .toObject()
                     .value(u"credentials")
                     .toArray()
                     .size(),
            2);
        const QJsonObject names = QJsonDocument::fromJson(lines.at(2)).object();
        QCOMPARE(names.value(u"command").toString(), QStringLiteral("list-suggested-usernames"));
        QCOMPARE(names.value(u"data").toObject().value(u"usernames").toArray(), QJsonArray { "ann" });
    }

    // The demo's save line, then a change of a stored login, as the client program sends them.
    void theClientProgramSavesLogins()
    {
        m_service->on("POST", QStringLiteral("/api/log-event"), FakeWebService::Response::envelope(0));
        const auto& manager = m_accounts->managers.first();
        const std::shared_ptr<User> owner = m_accounts->store->users().first();
        manager->store->vaultObject(commandItemId(1))
            ->setUsers({ VaultUser(owner->id(), owner->email(), owner->name(), VaultUser::PermissionOptions::owner) });
        QProcess program;
        program.start(QStringLiteral(QUILLMAR_BROWSER_CLIENT),
            { QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--origin"), SessionOrigin,
                QStringLiteral("create"), QStringLiteral("-"), QStringLiteral("https://shop.example.com/login"),
                QStringLiteral("ann@example.com"), QStringLiteral("N3w-Pass"), QStringLiteral("update"),
                commandItemId(1).uuidString(), QStringLiteral("-"), QStringLiteral("https://shop.example.de/login"),
                QStringLiteral("ann"), QStringLiteral("Changed-Pass") });
        QSignalSpy finished(&program, &QProcess::finished);
        QVERIFY(finished.wait(20000));
        const QList<QByteArray> lines = program.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(lines.size(), 3);
        for (const QByteArray& line : lines.mid(1)) {
            QCOMPARE(QJsonDocument::fromJson(line).object().value(u"data").toObject(), QJsonObject {});
        }
        QCOMPARE(manager->created.size(), 1);
        const std::shared_ptr<VaultObject> made = manager->created.first();
        QCOMPARE(made->password(), QStringLiteral("N3w-Pass"));
        QCOMPARE(made->allCredWebs().first().url(), QStringLiteral("shop.example.com"));
        QCOMPARE(made->allCredWebs().first().navigateUrl(), QStringLiteral("https://shop.example.com/login"));
        // The form's fields carry what was typed into them, as a page's submitted form does.
        const QList<HTMLInputField> fields = made->allCredWebs().first().autofillData()->unclassifiedInputsData();
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields.at(0).value(), QStringLiteral("ann@example.com"));
        QCOMPARE(fields.at(1).value(), QStringLiteral("N3w-Pass"));
        QCOMPARE(manager->saved.size(), 1);
        QCOMPARE(manager->saved.first()->credId(), commandItemId(1));
        QCOMPARE(manager->saved.first()->password(), QStringLiteral("Changed-Pass"));
    }
};

QTEST_GUILESS_MAIN(TestBrowserClientSession)
#include "TestBrowserClientSession.moc"
