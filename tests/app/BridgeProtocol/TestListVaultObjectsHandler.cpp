#include <QTest>

#include "app/BridgeProtocol/ListVaultObjectsHandler.h"
#include "core/Foundation/AppSettings.h"
#include "core/Vault/CredWeb.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/app/BridgeProtocol/BridgeCommandFixture.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/SecretInMemory.h"

using namespace quillmar;
using namespace quillmar::test;

// The list handler keeps each vault's site index between requests: a change to the vault between two
// requests must show in the second answer as it would without the index.
class TestListVaultObjectsHandler : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BridgeAccounts> m_accounts;
    std::shared_ptr<User> m_user;
    std::shared_ptr<AppSettings> m_settings;

    ScriptedVaultSessionManager& manager() { return *m_accounts->managers.first(); }

    QStringList listed(const QString& page)
    {
        ListVaultObjectsHandler handler(m_accounts->store, m_settings);
        const auto reply = await(handler.handle(commandPayload(QJsonObject { { "domains", QJsonArray { page } } })));
        QStringList names;
        for (const QJsonValue& credential :
            QJsonDocument::fromJson(reply.value_or(QByteArray())).object().value(u"credentials").toArray()) {
            names.append(credential.toObject().value(u"username").toString());
        }
        return names;
    }

private Q_SLOTS:
    void init()
    {
        m_accounts = std::make_unique<BridgeAccounts>();
        m_user = m_accounts->addUser(1);
        m_user->passwordConfirmed();
        m_accounts->load(m_user,
            { { 1, webItem(QStringLiteral("ann"), QStringLiteral("https://shop.example.de")) },
                { 2, webItem(QStringLiteral("bob"), QStringLiteral("https://www.example.de")) },
                { 3, webItem(QStringLiteral("cy"), QStringLiteral("https://other.org")) } });
        auto defaults = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("list-handler"));
        m_settings = std::make_shared<AppSettings>(defaults, defaults);
    }

    void aChangeBetweenRequestsShows_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("exampleDe");
        QTest::addColumn<QStringList>("otherOrg");
        QTest::newRow("nothing") << "nothing" << QStringList { "ann", "bob" } << QStringList { "cy" };
        QTest::newRow("a usage added to an item")
            << "usage added" << QStringList { "ann", "bob", "cy" } << QStringList { "cy" };
        QTest::newRow("an item's usages replaced")
            << "usages replaced" << QStringList { "bob" } << QStringList { "ann", "cy" };
        QTest::newRow("an item added") << "item added" << QStringList { "ann", "bob", "dee" } << QStringList { "cy" };
        QTest::newRow("an item removed") << "item removed" << QStringList { "ann" } << QStringList { "cy" };
        QTest::newRow("the vault reloaded into a new store")
            << "store replaced" << QStringList { "eve" } << QStringList {};
    }

    void aChangeBetweenRequestsShows()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, exampleDe);
        QFETCH(QStringList, otherOrg);
        QCOMPARE(listed(QStringLiteral("https://www.example.de/login")), (QStringList { "ann", "bob" }));
        QCOMPARE(listed(QStringLiteral("other.org")), QStringList { "cy" });

        const std::shared_ptr<VaultObjectStore> store = manager().store;
        if (change == u"usage added") {
            store->vaultObject(commandItemId(3))->update(CredWeb(QStringLiteral("https://login.example.de"), {}));
        } else if (change == u"usages replaced") {
            store->vaultObject(commandItemId(1))
                ->setUsages({ VaultUsage(CredWeb(QStringLiteral("https://other.org"), {})) });
        } else if (change == u"item added") {
            QJsonObject payload = webItem(QStringLiteral("dee"), QStringLiteral("https://example.de"));
            payload.insert(QStringLiteral("type"), QStringLiteral("credBase"));
            payload.insert(QStringLiteral("credId"), commandItemId(4).uuidString());
            store->addVaultObjects({ std::make_shared<VaultObject>(m_user->id(), commandItemId(4), QList<VaultUser> {},
                DecryptedVaultRawObject(payload), makeAESKey<AESKey>()) });
        } else if (change == u"item removed") {
            store->deleteObjects({ commandItemId(2) });
        } else if (change == u"store replaced") {
            m_accounts->load(m_user, { { 5, webItem(QStringLiteral("eve"), QStringLiteral("https://example.de")) } });
        }

        QCOMPARE(listed(QStringLiteral("https://www.example.de/login")), exampleDe);
        QCOMPARE(listed(QStringLiteral("other.org")), otherOrg);
    }

    // The list carries no password, and making it leaves none in memory: the items keep theirs as
    // UTF-16 text, so any copy of one byte a character is one that the answer's records let go of.
    void listingLeavesNoCopyOfThePasswords()
    {
        constexpr int Items = 2000;
        SecretInMemory secret;
        QString password(secret.size(), Qt::Uninitialized);
        secret.writeUtf16(reinterpret_cast<char*>(password.data()));
        QList<std::shared_ptr<VaultObject>> items;
        for (int i = 0; i < Items; ++i) {
            const QString username = QStringLiteral("user%1").arg(i);
            auto item = std::make_shared<VaultObject>(m_user->id(), VaultObjectId(LowercaseUUID()), QList<VaultUser> {},
                DecryptedVaultRawObject(webItem(username, QStringLiteral("https://shop.example.de"))),
                makeAESKey<AESKey>());
            item->setPassword(password);
            items.append(item);
        }
        manager().store->addVaultObjects(items);
        QCOMPARE(secret.copies().eightBit, 0);
        secret.watchFreedBlocks();

        QCOMPARE(listed(QStringLiteral("https://shop.example.de")).size(), Items + 2);
        QCOMPARE(secret.copies().eightBit, 0);
        QCOMPARE(secret.freedCopies(), 0);
    }
};

QTEST_GUILESS_MAIN(TestListVaultObjectsHandler)
#include "TestListVaultObjectsHandler.moc"
