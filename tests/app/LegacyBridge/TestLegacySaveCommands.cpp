#include <QJsonArray>
#include <QTest>

#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/SaveVaultObjectP2Handler.h"
#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;
using quillmar::test::await;

namespace {

const UserId Ann = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const UserId Bob = *UserId::fromString(u"1c7a2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");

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

} // namespace

// The second save step through each account's real vault session against the fake web service.
class TestLegacySaveCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<User> m_ann;
    std::shared_ptr<User> m_bob;

    LegacyMessages saveP2(const QJsonObject& body)
    {
        SaveVaultObjectP2Handler handler(m_store, m_vault->client());
        return await(handler.handle(frame(body)));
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
        m_ann = m_vault->signIn(Ann, QStringLiteral("ann@example.com"), QStringLiteral("Ann"));
        m_bob = m_vault->signIn(Bob, QStringLiteral("bob@example.com"), QStringLiteral("Bob"), 2);
        m_store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        m_store->addUser(m_ann);
        m_store->addUser(m_bob);
        m_store->setActiveUser(Ann);
    }

    void cleanup()
    {
        m_store.reset();
        m_ann.reset();
        m_bob.reset();
        m_vault.reset();
    }

    void createMakesTheLoginInTheNamedAccountsVault()
    {
        const QJsonObject fields { { "unclassifiedInputsData", QJsonArray { QJsonObject { { "id", "pass" } } } } };
        // Nothing is checked: an empty user name still makes an item.
        QVERIFY(saveP2({ { "userId", Bob.uuidString() }, { "username", "" }, { "password", "s3cret" },
                           { "url", "https://new.example.org" }, { "navigateUrl", "https://new.example.org/in" },
                           { "autofillData", fields }, { "enable2fa", true } })
                    .isEmpty());
        QVERIFY(m_vault->vault().itemIds(Ann).isEmpty());
        const QList<VaultObjectId> ids = m_vault->vault().itemIds(Bob);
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
    }

    void createForNoKnownAccountIsRefused()
    {
        QFETCH(QJsonValue, userId);
        QJsonObject body { { "username", "ann" }, { "password", "pw" }, { "url", "https://x.example" } };
        if (!userId.isUndefined() && !userId.isNull()) {
            body.insert(QStringLiteral("userId"), userId);
        }
        QCOMPARE(refusal(body), -21);
        QVERIFY(m_vault->vault().itemIds(Ann).isEmpty());
        QVERIFY(m_vault->loggedEvents().isEmpty());
    }

    void updateChangesOnlyTheLoginAndKeepsProtection()
    {
        const VaultObjectId credId = m_vault->vault().addItem(Ann, storedLogin());
        const std::shared_ptr<VaultObject> before = m_vault->reloaded(*m_ann, credId);
        // "enable2fa" false would turn the PIN off; a user id of another account is not looked at.
        QVERIFY(saveP2({ { "credId", credId.uuidString() }, { "userId", Bob.uuidString() }, { "username", "ann2" },
                           { "password", "new" }, { "url", "https://other.example.net" }, { "enable2fa", false } })
                    .isEmpty());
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
        QCOMPARE(m_vault->loggedEvents(), QStringList { QStringLiteral("password_update https://other.example.net") });
    }

    void updateRefusesWhatItCannotChange()
    {
        const VaultObjectId readOnly = m_vault->vault().addItem(Bob, storedLogin());
        m_vault->vault().shareItem(readOnly, Ann, 3);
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
