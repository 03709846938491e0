#include <QJsonArray>
#include <QTest>

#include "app/BridgeProtocol/BridgeAuthorisationKeys.h"
#include "app/BridgeProtocol/PinAttemptLimiter.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/SaveVaultObjectP2Handler.h"
#include "app/Shell/BoolBox.h"
#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Vault/VaultMeta.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SignedInVault.h"
#include "tests/support/PendingLegacyCommand.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::ManualClock;

namespace {

const UserId LegacyAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const UserId LegacyBob = *UserId::fromString(u"1c7a2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");

QJsonObject storedLogin()
{
    return QJsonObject { { "type", "credBase" }, { "username", "ann" }, { "password", "old" },
        { "usages",
            QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", "shop.example.com" },
                             { "navigateUrl", "https://shop.example.com/login" } },
                QJsonObject { { "type", "credOTPAuth" }, { "uri", "otpauth://totp/shop?secret=JBSWY3DPEHPK3PXP" } },
                QJsonObject { { "type", "credPasskey" }, { "id", "11111111-2222-4333-8444-555555555555" },
                    { "rpId", "shop.example.com" }, { "userHandle", "dXNlcg==" }, { "algorithm", -7 },
                    { "privateKey", "c2VjcmV0LWtleQ==" } } } },
        { "meta",
            QJsonArray { QJsonObject { { "type", "2fa" }, { "data", QJsonObject { { "enabled", true } } } },
                QJsonObject { { "type", "note" }, { "data", QJsonObject { { "note", "door code 1234" } } } } } } };
}

QByteArray frame(const QJsonObject& body)
{
    return QJsonDocument(QJsonObject { { "command", "save-vault-object-p2" }, { "data", body } })
        .toJson(QJsonDocument::Compact);
}

// The credentials the item's history holds, newest first, as "user/password".
QStringList credentialHistory(const VaultObject& item)
{
    QStringList entries;
    if (const auto history = firstMeta<VaultMeta::PasswordHistory>(item.meta())) {
        for (const PasswordHistoryItem& entry : history->sortedHistory()) {
            entries.append(entry.username() + u'/' + entry.password());
        }
    }
    return entries;
}

} // namespace

// The second save step through each account's real vault session against the fake web service.
class TestLegacySaveCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<User> m_ann;
    std::shared_ptr<User> m_bob;
    std::unique_ptr<NotificationCenter> m_center;
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<PinAttemptLimiter> m_pinAttempts;
    AuthenticateForBrowserExtension::Services m_authorisation;
    QStringList m_windows;
    std::vector<ObservationToken> m_tokens;
    std::vector<std::unique_ptr<SaveVaultObjectP2Handler>> m_handlers;

    LegacyMessages saveP2(const QJsonObject& body)
    {
        SaveVaultObjectP2Handler handler(m_store, m_vault->client(), m_authorisation);
        return await(handler.handle(frame(body)));
    }

    std::shared_ptr<test::PendingLegacyCommand> startP2(const QJsonObject& body)
    {
        auto pending = std::make_shared<test::PendingLegacyCommand>();
        // Kept while it runs, as the connection keeps it.
        m_handlers.push_back(std::make_unique<SaveVaultObjectP2Handler>(m_store, m_vault->client(), m_authorisation));
        test::runLegacyCommand(m_handlers.back()->handle(frame(body)), pending);
        return pending;
    }

    // The vault-password window closes, with the account unlocked or not.
    void closePasswordWindow(bool unlocked)
    {
        if (unlocked) {
            m_ann->passwordConfirmed();
        }
        m_center->post(BridgeAuthorisationKeys::notificationUserWindowDidDismiss.toString(), m_ann.get());
    }

    // The PIN window reports a confirmed PIN, or false for Cancel (it reports nothing else).
    void answerPinWindow(bool confirmed)
    {
        m_center->post(AppNotifications::pinConfirmed.toString(), new BoolBox(confirmed, m_center.get()),
            { { AppNotifications::pinConfirmedUserId.toString(), LegacyAnn.uuidString() } });
    }

    int refusal(const QJsonObject& body)
    {
        try {
            saveP2(body);
        } catch (const WebSocketError& error) {
            return error.rawValue();
        }
        return 0;
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_vault = std::make_unique<test::SignedInVault>();
        m_ann = m_vault->signIn(LegacyAnn, QStringLiteral("ann@example.com"), QStringLiteral("Ann"));
        m_bob = m_vault->signIn(LegacyBob, QStringLiteral("bob@example.com"), QStringLiteral("Bob"), 2);
        m_store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        m_store->addUser(m_ann);
        m_store->addUser(m_bob);
        m_store->setActiveUser(LegacyAnn);
        m_ann->setTwoFactorPINStatus(User::TwoFactorPINStatus::set);
        m_center = std::make_unique<NotificationCenter>();
        m_clock = std::make_unique<ManualClock>();
        m_pinAttempts = std::make_shared<PinAttemptLimiter>(*m_clock);
        auto defaults = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("legacy-save"));
        m_authorisation = AuthenticateForBrowserExtension::Services {};
        m_authorisation.settings = std::make_shared<AppSettings>(defaults, defaults);
        m_authorisation.userStore = m_store;
        m_authorisation.notifications = m_center.get();
        m_authorisation.clock = m_clock.get();
        m_authorisation.pinAttempts = m_pinAttempts;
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
        m_tokens.clear();
        m_store.reset();
        m_ann.reset();
        m_bob.reset();
        m_vault.reset();
    }

    void createMakesTheLoginInTheNamedAccountsVault()
    {
        const QJsonObject fields { { "unclassifiedInputsData", QJsonArray { QJsonObject { { "id", "pass" } } } } };
        // Nothing is checked: an empty user name still makes an item.
        // The account's id is read in either letter case.
        QVERIFY(saveP2({ { "userId", LegacyBob.uuidString().toUpper() }, { "username", "" }, { "password", "s3cret" },
                           { "url", "https://new.example.org" }, { "navigateUrl", "https://new.example.org/in" },
                           { "autofillData", fields }, { "enable2fa", true } })
                    .isEmpty());
        QVERIFY(m_vault->vault().itemIds(LegacyAnn).isEmpty());
        const QList<VaultObjectId> ids = m_vault->vault().itemIds(LegacyBob);
        QCOMPARE(ids.size(), 1);
        const std::shared_ptr<VaultObject> item = m_vault->reloaded(*m_bob, ids.first());
        QVERIFY(item);
        QCOMPARE(item->username(), QString());
        QCOMPARE(item->password(), QStringLiteral("s3cret"));
        QVERIFY(item->is2FAEnabled());
        QCOMPARE(item->allCredWebs(),
            QList<CredWeb> { CredWeb(QStringLiteral("https://new.example.org"),
                QStringLiteral("https://new.example.org/in"), AutofillData(fields)) });
        // Reported once the item exists, registration first.
        QCOMPARE(m_vault->loggedEvents(),
            (QStringList { QStringLiteral("website_registration https://new.example.org"),
                QStringLiteral("password_creation https://new.example.org") }));
        const auto& all = m_vault->service().requests();
        const auto position = [&all](const QString& path) {
            return std::find_if(all.begin(), all.end(), [&path](const auto& r) { return r.path == path; })
                - all.begin();
        };
        QVERIFY(position(QStringLiteral("/api/create-vault-object")) < position(QStringLiteral("/api/log-event")));
    }

    void createForNoKnownAccountIsRefused_data()
    {
        QTest::addColumn<QJsonValue>("userId");
        QTest::newRow("missing") << QJsonValue();
        QTest::newRow("unknown") << QJsonValue(QStringLiteral("9f9f9f9f-0000-4000-8000-000000000000"));
        QTest::newRow("no text") << QJsonValue(7);
        QTest::newRow("an account's id in braces") << QJsonValue("{" + LegacyBob.uuidString() + "}");
        QTest::newRow("an account's id and more") << QJsonValue(LegacyBob.uuidString() + "0");
    }

    void createForNoKnownAccountIsRefused()
    {
        QFETCH(QJsonValue, userId);
        QJsonObject body { { "username", "ann" }, { "password", "pw" }, { "url", "https://x.example" } };
        if (!userId.isUndefined() && !userId.isNull()) {
            body.insert(QStringLiteral("userId"), userId);
        }
        QCOMPARE(refusal(body), -21);
        QVERIFY(m_vault->vault().itemIds(LegacyAnn).isEmpty());
        QVERIFY(m_vault->loggedEvents().isEmpty());
    }

    void updateChangesOnlyTheLoginAndKeepsProtection()
    {
        const VaultObjectId credId = m_vault->vault().addItem(LegacyAnn, storedLogin());
        const std::shared_ptr<VaultObject> before = m_vault->reloaded(*m_ann, credId);
        m_ann->passwordConfirmed();
        // "enable2fa" false would turn the PIN off; a user id of another account is not looked at.
        const auto pending
            = startP2({ { "credId", credId.uuidString() }, { "userId", LegacyBob.uuidString() }, { "username", "ann2" },
                { "password", "new" }, { "url", "https://other.example.net" }, { "enable2fa", false } });
        QTRY_COMPARE(m_windows, QStringList { "openConfirmPINWindow" });
        answerPinWindow(true);
        QTRY_VERIFY_WITH_TIMEOUT(pending->done, 10000);
        QCOMPARE(pending->status, 0);
        const std::shared_ptr<VaultObject> after = m_vault->reloaded(*m_ann, credId);
        QCOMPARE(after->username(), QStringLiteral("ann2"));
        QCOMPARE(after->password(), QStringLiteral("new"));
        QVERIFY(after->is2FAEnabled());
        QCOMPARE(after->title(), before->title());
        QCOMPARE(after->note(), before->note());
        QCOMPARE(after->OTPAuthURI(), before->OTPAuthURI());
        QCOMPARE(after->passkey().has_value(), true);
        QCOMPARE(after->passkey()->rpId(), QStringLiteral("shop.example.com"));
        QCOMPARE(after->allCredWebs(), before->allCredWebs());
        QCOMPARE(credentialHistory(*after), (QStringList { "ann2/new", "ann/old" }));
        QCOMPARE(m_vault->loggedEvents(), QStringList { QStringLiteral("password_update https://other.example.net") });
    }

    void updateAsksAsTheEncryptedBridgeDoes_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("twoFactor");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<int>("status");
        const QString auth = QStringLiteral("openAuthenticationWindow");
        const QString pin = QStringLiteral("openConfirmPINWindow");
        QTest::newRow("unlocked, unprotected: nobody asked") << false << false << "" << QStringList {} << 0;
        QTest::newRow("locked: vault password") << true << false << "unlock" << QStringList { auth } << 0;
        QTest::newRow("locked: window closed without it")
            << true << false << "stay locked" << QStringList { auth } << -22;
        QTest::newRow("protected: PIN confirmed") << false << true << "right PIN" << QStringList { pin } << 0;
        QTest::newRow("protected: Cancel or wrong PIN") << false << true << "cancel" << QStringList { pin } << -222;
        QTest::newRow("locked and protected: both, in order")
            << true << true << "unlock, right PIN" << QStringList { auth, pin } << 0;
    }

    void updateAsksAsTheEncryptedBridgeDoes()
    {
        QFETCH(bool, locked);
        QFETCH(bool, twoFactor);
        QFETCH(QString, answer);
        QFETCH(QStringList, windows);
        QFETCH(int, status);
        QJsonObject login = storedLogin();
        if (!twoFactor) {
            login.insert(QStringLiteral("meta"), QJsonArray {});
        }
        const VaultObjectId credId = m_vault->vault().addItem(LegacyAnn, login);
        QVERIFY(m_vault->reloaded(*m_ann, credId));
        if (!locked) {
            m_ann->passwordConfirmed();
        }
        const auto pending = startP2({ { "credId", credId.uuidString() }, { "username", "ann" }, { "password", "new" },
            { "url", "https://shop.example.com" } });
        QTRY_COMPARE(m_windows.mid(0, 1), windows.mid(0, 1));
        QCOMPARE(m_vault->requestsTo(QStringLiteral("update-vault-object")), 0);
        if (locked) {
            closePasswordWindow(answer.startsWith(u"unlock"));
        }
        if (twoFactor) {
            QTRY_COMPARE(m_windows, windows);
            answerPinWindow(answer.endsWith(u"right PIN"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(pending->done, 10000);
        QVERIFY(!pending->other);
        QCOMPARE(pending->status, status);
        QCOMPARE(m_windows, windows);

        const std::shared_ptr<VaultObject> after = m_vault->reloaded(*m_ann, credId);
        if (status != 0) {
            QCOMPARE(m_vault->requestsTo(QStringLiteral("update-vault-object")), 0);
            QCOMPARE(after->password(), QStringLiteral("old"));
            QVERIFY(m_vault->loggedEvents().isEmpty());
            return;
        }
        QCOMPARE(after->password(), QStringLiteral("new"));
        // The password it replaced stays in the item's history, behind the new one.
        QCOMPARE(credentialHistory(*after), (QStringList { "ann/new", "ann/old" }));
    }

    void updateKeepsTheReplacedPasswordOnce_data()
    {
        QTest::addColumn<QJsonArray>("meta");
        QTest::addColumn<QStringList>("history");
        const auto written = [](const QJsonArray& entries) {
            return QJsonObject { { "type", "credentialHistory" }, { "data", entries } };
        };
        const auto entry = [](const QString& password, qint64 changedTime) {
            return QJsonObject { { "username", "ann" }, { "password", password }, { "changedTime", changedTime } };
        };
        const QJsonObject lastChanged { { "type", "updatedAt" },
            { "data", QJsonObject { { "updatedAt", qint64(1'650'000'000'000) } } } };
        QTest::newRow("never written down") << QJsonArray {} << QStringList { "ann2/new", "ann/old" };
        QTest::newRow("already the newest entry")
            << QJsonArray { written({ entry("older", 1'600'000'000'000), entry("old", 1'700'000'000'000) }) }
            << QStringList { "ann2/new", "ann/old", "ann/older" };
        // Dated by the item's last change, so it sorts between the two.
        QTest::newRow("only an older one written down") << QJsonArray { written({ entry("older", 1'600'000'000'000) }),
            lastChanged } << QStringList { "ann2/new", "ann/old", "ann/older" };
        // The item's last change is dated before the newest entry: "old" came after "older" all the same.
        QTest::newRow("last change dated before the newest entry")
            << QJsonArray { written({ entry("older", 1'700'000'000'000) }), lastChanged }
            << QStringList { "ann2/new", "ann/old", "ann/older" };
        // Another computer's clock ran ahead: the replaced password still sorts behind the new one.
        QTest::newRow("created ahead of this clock") << QJsonArray { QJsonObject {
            { "type", "createdAt" }, { "data", QJsonObject { { "createdAt", qint64(4'000'000'000'000) } } } } }
                                                     << QStringList { "ann2/new", "ann/old" };
    }

    void updateKeepsTheReplacedPasswordOnce()
    {
        QFETCH(QJsonArray, meta);
        QFETCH(QStringList, history);
        QJsonObject login = storedLogin();
        login.insert(QStringLiteral("meta"), meta);
        const VaultObjectId credId = m_vault->vault().addItem(LegacyAnn, login);
        QVERIFY(m_vault->reloaded(*m_ann, credId));
        m_ann->passwordConfirmed();
        QVERIFY(saveP2({ { "credId", credId.uuidString() }, { "username", "ann2" }, { "password", "new" },
                           { "url", "https://shop.example.com" } })
                    .isEmpty());
        QCOMPARE(credentialHistory(*m_vault->reloaded(*m_ann, credId)), history);
    }

    void updateRefusesWhatItCannotChange()
    {
        const VaultObjectId readOnly = m_vault->vault().addItem(LegacyBob, storedLogin());
        m_vault->vault().shareItem(readOnly, LegacyAnn, 3);
        QVERIFY(!m_vault->reloaded(*m_ann, readOnly)->canEdit());
        const QJsonObject unknown { { "credId", "9f9f9f9f-0000-4000-8000-000000000000" }, { "password", "x" } };
        QCOMPARE(refusal(unknown), -64);
        // Bob signed out of this computer: only Ann's read-only copy is loaded.
        m_store->setUsers({ m_ann });
        QCOMPARE(refusal({ { "credId", readOnly.uuidString() }, { "password", "x" } }), -64);
        QCOMPARE(m_vault->requestsTo(QStringLiteral("update-vault-object")), 0);
        QVERIFY(m_vault->loggedEvents().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLegacySaveCommands)
#include "TestLegacySaveCommands.moc"
