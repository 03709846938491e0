#include <QJsonArray>
#include <QTest>

#include "app/BridgeProtocol/BridgeCommandRouter.h"
#include "app/Shell/BoolBox.h"
#include "base/LogStore.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Vault/VaultMeta.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "app/BridgeProtocol/BridgeAuthorisationKeys.h"
#include "tests/app/BridgeProtocol/BridgeCommandFixture.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;
using namespace quillmar::test;

namespace {

const UserId Ann = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const UserId Bob = *UserId::fromString(u"1c7a2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");
const QString Page = QStringLiteral("https://shop.example.com/login");

QJsonObject field(const QString& id, const QString& value = QString())
{
    return QJsonObject { { "id", id }, { "type", "text" }, { "value", value } };
}

QJsonObject autofill(const QJsonArray& fields)
{
    return QJsonObject { { "unclassifiedInputsData", fields } };
}

QJsonObject web(const QString& url, const std::optional<QJsonObject>& autofillData = std::nullopt)
{
    QJsonObject usage { { "type", "credWeb" }, { "url", url },
        { "navigateUrl", QStringLiteral("https://%1/in").arg(url) } };
    if (autofillData) {
        usage.insert(QStringLiteral("autofillData"), *autofillData);
    }
    return usage;
}

// A stored login with the given usages (and, besides, a note, a one-time password and a passkey).
QJsonObject storedLogin(QJsonArray usages, bool twoFactor = false)
{
    usages.append(QJsonObject { { "type", "credOTPAuth" }, { "uri", "otpauth://totp/shop?secret=JBSWY3DPEHPK3PXP" } });
    usages.append(passkeyUsage(QStringLiteral("shop.example.com")));
    QJsonArray meta { QJsonObject { { "type", "note" }, { "data", QJsonObject { { "note", "door code 1234" } } } } };
    if (twoFactor) {
        meta.append(QJsonObject { { "type", "2fa" }, { "data", QJsonObject { { "enabled", true } } } });
    }
    return QJsonObject { { "type", "credBase" }, { "username", "ann" }, { "password", "old" }, { "usages", usages },
        { "meta", meta } };
}

} // namespace

// Saving a submitted login through the encrypted bridge, on each account's real vault session against
// the fake web service.
class TestCreateVaultObject : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInVault> m_vault;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<User> m_ann;
    std::shared_ptr<User> m_bob;
    std::unique_ptr<NotificationCenter> m_center;
    std::unique_ptr<BridgeCommandRouter> m_router;
    QStringList m_windows;
    std::vector<ObservationToken> m_tokens;
    std::vector<std::unique_ptr<WebSocketRequestHandler>> m_handlers;

    std::shared_ptr<PendingCommand> start(BrowserCommand command, const QJsonObject& body)
    {
        auto pending = std::make_shared<PendingCommand>();
        // Kept while it runs, as the connection keeps it.
        m_handlers.push_back(m_router->makeHandler(command, QStringLiteral("chrome")));
        runCommand(m_handlers.back()->handle(commandPayload(body)), pending);
        return pending;
    }

    // The reply, or how it failed ("status N", "decoding error", "other error"), of a command nobody
    // has to answer.
    QByteArray run(BrowserCommand command, const QJsonObject& body)
    {
        const auto pending = start(command, body);
        (void)QTest::qWaitFor([&] { return pending->done; }, 10000);
        return outcome(*pending);
    }

    static QByteArray outcome(const PendingCommand& pending)
    {
        if (!pending.done) {
            return "still waiting";
        }
        if (pending.status) {
            return "status " + QByteArray::number(*pending.status);
        }
        if (pending.other) {
            try {
                std::rethrow_exception(pending.other);
            } catch (const DecodingError&) {
                return "decoding error";
            } catch (...) {
                return "other error";
            }
        }
        return pending.reply.value_or("no reply");
    }

    static QJsonObject login(const UserId& userId, const QJsonArray& fields = { field("email"), field("pass") })
    {
        return QJsonObject { { "userId", userId.uuidString() }, { "title", "Shop" }, { "url", Page },
            { "username", "ann@example.com" }, { "password", "n3w" }, { "inputFields", fields } };
    }

    static QJsonObject withId(QJsonObject body, const VaultObjectId& credId)
    {
        body.insert(QStringLiteral("credId"), credId.uuidString());
        return body;
    }

    std::shared_ptr<VaultObject> shown(const std::shared_ptr<User>& user, const VaultObjectId& credId)
    {
        return m_vault->managerOf(*user)->vaultObjectStore()->vaultObject(credId);
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_vault = std::make_unique<SignedInVault>();
        m_ann = m_vault->signIn(Ann, QStringLiteral("ann@example.com"), QStringLiteral("Ann"));
        m_bob = m_vault->signIn(Bob, QStringLiteral("bob@example.com"), QStringLiteral("Bob"), 2);
        m_store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        m_store->addUser(m_ann);
        m_store->addUser(m_bob);
        m_store->setActiveUser(Ann);
        m_center = std::make_unique<NotificationCenter>();
        auto defaults = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("create-vault-object"));
        AuthenticateForBrowserExtension::Services authorisation;
        authorisation.notifications = m_center.get();
        m_router = std::make_unique<BridgeCommandRouter>(
            BridgeCommandRouter::Services { m_store, std::make_shared<AppSettings>(defaults, defaults),
                m_vault->cache(), m_vault->client(), authorisation, [] {} });
        m_windows.clear();
        m_tokens.clear();
        for (QStringView name :
            { AppNotifications::openAuthenticationWindow, AppNotifications::openConfirmPINWindow }) {
            m_tokens.push_back(m_center->observe(
                name.toString(), this, [this](const Notification& notification) { m_windows << notification.name; }));
        }
    }

    void cleanup()
    {
        m_handlers.clear();
        m_router.reset();
        m_store.reset();
        m_ann.reset();
        m_bob.reset();
        m_vault.reset();
    }

    void createMakesOneWebUsageWithoutAsking()
    {
        // Locked, and the command named for updates: without "credId" it creates all the same.
        QJsonObject body = login(Bob);
        body.insert(QStringLiteral("note"), QStringLiteral("not stored"));
        QCOMPARE(run(BrowserCommand::updateVaultObject, body), QByteArray("{}"));
        QVERIFY(m_windows.isEmpty());
        QVERIFY(m_vault->vault().itemIds(Ann).isEmpty());
        const QList<VaultObjectId> ids = m_vault->vault().itemIds(Bob);
        QCOMPARE(ids.size(), 1);
        const std::shared_ptr<VaultObject> item = m_vault->reloaded(*m_bob, ids.first());
        QCOMPARE(item->username(), QStringLiteral("ann@example.com"));
        QCOMPARE(item->password(), QStringLiteral("n3w"));
        QVERIFY(item->note().value_or(QString()).isEmpty());
        QVERIFY(!item->is2FAEnabled());
        QCOMPARE(item->allCredWebs(),
            QList<CredWeb> {
                CredWeb(QStringLiteral("Shop"), Page, AutofillData(autofill({ field("email"), field("pass") }))) });
        QCOMPARE(m_vault->loggedEvents(),
            (QStringList {
                QStringLiteral("website_registration ") + Page, QStringLiteral("password_creation ") + Page }));
    }

    void aCreatedItemThatCannotBeFetchedIsStillSaved()
    {
        m_vault->vault().failNext(QStringLiteral("get-vault-object"), -1);
        QCOMPARE(run(BrowserCommand::createVaultObject, login(Ann)), QByteArray("{}"));
        // Once: the extension was told it is saved and will not send it again.
        QCOMPARE(m_vault->vault().itemIds(Ann).size(), 1);
        QCOMPARE(m_vault->requestsTo(QStringLiteral("create-vault-object")), 1);
        QVERIFY(logLines(u"Vault", LogLevel::Error).contains(u"Failed to fetch the created vault object <private>"_qs));
        QCOMPARE(m_vault->loggedEvents().size(), 2);
    }

    void updateAsksFirst_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("twoFactor");
        QTest::addColumn<QStringList>("windows");
        QTest::newRow("unlocked") << false << false << QStringList {};
        QTest::newRow("locked: vault password") << true << false << QStringList { "openAuthenticationWindow" };
        QTest::newRow("PIN-protected item") << false << true << QStringList { "openConfirmPINWindow" };
    }

    void updateAsksFirst()
    {
        QFETCH(bool, locked);
        QFETCH(bool, twoFactor);
        QFETCH(QStringList, windows);
        const VaultObjectId credId = m_vault->vault().addItem(Ann, storedLogin({ web("shop.example.com") }, twoFactor));
        const std::shared_ptr<VaultObject> before = m_vault->reloaded(*m_ann, credId);
        if (!locked) {
            m_ann->passwordConfirmed();
        }
        m_ann->setTwoFactorPINStatus(User::TwoFactorPINStatus::set);
        // Sent as a create: "credId" makes it an update.
        const auto pending = start(BrowserCommand::createVaultObject, withId(login(Ann), credId));
        QTRY_COMPARE(m_windows, windows);
        QCOMPARE(m_vault->requestsTo(QStringLiteral("update-vault-object")), 0);
        if (locked) {
            m_ann->passwordConfirmed();
            m_center->post(BridgeAuthorisationKeys::notificationUserWindowDidDismiss.toString(), m_ann.get());
        }
        if (twoFactor) {
            m_center->post(AppNotifications::pinConfirmed.toString(), new BoolBox(true, m_center.get()),
                { { AppNotifications::pinConfirmedUserId.toString(), Ann.uuidString() } });
        }
        QTRY_VERIFY_WITH_TIMEOUT(pending->done, 10000);
        QCOMPARE(outcome(*pending), QByteArray("{}"));

        const std::shared_ptr<VaultObject> after = m_vault->reloaded(*m_ann, credId);
        QCOMPARE(after->username(), QStringLiteral("ann@example.com"));
        QCOMPARE(after->password(), QStringLiteral("n3w"));
        // The title is the first website's name; everything else stays.
        QCOMPARE(after->allCredWebs().first().url(), QStringLiteral("Shop"));
        QCOMPARE(after->is2FAEnabled(), twoFactor);
        QCOMPARE(after->note(), before->note());
        QCOMPARE(after->OTPAuthURI(), before->OTPAuthURI());
        QCOMPARE(after->passkey()->rpId(), QStringLiteral("shop.example.com"));
        QCOMPARE(m_vault->loggedEvents(), QStringList { QStringLiteral("password_update ") + Page });
    }

    void updateMergesTheFormIntoOneWebsite_data()
    {
        QTest::addColumn<QJsonArray>("usages");
        QTest::addColumn<QJsonArray>("fields");
        QTest::addColumn<QJsonArray>("expected");
        const QJsonArray known { field("email"), field("pass") };
        QTest::newRow("known fields: usages as they were")
            << QJsonArray { web("shop.example.com", autofill(known)) } << known
            << QJsonArray { web("shop.example.com", autofill(known)) };
        QTest::newRow("the first website the fields change")
            << QJsonArray { web("a.example.com", autofill({ field("email") })), web("b.example.com", autofill(known)),
                   web("c.example.com", autofill(known)) }
            << QJsonArray { field("pass", "typed") }
            << QJsonArray { web("a.example.com", autofill({ field("email") })),
                   web("b.example.com", autofill({ field("email"), field("pass", "typed") })),
                   web("c.example.com", autofill(known)) };
        QTest::newRow("no form data anywhere: the first website gets it")
            << QJsonArray { web("a.example.com"), web("b.example.com") } << known
            << QJsonArray { web("a.example.com", autofill(known)), web("b.example.com") };
    }

    void updateMergesTheFormIntoOneWebsite()
    {
        QFETCH(QJsonArray, usages);
        QFETCH(QJsonArray, fields);
        QFETCH(QJsonArray, expected);
        const VaultObjectId credId = m_vault->vault().addItem(Ann, storedLogin(usages));
        m_vault->reloaded(*m_ann, credId);
        m_ann->passwordConfirmed();
        QJsonObject body = withId(login(Ann, fields), credId);
        // The title names the first website as it is, so only the form data can differ.
        body.insert(QStringLiteral("title"), usages.first().toObject().value(u"url"));
        QCOMPARE(run(BrowserCommand::updateVaultObject, body), QByteArray("{}"));
        QList<CredWeb> webs;
        for (const QJsonValue& usage : expected) {
            webs.append(CredWeb(usage.toObject()));
        }
        QCOMPARE(m_vault->reloaded(*m_ann, credId)->allCredWebs(), webs);
        QCOMPARE(m_vault->loggedEvents(), QStringList { QStringLiteral("password_update ") + Page });
    }

    void updateKeepsTheReplacedPassword_data()
    {
        QTest::addColumn<QJsonArray>("history");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("expected");
        const auto entry = [](const QString& password, qint64 changedTime) {
            return QJsonObject { { "username", "ann" }, { "password", password }, { "changedTime", changedTime } };
        };
        QTest::newRow("never written down") << QJsonArray {} << "ann@example.com"
                                            << "n3w" << QStringList { "ann@example.com/n3w", "ann/old" };
        QTest::newRow("already the newest entry")
            << QJsonArray { entry("old", 1'700'000'000'000), entry("older", 1'600'000'000'000) } << "ann@example.com"
            << "n3w" << QStringList { "ann@example.com/n3w", "ann/old", "ann/older" };
        QTest::newRow("same login: nothing added") << QJsonArray {} << "ann"
                                                   << "old" << QStringList {};
    }

    // The password the page replaces stays in the item's history, once, behind the new one.
    void updateKeepsTheReplacedPassword()
    {
        QFETCH(QJsonArray, history);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QStringList, expected);
        QJsonObject stored = storedLogin({ web("shop.example.com") });
        if (!history.isEmpty()) {
            QJsonArray meta = stored.value(u"meta").toArray();
            meta.append(QJsonObject { { "type", "credentialHistory" }, { "data", history } });
            stored.insert(QStringLiteral("meta"), meta);
        }
        const VaultObjectId credId = m_vault->vault().addItem(Ann, stored);
        QVERIFY(m_vault->reloaded(*m_ann, credId));
        m_ann->passwordConfirmed();
        QJsonObject body = withId(login(Ann), credId);
        body.insert(QStringLiteral("username"), username);
        body.insert(QStringLiteral("password"), password);
        QCOMPARE(run(BrowserCommand::updateVaultObject, body), QByteArray("{}"));

        const std::shared_ptr<VaultObject> after = m_vault->reloaded(*m_ann, credId);
        QCOMPARE(after->password(), password);
        QStringList credentials;
        if (const auto record = firstMeta<VaultMeta::PasswordHistory>(after->meta())) {
            for (const PasswordHistoryItem& entry : record->history()) {
                credentials.append(entry.username() + u'/' + entry.password());
            }
        }
        QCOMPARE(credentials, expected);
    }

    void updateRefusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("unknown account") << "userId" << QByteArray("status -21");
        QTest::newRow("unknown item") << "credId" << QByteArray("status -64");
        QTest::newRow("vault not loaded") << "unloaded" << QByteArray("status -64");
        QTest::newRow("read-only item") << "shared" << QByteArray("status -64");
        QTest::newRow("note not a text") << "note" << QByteArray("decoding error");
        QTest::newRow("the service refuses") << "refused" << QByteArray("other error");
    }

    void updateRefusals()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, answer);
        VaultObjectId credId = m_vault->vault().addItem(Ann, storedLogin({ web("shop.example.com") }));
        if (change == u"shared") {
            credId = m_vault->vault().addItem(Bob, storedLogin({ web("shop.example.com") }));
            m_vault->vault().shareItem(credId, Ann, 3);
        }
        if (change != u"unloaded") {
            QVERIFY(m_vault->reloaded(*m_ann, credId));
        }
        m_ann->passwordConfirmed();
        QJsonObject body = withId(login(Ann), credId);
        if (change == u"userId") {
            body.insert(QStringLiteral("userId"), QStringLiteral("9f9f9f9f-0000-4000-8000-000000000000"));
        } else if (change == u"credId") {
            body.insert(QStringLiteral("credId"), QStringLiteral("9f9f9f9f-0000-4000-8000-000000000000"));
        } else if (change == u"note") {
            body.insert(QStringLiteral("note"), 7);
        } else if (change == u"refused") {
            m_vault->vault().failNext(QStringLiteral("update-vault-object"), -1);
        }
        QCOMPARE(run(BrowserCommand::updateVaultObject, body), answer);
        QVERIFY(m_windows.isEmpty());
        QCOMPARE(m_vault->requestsTo(QStringLiteral("update-vault-object")), change == u"refused" ? 1 : 0);
        QVERIFY(m_vault->loggedEvents().isEmpty());
        if (change == u"refused") {
            // The shown item waits for the vault's word, which never came.
            QCOMPARE(shown(m_ann, credId)->username(), QStringLiteral("ann"));
            QCOMPARE(shown(m_ann, credId)->password(), QStringLiteral("old"));
        }
    }
};

QTEST_GUILESS_MAIN(TestCreateVaultObject)
#include "TestCreateVaultObject.moc"
