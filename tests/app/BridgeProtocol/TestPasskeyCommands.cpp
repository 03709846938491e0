#include <algorithm>
#include <mutex>

#include <sys/resource.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QTest>
#include <QThread>

#include "app/BridgeProtocol/BridgeCommandRouter.h"
#include "app/BridgeProtocol/PublicKeyCredentialCreationOptions.h"
#include "app/BridgeProtocol/PublicKeyCredentialRequestOptions.h"
#include "base/LogStore.h"
#include "base/QMLogger.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/Passkeys/AuthenticatorData.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/app/BridgeProtocol/BridgeCommandFixture.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/BrowserClient/WebAuthnCheck.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QueueDrained.h"
#include "tests/support/SettledCenter.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;
using namespace quillmar::test;

namespace {

const UserId AnnId = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const UserId BobId = *UserId::fromString(u"1c7a2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");
const QString Unknown = QStringLiteral("9f9f9f9f-0000-4000-8000-000000000000");
const QString StoredPasskeyId = QStringLiteral("11111111-2222-4333-8444-555555555555");

QJsonObject storedItem(const QString& passkeyHost, const QString& userHandle = QStringLiteral("dXNlcg=="))
{
    QJsonArray usages { QJsonObject { { "type", "credWeb" }, { "url", "shop.example.com" }, { "navigateUrl", "" } } };
    if (!passkeyHost.isEmpty()) {
        usages.append(QJsonObject { { "type", "credPasskey" }, { "id", StoredPasskeyId }, { "rpId", passkeyHost },
            { "userHandle", userHandle }, { "algorithm", -7 }, { "privateKey", "c2VjcmV0LWtleQ==" } });
    }
    return QJsonObject { { "type", "credBase" }, { "username", "ann" }, { "password", "pw" }, { "usages", usages },
        { "meta", QJsonArray {} } };
}

QJsonObject creation(const QJsonArray& algorithms, const QJsonValue& attestation = {})
{
    QJsonObject options { { "supportedAlgorithms", algorithms }, { "rpId", "shop.example.com" }, { "rpName", "Shop" },
        { "userHandle", "AQID" }, { "username", "ann@shop" }, { "origin", "https://shop.example.com" },
        { "clientDataHash", QString::fromLatin1(QByteArray(32, 'h').toBase64()) } };
    if (!attestation.isUndefined()) {
        options.insert(QStringLiteral("attestation"), attestation);
    }
    return options;
}

// A host name of exactly `length` characters under example.com, in labels that DNS allows.
QString hostOfLength(qsizetype length)
{
    QString host = QStringLiteral("example.com");
    while (host.size() < length) {
        const qsizetype room = length - host.size();
        // A label and its dot, leaving no room for a lone dot.
        qsizetype label = std::min<qsizetype>(63, room - 1);
        if (room - (label + 1) == 1) {
            --label;
        }
        host.prepend(QString(label, u'a') + u'.');
    }
    return host;
}

QByteArray bytesOf(const QJsonObject& reply, QStringView key)
{
    return QByteArray::fromBase64(reply.value(key).toString().toLatin1());
}

// The threads that the key-pair log lines came from while it is installed: each RSA key generated and
// each signature says so in the log, from where the work runs.
class KeyWorkThreads {
public:
    struct Line {
        QString text;
        QThread* thread;
        // The scheduling niceness of the thread the line came from.
        int niceness;
    };

    KeyWorkThreads() { s_previous = qInstallMessageHandler(&KeyWorkThreads::record); }
    ~KeyWorkThreads() { qInstallMessageHandler(s_previous); }

    QList<Line> lines() const
    {
        const std::lock_guard lock(s_mutex);
        return s_lines;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (QByteArrayView(context.category).endsWith(".KeyPair")) {
            const std::lock_guard lock(s_mutex);
            s_lines.append({ text, QThread::currentThread(), getpriority(PRIO_PROCESS, id_t(gettid())) });
        }
        s_previous(type, context, text);
    }

    static inline std::mutex s_mutex;
    static inline QList<Line> s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

// The passkey commands through the router, each account's real vault session and the fake web service.
class TestPasskeyCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInVault> m_vault;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<User> m_ann;
    std::shared_ptr<User> m_bob;
    std::shared_ptr<platform::MemorySettingsStore> m_defaults;
    std::unique_ptr<NotificationCenter> m_center;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<BridgeCommandRouter> m_router;

    // RSA work runs far below the test's own priority, so on a busy machine it may wait long for a core.
    QByteArray run(BrowserCommand command, const QJsonObject& payload)
    {
        return commandOutcome(
            *m_router->makeHandler(command, QStringLiteral("chrome")), commandPayload(payload), 120000);
    }

    QJsonObject runJson(BrowserCommand command, const QJsonObject& payload)
    {
        return QJsonDocument::fromJson(run(command, payload)).object();
    }

    QList<std::shared_ptr<VaultObject>> reloaded(const std::shared_ptr<User>& user)
    {
        return await(m_vault->managerOf(*user)->reloadAllVaultObject());
    }

    std::shared_ptr<VaultObject> shown(const std::shared_ptr<User>& user, const VaultObjectId& credId)
    {
        return m_vault->managerOf(*user)->vaultObjectStore()->vaultObject(credId);
    }

    // The event reports the service received, once `expected` of them arrived or five seconds passed:
    // the command does not await its report. Then the queued work runs on, and every report the client
    // began (it logs each request as it makes it) is waited for, so that one report too many shows.
    QStringList events(qsizetype expected)
    {
        const auto received = [this] { return m_vault->service().requestsTo(QStringLiteral("/api/log-event")).size(); };
        const auto begun = [] {
            return test::logLines(QMLogger::network().category(), LogLevel::Info)
                .filter(QStringLiteral("log-event"))
                .size();
        };
        (void)QTest::qWaitFor([&] { return received() >= expected; }, 5000);
        QObject context;
        (void)test::drained(&context, 3);
        (void)QTest::qWaitFor([&] { return received() >= begun(); }, 5000);
        QStringList names;
        for (const auto& request : m_vault->service().requestsTo(QStringLiteral("/api/log-event"))) {
            names.append(request.json().value(u"event").toString() + u' ' + request.json().value(u"userId").toString()
                + u' ' + request.json().value(u"additionalData").toObject().value(u"website_url").toString());
        }
        return names;
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_vault = std::make_unique<SignedInVault>();
        m_ann = m_vault->signIn(AnnId, QStringLiteral("ann@example.com"), QStringLiteral("Ann"));
        m_bob = m_vault->signIn(BobId, QStringLiteral("bob@example.com"), QStringLiteral("Bob"), 2);
        m_ann->passwordConfirmed();
        m_bob->passwordConfirmed();
        m_store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        m_store->addUser(m_ann);
        m_store->addUser(m_bob);
        m_store->setActiveUser(AnnId);
        m_defaults = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("passkey-commands"));
        m_center = std::make_unique<NotificationCenter>();
        m_clock = std::make_unique<ManualClock>();
        AuthenticateForBrowserExtension::Services authorisation;
        authorisation.notifications = m_center.get();
        authorisation.clock = m_clock.get();
        m_router = std::make_unique<BridgeCommandRouter>(
            BridgeCommandRouter::Services { m_store, std::make_shared<AppSettings>(m_defaults, m_defaults),
                m_vault->cache(), m_vault->client(), authorisation, [] {} });
    }

    void cleanup()
    {
        m_router.reset();
        m_store.reset();
        m_ann.reset();
        m_bob.reset();
        m_vault.reset();
    }

    void optionRecordsDecode_data()
    {
        QTest::addColumn<bool>("request");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("decodes");
        const QJsonObject required { { "supportedAlgorithms", QJsonArray { -7, -257 } }, { "rpId", "a.org" },
            { "rpName", "A" }, { "userHandle", "AQID" }, { "username", "ann" }, { "origin", "https://a.org" } };
        const auto with = [](QJsonObject object, const QString& key, const QJsonValue& value) {
            object.insert(key, value);
            return object;
        };
        QTest::newRow("the six required keys") << false << required << true;
        QTest::newRow("unknown algorithms kept")
            << false << with(required, "supportedAlgorithms", QJsonArray { -36, 3 }) << true;
        QTest::newRow("no algorithms") << false << with(required, "supportedAlgorithms", QJsonArray {}) << true;
        QTest::newRow("attestation null") << false << with(required, "attestation", QJsonValue::Null) << true;
        QTest::newRow("attestation in capitals") << false << with(required, "attestation", "DIRECT") << false;
        QTest::newRow("base64url user handle") << false << with(required, "userHandle", "a-b_") << false;
        QTest::newRow("algorithm as text")
            << false << with(required, "supportedAlgorithms", QJsonArray { "-7" }) << false;
        QTest::newRow("unlisted keys ignored") << false << with(required, "extensions", QJsonObject {}) << true;
        const QJsonObject request { { "rpId", "a.org" }, { "clientDataHash", "AQID" }, { "credId", Unknown },
            { "userId", Unknown }, { "other", 1 } };
        QTest::newRow("request options") << true << request << true;
        QJsonObject withoutUser = request;
        withoutUser.remove(QStringLiteral("userId"));
        QTest::newRow("request options without userId") << true << withoutUser << false;
    }

    void optionRecordsDecode()
    {
        QFETCH(bool, request);
        QFETCH(QJsonObject, body);
        QFETCH(bool, decodes);
        const QByteArray bytes = commandPayload(body);
        bool decoded = true;
        try {
            if (request) {
                json::decodeFromBytes<PublicKeyCredentialRequestOptions>(bytes);
            } else {
                const auto options = json::decodeFromBytes<PublicKeyCredentialCreationOptions>(bytes);
                QCOMPARE(options.userHandle, QByteArray::fromHex("010203"));
                QVERIFY(!options.attestation && !options.clientDataHash && !options.userId && !options.credId);
                QCOMPARE(options.supportedAlgorithms.size(), body.value(u"supportedAlgorithms").toArray().size());
                for (COSEAlgorithmIdentifier algorithm : options.supportedAlgorithms) {
                    const bool known = body.value(u"supportedAlgorithms").toArray().contains(-7);
                    QCOMPARE(algorithm == COSEAlgorithmIdentifier::unsupported, !known);
                }
            }
        } catch (const DecodingError&) {
            decoded = false;
        }
        QCOMPARE(decoded, decodes);
    }

    void createPicksTheFirstUsableAlgorithm_data()
    {
        QTest::addColumn<QJsonArray>("algorithms");
        QTest::addColumn<QJsonValue>("attestation");
        QTest::addColumn<QByteArray>("outcome");
        QTest::newRow("ES256") << QJsonArray { -7 } << QJsonValue() << QByteArray("-7");
        QTest::newRow("RS256 first") << QJsonArray { -257, -7 } << QJsonValue() << QByteArray("-257");
        QTest::newRow("Ed25519") << QJsonArray { -8 } << QJsonValue() << QByteArray("-8");
        QTest::newRow("Ed25519 with none") << QJsonArray { -8 } << QJsonValue("none") << QByteArray("-8");
        QTest::newRow("Ed25519 cannot attest directly")
            << QJsonArray { -8 } << QJsonValue("direct") << QByteArray("status -122");
        QTest::newRow("direct skips Ed25519") << QJsonArray { -8, -7 } << QJsonValue("direct") << QByteArray("-7");
        QTest::newRow("unknown number skipped") << QJsonArray { -36, -7 } << QJsonValue() << QByteArray("-7");
        QTest::newRow("none offered") << QJsonArray {} << QJsonValue() << QByteArray("status -122");
        QTest::newRow("only unknown") << QJsonArray { -36 } << QJsonValue() << QByteArray("status -122");
    }

    void createPicksTheFirstUsableAlgorithm()
    {
        QFETCH(QJsonArray, algorithms);
        QFETCH(QJsonValue, attestation);
        QFETCH(QByteArray, outcome);
        const QByteArray reply = run(BrowserCommand::createPasskey, creation(algorithms, attestation));
        if (outcome.startsWith("status")) {
            QCOMPARE(reply, outcome);
            QVERIFY(m_vault->vault().itemIds(AnnId).isEmpty());
            QCOMPARE(m_vault->requestsTo(QStringLiteral("create-vault-object")), 0);
            return;
        }
        const QJsonObject response = QJsonDocument::fromJson(reply).object();
        QCOMPARE(QByteArray::number(response.value(u"publicKeyAlgorithm").toInt()), outcome);
        const QList<std::shared_ptr<VaultObject>> items = reloaded(m_ann);
        QCOMPARE(items.size(), 1);
        const std::optional<CredPasskey> passkey = items.first()->passkey();
        QVERIFY(passkey);
        QCOMPARE(QByteArray::number(rawValue(passkey->algorithm())), outcome);
        QCOMPARE(passkey->credentialIdBytes(), std::optional<QByteArray>(bytesOf(response, u"credentialId")));
        QCOMPARE(passkey->userHandle(), QByteArray::fromHex("010203"));
        QCOMPARE(items.first()->username(), QStringLiteral("ann@shop"));
    }

    void createAnswersByAttestation_data()
    {
        QTest::addColumn<QJsonValue>("attestation");
        QTest::addColumn<bool>("attested");
        QTest::newRow("absent") << QJsonValue() << false;
        QTest::newRow("none") << QJsonValue("none") << false;
        QTest::newRow("indirect") << QJsonValue("indirect") << false;
        QTest::newRow("enterprise") << QJsonValue("enterprise") << false;
        QTest::newRow("direct") << QJsonValue("direct") << true;
    }

    void createAnswersByAttestation()
    {
        QFETCH(QJsonValue, attestation);
        QFETCH(bool, attested);
        const QJsonObject options = creation({ -7 }, attestation);
        const QJsonObject reply = runJson(BrowserCommand::createPasskey, options);
        QStringList keys { "authenticatorData", "credentialId", "publicKey", "publicKeyAlgorithm" };
        if (attested) {
            keys << "certificate"
                 << "signature";
            keys.sort();
        }
        QCOMPARE(reply.keys(), keys);
        const QByteArray data = bytesOf(reply, u"authenticatorData");
        QCOMPARE(data.left(32), QCryptographicHash::hash("shop.example.com", QCryptographicHash::Sha256));
        QCOMPARE(data.mid(32, 5).toHex(), QByteArray("5d00000000"));
        QCOMPARE(data.mid(37, 16), AuthenticatorData::aaguid().rawValue().toBytes());
        QCOMPARE(data.mid(53, 2).toHex(), QByteArray("0010"));
        QCOMPARE(data.mid(55, 16), bytesOf(reply, u"credentialId"));
        // Signature and certificate of a direct attestation, the COSE key, and the "none" object the
        // extension builds, as a relying party checks them.
        QCOMPARE(WebAuthnCheck::attestation(options, reply), QStringList {});
        QCOMPARE(events(1), QStringList { "passkey_created " + AnnId.uuidString() + " https://shop.example.com" });
    }

    void createSavesNothingItCannotAnswer()
    {
        QJsonObject options = creation({ -7 }, QStringLiteral("direct"));
        options.remove(QStringLiteral("clientDataHash"));
        QCOMPARE(run(BrowserCommand::createPasskey, options), QByteArray("error"));
        QCOMPARE(m_vault->requestsTo(QStringLiteral("create-vault-object")), 0);
        QVERIFY(events(0).isEmpty());
    }

    void createChoosesTheAccount_data()
    {
        QTest::addColumn<QJsonValue>("userId");
        QTest::addColumn<bool>("nobodyActive");
        QTest::addColumn<QString>("owner");
        QTest::newRow("active account") << QJsonValue() << false << AnnId.uuidString();
        QTest::newRow("named account") << QJsonValue(BobId.uuidString()) << false << BobId.uuidString();
        QTest::newRow("unknown account") << QJsonValue(Unknown) << false << QString();
        QTest::newRow("nobody active") << QJsonValue() << true << QString();
    }

    void createChoosesTheAccount()
    {
        QFETCH(QJsonValue, userId);
        QFETCH(bool, nobodyActive);
        QFETCH(QString, owner);
        if (nobodyActive) {
            // The first account becomes the active one whenever there is one.
            m_store->setUsers({});
        }
        // Locked: a new item needs nobody's consent.
        m_ann->invalidateAuthenticationState();
        QJsonObject options = creation({ -7 });
        if (!userId.isUndefined()) {
            options.insert(QStringLiteral("userId"), userId);
        }
        if (owner.isEmpty()) {
            QCOMPARE(run(BrowserCommand::createPasskey, options), QByteArray("status -21"));
            QCOMPARE(m_vault->requestsTo(QStringLiteral("create-vault-object")), 0);
            return;
        }
        QVERIFY(!runJson(BrowserCommand::createPasskey, options).isEmpty());
        QVERIFY(!runJson(BrowserCommand::createPasskey, options).isEmpty());
        const UserId ownerId = *UserId::fromString(owner);
        // Two requests, two items, each with its own passkey.
        QCOMPARE(m_vault->vault().itemIds(ownerId).size(), 2);
        QCOMPARE(m_vault->vault().itemIds(ownerId == AnnId ? BobId : AnnId).size(), 0);
        const QStringList reported = events(2);
        QCOMPARE(reported.size(), 2);
        QVERIFY(reported.first().startsWith("passkey_created " + owner));
    }

    void createStillAnswersWhenTheFetchFails()
    {
        m_vault->service().on("POST", QStringLiteral("/api/get-vault-object"), FakeWebService::Response::envelope(-1));
        const QJsonObject reply = runJson(BrowserCommand::createPasskey, creation({ -7 }));
        QCOMPARE(reply.value(u"publicKeyAlgorithm").toInt(), -7);
        QCOMPARE(m_vault->requestsTo(QStringLiteral("create-vault-object")), 1);
        QCOMPARE(m_vault->vault().itemIds(AnnId).size(), 1);
        QVERIFY(logLines(u"Vault").join(u'\n').contains(u"Failed to fetch the created vault object"));
    }

    void createReplacesThePasskeyOfANamedItem()
    {
        const VaultObjectId credId = m_vault->vault().addItem(BobId, storedItem(QStringLiteral("shop.example.com")));
        reloaded(m_ann);
        reloaded(m_bob);
        QJsonObject options = creation({ -7 });
        options.insert(QStringLiteral("credId"), credId.uuidString());
        options.insert(QStringLiteral("userHandle"), QStringLiteral("dXNlcg=="));
        options.insert(QStringLiteral("userId"), AnnId.uuidString());
        const QJsonObject reply = runJson(BrowserCommand::createPasskey, options);
        QCOMPARE(reply.value(u"publicKeyAlgorithm").toInt(), -7);

        QList<CredPasskey> passkeys;
        for (const std::shared_ptr<VaultObject>& item : reloaded(m_bob)) {
            for (const VaultUsage& usage : item->usages()) {
                if (const CredPasskey* passkey = usage.passkey()) {
                    passkeys.append(*passkey);
                }
            }
        }
        QCOMPARE(passkeys.size(), 1);
        QCOMPARE(passkeys.first().credentialIdBytes(), std::optional<QByteArray>(bytesOf(reply, u"credentialId")));
        QVERIFY(passkeys.first().id()->uuidString() != StoredPasskeyId);
        QCOMPARE(events(1), QStringList { "passkey_created " + BobId.uuidString() + " https://shop.example.com" });
    }

    void createOnANamedItemChangesNothingWhenRefused_data()
    {
        QTest::addColumn<QString>("passkeyHost");
        QTest::addColumn<QString>("userHandle");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<QByteArray>("outcome");
        QTest::newRow("another site's passkey") << "bank.example.com"
                                                << "AQID" << false << false << QByteArray("status -64");
        QTest::newRow("another user's passkey here") << "shop.example.com"
                                                     << "dXNlcg==" << false << false << QByteArray("status -64");
        QTest::newRow("read-only item") << ""
                                        << "AQID" << true << false << QByteArray("status -64");
        QTest::newRow("save refused") << ""
                                      << "AQID" << false << true << QByteArray("error");
    }

    void createOnANamedItemChangesNothingWhenRefused()
    {
        QFETCH(QString, passkeyHost);
        QFETCH(QString, userHandle);
        QFETCH(bool, readOnly);
        QFETCH(bool, saveFails);
        QFETCH(QByteArray, outcome);
        const VaultObjectId credId
            = m_vault->vault().addItem(readOnly ? BobId : AnnId, storedItem(passkeyHost, userHandle));
        if (readOnly) {
            m_vault->vault().shareItem(credId, AnnId, 3);
            m_store->setUsers({ m_ann });
        }
        if (saveFails) {
            m_vault->service().on(
                "POST", QStringLiteral("/api/update-vault-object"), FakeWebService::Response::envelope(-1));
        }
        reloaded(m_ann);
        const QJsonObject stored = shown(m_ann, credId)->decryptedVaultRawObject().rawDictionary();
        QJsonObject options = creation({ -7 });
        options.insert(QStringLiteral("credId"), credId.uuidString());
        QCOMPARE(run(BrowserCommand::createPasskey, options), outcome);
        // The item everyone shows is still the stored one.
        QCOMPARE(shown(m_ann, credId)->decryptedVaultRawObject().rawDictionary(), stored);
        QCOMPARE(m_vault->requestsTo(QStringLiteral("update-vault-object")), saveFails ? 1 : 0);
        QVERIFY(events(0).isEmpty());
    }

    void createRefusesWhatAPageMayNotStore_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("onNamedItem");
        QTest::addColumn<bool>("accepted");
        const auto handle
            = [](qsizetype bytes) { return QJsonValue(QString::fromLatin1(QByteArray(bytes, 'u').toBase64())); };
        const auto text = [](qsizetype characters) { return QJsonValue(QString(characters, u'n')); };
        QTest::newRow("rpId of 253 characters") << "rpId" << QJsonValue(hostOfLength(253)) << false << true;
        QTest::newRow("unlisted single label") << "rpId" << QJsonValue("localhost") << false << true;
        QTest::newRow("empty rpId") << "rpId" << QJsonValue("") << false << false;
        QTest::newRow("rpId of 254 characters") << "rpId" << QJsonValue(hostOfLength(254)) << false << false;
        QTest::newRow("rpId of 600 KB") << "rpId" << text(600 * 1024) << false << false;
        QTest::newRow("top-level domain") << "rpId" << QJsonValue("com") << false << false;
        QTest::newRow("top-level domain in capitals") << "rpId" << QJsonValue("COM") << false << false;
        QTest::newRow("top-level domain with a final dot") << "rpId" << QJsonValue("com.") << false << false;
        QTest::newRow("public suffix of two labels") << "rpId" << QJsonValue("co.uk") << false << false;
        QTest::newRow("private public suffix") << "rpId" << QJsonValue("github.io") << false << false;
        QTest::newRow("public suffix on a named item") << "rpId" << QJsonValue("co.uk") << true << false;
        QTest::newRow("lone dot") << "rpId" << QJsonValue(".") << false << false;
        QTest::newRow("top-level domain after a space") << "rpId" << QJsonValue(" com") << false << false;
        QTest::newRow("top-level domain before a space") << "rpId" << QJsonValue("com ") << false << false;
        QTest::newRow("empty label") << "rpId" << QJsonValue("a..b") << false << false;
        QTest::newRow("IP address") << "rpId" << QJsonValue("127.0.0.1") << false << false;
        QTest::newRow("IP address in hex") << "rpId" << QJsonValue("0x7f.0.0.1") << false << false;
        QTest::newRow("IP address in full-width digits") << "rpId" << QJsonValue("１２７.０.０.１") << false << false;
        QTest::newRow("IPv6 address") << "rpId" << QJsonValue("[::1]") << false << false;
        QTest::newRow("encoded label that does not decode") << "rpId" << QJsonValue("xn--zz.com") << false << false;
        QTest::newRow("joiner outside its context")
            << "rpId" << QJsonValue(QStringLiteral("exa\u200Dmple.com")) << false << false;
        QTest::newRow("encoded joiner outside its context")
            << "rpId" << QJsonValue("xn--example-j06c.com") << false << false;
        QTest::newRow("non-joiner outside its context")
            << "rpId" << QJsonValue(QStringLiteral("exa\u200Cmple.com")) << false << false;
        QTest::newRow("full-width top-level domain") << "rpId" << QJsonValue("ｃｏｍ") << false << false;
        QTest::newRow("user handle of 64 bytes") << "userHandle" << handle(64) << false << true;
        QTest::newRow("empty user handle") << "userHandle" << handle(0) << false << false;
        QTest::newRow("user handle of 65 bytes") << "userHandle" << handle(65) << false << false;
        QTest::newRow("user handle of 400 KB") << "userHandle" << handle(400 * 1024) << false << false;
        QTest::newRow("too long user handle on a named item") << "userHandle" << handle(65) << true << false;
        QTest::newRow("user name of 1,024 characters") << "username" << text(1024) << false << true;
        QTest::newRow("user name of 1,024 characters outside the BMP")
            << "username" << QJsonValue(QStringLiteral("\U0001F511").repeated(1024)) << false << true;
        QTest::newRow("user name of 1,025 characters") << "username" << text(1025) << false << false;
        QTest::newRow("user name of 600 KB") << "username" << text(600 * 1024) << false << false;
        QTest::newRow("display name of 1,024 characters") << "rpName" << text(1024) << false << true;
        QTest::newRow("display name of 1,025 characters") << "rpName" << text(1025) << false << false;
    }

    void createRefusesWhatAPageMayNotStore()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, onNamedItem);
        QFETCH(bool, accepted);
        QJsonObject options = creation({ -7 });
        options.insert(key, value);
        if (onNamedItem) {
            const VaultObjectId credId = m_vault->vault().addItem(Ann, storedItem(QString()));
            reloaded(m_ann);
            options.insert(QStringLiteral("credId"), credId.uuidString());
        }
        const QByteArray reply = run(BrowserCommand::createPasskey, options);
        const int saves = m_vault->requestsTo(QStringLiteral("create-vault-object"))
            + m_vault->requestsTo(QStringLiteral("update-vault-object"));
        if (!accepted) {
            QCOMPARE(reply, QByteArray("status -64"));
            QCOMPARE(saves, 0);
            QCOMPARE(m_vault->vault().itemIds(Ann).size(), onNamedItem ? 1 : 0);
            return;
        }
        QCOMPARE(QJsonDocument::fromJson(reply).object().value(u"publicKeyAlgorithm").toInt(), -7);
        QCOMPARE(saves, 1);
        const QList<std::shared_ptr<VaultObject>> items = reloaded(m_ann);
        QCOMPARE(items.size(), 1);
        // Kept whole: nothing accepted is cut short.
        const std::optional<CredPasskey> passkey = items.first()->passkey();
        QVERIFY(passkey);
        QCOMPARE(passkey->rpId(), options.value(u"rpId").toString());
        QCOMPARE(passkey->userHandle(), QByteArray::fromBase64(options.value(u"userHandle").toString().toLatin1()));
        QCOMPARE(items.first()->username(), options.value(u"username").toString());
    }

    // A page's relying party is kept, and hashed into the reply, as the browser reads it.
    void createKeepsTheRelyingPartyAsABrowserReadsIt_data()
    {
        QTest::addColumn<QString>("rpId");
        QTest::addColumn<QString>("stored");
        QTest::newRow("full-width letters") << "ｅｘａｍｐｌｅ.com"
                                            << "example.com";
        QTest::newRow("ideographic full stop") << "example。com"
                                               << "example.com";
        QTest::newRow("capitals") << "Shop.Example.COM"
                                  << "shop.example.com";
        QTest::newRow("international name") << "bücher.example"
                                            << "xn--bcher-kva.example";
        QTest::newRow("encoded international name") << "XN--BCHER-KVA.example"
                                                    << "xn--bcher-kva.example";
        QTest::newRow("joiner after a virama")
            << QStringLiteral("\u0915\u094D\u200D\u0937.example") << "xn--11b2ezcw70k.example";
        QTest::newRow("non-joiner between joining letters")
            << QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645.example")
            << "xn--mgbn2ecje63gr19l.example";
    }
    void createKeepsTheRelyingPartyAsABrowserReadsIt()
    {
        QFETCH(QString, rpId);
        QFETCH(QString, stored);
        QJsonObject options = creation({ -7 });
        options.insert(QStringLiteral("rpId"), rpId);
        const QJsonObject reply = runJson(BrowserCommand::createPasskey, options);
        QJsonObject asRead = options;
        asRead.insert(QStringLiteral("rpId"), stored);
        QCOMPARE(WebAuthnCheck::attestation(asRead, reply), QStringList {});
        const QList<std::shared_ptr<VaultObject>> items = reloaded(m_ann);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->passkey()->rpId(), stored);
        // The page that made it finds it again, asking as it did when it registered.
        const QJsonArray listed = runJson(BrowserCommand::listVaultObjects, QJsonObject { { "rpId", rpId } })
                                      .value(u"credentials")
                                      .toArray();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().toObject().value(u"credId").toString(), items.first()->credId().uuidString());
    }

    void createOnAnItemNoLoadedVaultHolds()
    {
        QJsonObject options = creation({ -7 });
        // Held by the service, but no vault is loaded here.
        options.insert(QStringLiteral("credId"), m_vault->vault().addItem(AnnId, storedItem(QString())).uuidString());
        QCOMPARE(run(BrowserCommand::createPasskey, options), QByteArray("status -121"));
        options.insert(QStringLiteral("credId"), Unknown);
        reloaded(m_ann);
        QCOMPARE(run(BrowserCommand::createPasskey, options), QByteArray("status -121"));
    }

    void loginSignsWithTheRegisteredPasskey_data()
    {
        QTest::addColumn<int>("algorithm");
        QTest::addColumn<int>("hashLength");
        QTest::newRow("ES256") << -7 << 32;
        QTest::newRow("RS256") << -257 << 32;
        QTest::newRow("Ed25519") << -8 << 32;
        QTest::newRow("ES256, a short hash") << -7 << 5;
        QTest::newRow("ES256, a long hash") << -7 << 100;
    }

    void loginSignsWithTheRegisteredPasskey()
    {
        QFETCH(int, algorithm);
        QFETCH(int, hashLength);
        const QJsonObject options = creation({ algorithm });
        const QJsonObject registered = runJson(BrowserCommand::createPasskey, options);
        QCOMPARE(WebAuthnCheck::attestation(options, registered), QStringList {});
        const VaultObjectId credId = m_vault->vault().itemIds(AnnId).first();
        reloaded(m_ann);
        const QByteArray hash(hashLength, 'c');
        const QJsonObject request { { "rpId", "shop.example.com" },
            { "clientDataHash", QString::fromLatin1(hash.toBase64()) }, { "credId", credId.uuidString() },
            { "userId", AnnId.uuidString() } };
        const QJsonObject first = runJson(BrowserCommand::loginWithPasskey, request);
        const QJsonObject second = runJson(BrowserCommand::loginWithPasskey, request);
        const QByteArray data = bytesOf(first, u"authenticatorData");
        QCOMPARE(data,
            QCryptographicHash::hash("shop.example.com", QCryptographicHash::Sha256)
                + QByteArray::fromHex("1d00000000"));
        QCOMPARE(bytesOf(second, u"authenticatorData"), data);
        QCOMPARE(bytesOf(first, u"credentialId"), bytesOf(registered, u"credentialId"));
        QCOMPARE(bytesOf(first, u"userHandle"), QByteArray::fromHex("010203"));
        QCOMPARE(
            WebAuthnCheck::assertion(request, first, WebAuthnCheck::registration(options, registered)), QStringList {});
        QCOMPARE(WebAuthnCheck::assertion(request, second, WebAuthnCheck::registration(options, registered)),
            QStringList {});
    }

    void loginSignsForTheStoredRpIdWhateverTheCaseAsked_data()
    {
        QTest::addColumn<QString>("registered");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("stored"); // as the browser read it when it registered
        QTest::newRow("asked in capitals") << "shop.example.com"
                                           << "Shop.Example.COM"
                                           << "shop.example.com";
        QTest::newRow("registered in capitals") << "Shop.Example.com"
                                                << "shop.example.com"
                                                << "shop.example.com";
        QTest::newRow("an international name") << "bücher.example"
                                               << "bücher.example"
                                               << "xn--bcher-kva.example";
        QTest::newRow("asked in full-width letters") << "shop.example.com"
                                                     << "ｓｈｏｐ.example.com"
                                                     << "shop.example.com";
    }

    void loginSignsForTheStoredRpIdWhateverTheCaseAsked()
    {
        QFETCH(QString, registered);
        QFETCH(QString, asked);
        QFETCH(QString, stored);
        QJsonObject options = creation({ -7 });
        options.insert(QStringLiteral("rpId"), registered);
        const QJsonObject registration = runJson(BrowserCommand::createPasskey, options);
        reloaded(m_ann);
        const QJsonObject request { { "rpId", asked }, { "clientDataHash", "AQID" },
            { "credId", m_vault->vault().itemIds(Ann).first().uuidString() }, { "userId", Ann.uuidString() } };

        const QJsonObject reply = runJson(BrowserCommand::loginWithPasskey, request);

        QCOMPARE(bytesOf(reply, u"authenticatorData").left(32),
            QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256));
        // The relying party checks the assertion against the id it registered.
        QJsonObject asRegistered = request;
        asRegistered.insert(QStringLiteral("rpId"), stored);
        options.insert(QStringLiteral("rpId"), stored);
        QCOMPARE(WebAuthnCheck::assertion(asRegistered, reply, WebAuthnCheck::registration(options, registration)),
            QStringList {});
    }

    void loginRefusesBeforeAskingAnybody_data()
    {
        QTest::addColumn<QString>("passkeyHost");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QByteArray>("outcome");
        QTest::newRow("unknown account") << "shop.example.com" << AnnId.uuidString() << Unknown
                                         << QByteArray("status -21");
        QTest::newRow("another account's item")
            << "shop.example.com" << BobId.uuidString() << AnnId.uuidString() << QByteArray("status -121");
        QTest::newRow("no passkey") << "" << AnnId.uuidString() << AnnId.uuidString() << QByteArray("status -121");
        QTest::newRow("another site's passkey")
            << "bank.example.com" << AnnId.uuidString() << AnnId.uuidString() << QByteArray("status -121");
    }

    void loginRefusesBeforeAskingAnybody()
    {
        QFETCH(QString, passkeyHost);
        QFETCH(QString, owner);
        QFETCH(QString, userId);
        QFETCH(QByteArray, outcome);
        const VaultObjectId credId = m_vault->vault().addItem(*UserId::fromString(owner), storedItem(passkeyHost));
        reloaded(m_ann);
        reloaded(m_bob);
        // Locked: a request that went on would open the password window.
        m_ann->invalidateAuthenticationState();
        int windows = 0;
        const ObservationToken token = m_center->observe(AppNotifications::openAuthenticationWindow.toString(), this,
            [&windows](const Notification&) { ++windows; });
        QCOMPARE(run(BrowserCommand::loginWithPasskey,
                     { { "rpId", "shop.example.com" }, { "clientDataHash", "AQID" }, { "credId", credId.uuidString() },
                         { "userId", userId } }),
            outcome);
        QVERIFY(test::settled(*m_center));
        QCOMPARE(windows, 0);
    }

    // Making an RSA key and signing with it take milliseconds each, which the window would show as a
    // freeze: both run on another thread, below the window thread's priority, the replies unchanged
    // (the relying party's checks pass).
    void rsaWorkLeavesTheWindowThread()
    {
        const KeyWorkThreads threads;
        const QJsonObject options = creation({ -257 }, QStringLiteral("direct"));
        const QJsonObject registered = runJson(BrowserCommand::createPasskey, options);
        QCOMPARE(WebAuthnCheck::attestation(options, registered), QStringList {});
        reloaded(m_ann);
        const QJsonObject request { { "rpId", "shop.example.com" },
            { "clientDataHash", QString::fromLatin1(QByteArray(32, 'c').toBase64()) },
            { "credId", m_vault->vault().itemIds(Ann).first().uuidString() }, { "userId", Ann.uuidString() } };
        const QJsonObject assertion = runJson(BrowserCommand::loginWithPasskey, request);
        QCOMPARE(WebAuthnCheck::assertion(request, assertion, WebAuthnCheck::registration(options, registered)),
            QStringList {});

        // Whatever niceness the tests run at (a user's `nice`, a CI runner's): a window already at the
        // lowest priority leaves nothing lower for the work.
        const int windowNiceness = getpriority(PRIO_PROCESS, id_t(gettid()));
        const bool lowerExists = windowNiceness < 19;
        QStringList competingWithTheWindow;
        int generated = 0;
        int signatures = 0;
        for (const KeyWorkThreads::Line& line : threads.lines()) {
            generated += line.text.contains(u"Generating") ? 1 : 0;
            signatures += line.text.contains(u"signature") ? 1 : 0;
            if (line.thread == QThread::currentThread() || line.niceness < windowNiceness
                || (lowerExists && line.niceness == windowNiceness)) {
                competingWithTheWindow.append(line.text);
            }
        }
        QCOMPARE(competingWithTheWindow, QStringList {});
        QCOMPARE(generated, 1);
        // The attestation statement's and the assertion's.
        QCOMPARE(signatures, 2);
    }

    void loginAsksThePhoneKeyWhenMfaIsOn()
    {
        runJson(BrowserCommand::createPasskey, creation({ -7 }));
        reloaded(m_ann);
        m_defaults->setValue(SettingsKeys::mfaEnabled, true);
        // Only a fob is paired: no phone key could approve.
        QCOMPARE(run(BrowserCommand::loginWithPasskey,
                     { { "rpId", "shop.example.com" }, { "clientDataHash", "AQID" },
                         { "credId", m_vault->vault().itemIds(AnnId).first().uuidString() },
                         { "userId", AnnId.uuidString() } }),
            QByteArray("status -204"));
    }
};

QTEST_GUILESS_MAIN(TestPasskeyCommands)
#include "TestPasskeyCommands.moc"
