#include <QTest>

#include "app/BridgeProtocol/CredentialsUpdatedBroadcast.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Vault/VaultObject.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"

using namespace quillmar;

namespace {

const QByteArray ItemPayload = "{\"username\":\"ann\",\"password\":\"hunter2\",\"usages\":["
                               "{\"type\":\"credWeb\",\"url\":\"https://a.example\"},"
                               "{\"type\":\"credOTPAuth\",\"uri\":\"otpauth://totp/x?secret=JBSWY3DPEHPK3PXP\"},"
                               "{\"type\":\"credPasskey\",\"id\":\"0f1e2d3c-4b5a-4968-8776-655443322110\","
                               "\"rpId\":\"a.example\",\"privateKey\":\"c2VjcmV0\"},"
                               "{\"type\":\"mystery\",\"x\":1}],"
                               "\"meta\":[{\"type\":\"credentialHistory\",\"data\":[{\"password\":\"old\"}]},"
                               "{\"type\":\"somethingElse\",\"data\":1}]}";

std::shared_ptr<VaultObject> makeItem(const UserId& owner, const VaultObjectId& id)
{
    return std::make_shared<VaultObject>(owner, id, QList<VaultUser> {},
        *DecryptedVaultRawObject::fromPlaintext(ItemPayload), AESKey(QByteArray(32, 'k')));
}

} // namespace

class TestCredentialsUpdatedBroadcast : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<User> m_unlocked;
    std::shared_ptr<User> m_other;
    const VaultObjectId m_held { LowercaseUUID() };
    const VaultObjectId m_gone { LowercaseUUID() };
    QList<QString> m_asked;
    bool m_otherLoaded = true;

    CredentialsUpdatedBroadcast::LoadedItems loadedItems()
    {
        return [this](std::shared_ptr<User> user,
                   QList<VaultObjectId> ids) -> QCoro::Task<std::optional<QList<std::shared_ptr<VaultObject>>>> {
            m_asked.append(user->email());
            if (user == m_other && !m_otherLoaded) {
                co_return std::nullopt;
            }
            QList<std::shared_ptr<VaultObject>> items;
            if (user == m_unlocked && ids.contains(m_held)) {
                items.append(makeItem(user->id(), m_held));
            }
            co_return items;
        };
    }

    QJsonObject bodyFor(const QStringList& ids)
    {
        const CredentialsUpdatedBroadcast broadcast
            = test::await(CredentialsUpdatedBroadcast::make(m_store, ids, loadedItems()));
        return QJsonDocument::fromJson(broadcast.body()).object();
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        m_unlocked = User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), UserId(LowercaseUUID()), {});
        m_other = User::make(QStringLiteral("bob@example.com"), QStringLiteral("Bob"), UserId(LowercaseUUID()), {});
        m_unlocked->authentication().passwordConfirmed();
        m_store->setUsers({ m_unlocked, m_other });
        m_asked.clear();
        m_otherLoaded = true;
    }

    void recordCarriesNoSecret()
    {
        const QJsonObject record = CredentialsUpdatedBroadcast::updatedRecord(*makeItem(m_unlocked->id(), m_held));
        QCOMPARE(record.value(u"password").toString(QStringLiteral("absent")), QString());
        QCOMPARE(record.value(u"username").toString(), QStringLiteral("ann"));
        QCOMPARE(record.value(u"credId").toString(), m_held.rawValue().uuidString());
        QCOMPARE(record.value(u"userId").toString(), m_unlocked->id().rawValue().uuidString());
        const QJsonArray usages = record.value(u"usages").toArray();
        QCOMPARE(usages.size(), 3);
        QCOMPARE(usages[0].toObject().value(u"url").toString(), QStringLiteral("https://a.example"));
        QCOMPARE(usages[1].toObject().value(u"uri").toString(QStringLiteral("absent")), QString());
        QCOMPARE(usages[2].toObject().value(u"privateKey").toString(QStringLiteral("absent")), QString());
        QCOMPARE(usages[2].toObject().value(u"rpId").toString(), QStringLiteral("a.example"));
        const QJsonArray meta = record.value(u"meta").toArray();
        QCOMPARE(meta.size(), 1);
        QCOMPARE(meta[0].toObject().value(u"type").toString(), QStringLiteral("somethingElse"));
        QVERIFY(!QJsonDocument(record).toJson().contains("hunter2"));
        QVERIFY(!QJsonDocument(record).toJson().contains("JBSWY3DPEHPK3PXP"));
    }

    void lockedAccountsAreNotAskedAndNothingIsDeleted()
    {
        const QJsonObject body = bodyFor({ m_held.rawValue().uuidString(), m_gone.rawValue().uuidString() });
        QCOMPARE(m_asked, QList<QString> { QStringLiteral("ann@example.com") });
        QCOMPARE(body.value(u"updated").toArray().size(), 1);
        QCOMPARE(body.value(u"deleted").toArray(), QJsonArray());
    }

    void deletedOnlyWhenEveryVaultIsLoaded_data()
    {
        QTest::addColumn<bool>("otherLoaded");
        QTest::addColumn<QJsonArray>("deleted");
        QTest::newRow("all loaded") << true << QJsonArray { m_gone.rawValue().uuidString() };
        QTest::newRow("one not loaded") << false << QJsonArray {};
    }

    void deletedOnlyWhenEveryVaultIsLoaded()
    {
        QFETCH(bool, otherLoaded);
        QFETCH(QJsonArray, deleted);
        m_other->authentication().passwordConfirmed();
        m_otherLoaded = otherLoaded;
        const QJsonObject body
            = bodyFor({ m_held.rawValue().uuidString(), m_gone.rawValue().uuidString(), QStringLiteral("not-an-id") });
        QCOMPARE(m_asked.size(), 2);
        QCOMPARE(body.value(u"updated").toArray().size(), 1);
        QCOMPARE(body.value(u"deleted").toArray(), deleted);
    }
};

QTEST_GUILESS_MAIN(TestCredentialsUpdatedBroadcast)
#include "TestCredentialsUpdatedBroadcast.moc"
