#include <QTest>

#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/CredentialIdentityStore.h"
#include "platform/CredentialIdentities/memory/MemoryCredentialIdentities.h"

using namespace quillmar;
using platform::CredentialIdentity;
using platform::MemoryCredentialIdentities;
using platform::PasskeyCredentialIdentity;
using platform::PasswordCredentialIdentity;
using Call = MemoryCredentialIdentities::Call;

namespace {

const QString Me = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const QString Member = QStringLiteral("7d1c2b3a-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
const QString PasskeyText = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");

UserId userId(const QString& text)
{
    return *UserId::fromString(text);
}

std::shared_ptr<VaultObject> item(const QList<VaultUsage>& usages, const QString& username = QStringLiteral("ann"))
{
    auto object = VaultObject::make(userId(Me), username, QStringLiteral("pw"));
    object->setUsages(usages);
    return object;
}

VaultUsage web(const QString& url, const QString& navigateUrl = {})
{
    return VaultUsage(CredWeb(url, navigateUrl));
}

// "<type> <identifier>" of each password identity, which is what the site rules decide.
QStringList sites(const QList<PasswordCredentialIdentity>& identities)
{
    QStringList texts;
    for (const auto& identity : identities) {
        texts.append(
            rawValue(identity.serviceIdentifier.type).toString() + u' ' + identity.serviceIdentifier.identifier);
    }
    return texts;
}

QList<Call::Kind> writeKinds(const MemoryCredentialIdentities& identities)
{
    QList<Call::Kind> kinds;
    for (const Call& call : identities.writes()) {
        kinds.append(call.kind);
    }
    return kinds;
}

} // namespace

Q_DECLARE_METATYPE(QList<VaultUsage>)

class TestCredentialIdentityStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onePasswordIdentityPerSiteDomain_data()
    {
        QTest::addColumn<QList<VaultUsage>>("usages");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("two usages on one site: the first only") << QList { web("https://login.example.com/path"),
            web("example.com") } << QStringList { "URL https://login.example.com/path" };
        QTest::newRow("url and navigateUrl on two sites: both, in that order")
            << QList { web("https://shop.example.org/cart", "https://pay.example.net") }
            << QStringList { "URL https://shop.example.org/cart", "URL https://pay.example.net" };
        QTest::newRow("navigateUrl on the url's site: the url only")
            << QList { web("https://example.com/a", "https://www.example.com/b") }
            << QStringList { "URL https://example.com/a" };
        QTest::newRow("url no address, navigateUrl one: the navigateUrl")
            << QList { web("my bank", "https://bank.example.com") } << QStringList { "URL https://bank.example.com" };
        QTest::newRow("navigateUrl on a site an earlier usage gave") << QList { web("example.com"),
            web("my bank", "https://example.com/x") } << QStringList { "domain example.com" };
        QTest::newRow("url's site seen, navigateUrl new: the navigateUrl") << QList { web("example.com"),
            web("https://a.example.com", "other.org") } << QStringList { "domain example.com", "domain other.org" };
        QTest::newRow("a text that is its own site is a domain, lower-cased either way")
            << QList { web("example.com"), web("HTTPS://Shop.Example.ORG/Login") }
            << QStringList { "domain example.com", "URL https://shop.example.org/login" };
        QTest::newRow("a sub-domain is no site domain")
            << QList { web("login.example.com") } << QStringList { "URL login.example.com" };
        QTest::newRow("no address at all") << QList { web("bank", "") } << QStringList {};
        QTest::newRow("no web usage") << QList<VaultUsage> {} << QStringList {};
    }
    void onePasswordIdentityPerSiteDomain()
    {
        QFETCH(QList<VaultUsage>, usages);
        QFETCH(QStringList, expected);

        QCOMPARE(sites(CredentialIdentityStore::makePasswordIdentities(*item(usages))), expected);
    }

    void theSameSiteInTwoItemsGivesOneIdentityEach()
    {
        const auto first = item({ web("https://example.com/a") }, QStringLiteral("ann"));
        const auto second = item({ web("https://example.com/a") }, QStringLiteral("bob"));

        const QList<CredentialIdentity> identities
            = CredentialIdentityStore::makeCredentialIdentities({ first, second });

        QCOMPARE(identities.size(), 2);
        QCOMPARE(std::get<PasswordCredentialIdentity>(identities[0]).user, QStringLiteral("ann"));
        QCOMPARE(std::get<PasswordCredentialIdentity>(identities[1]).user, QStringLiteral("bob"));
    }

    void recordIdentifiersLeadBackToTheItem()
    {
        const auto unshared = item({ web("example.com") });
        unshared->setMeta({ VaultMeta(VaultMeta::UsageCount(userId(Me), 7)) });
        const auto shared = item({ web("example.com") });
        shared->setUsers({ VaultUser(userId(Member), "m@example.com", "M", VaultUser::PermissionOptions::view),
            VaultUser(userId(Me), "me@example.com", "Me", VaultUser::PermissionOptions::owner) });

        const auto identities = CredentialIdentityStore::makeCredentialIdentities({ unshared, shared });

        QCOMPARE(identities.size(), 2);
        const auto& own = std::get<PasswordCredentialIdentity>(identities[0]);
        QCOMPARE(own.recordIdentifier, unshared->credId().uuidString());
        QCOMPARE(own.user, QStringLiteral("ann"));
        QCOMPARE(own.rank, 7);
        QCOMPARE(std::get<PasswordCredentialIdentity>(identities[1]).recordIdentifier,
            shared->credId().uuidString() + u'?' + Member);
    }

    void aPasskeyFollowsItsItemsPasswordIdentities()
    {
        const QByteArray handle("user-handle");
        const auto object = item({ web("example.com"),
            VaultUsage(CredPasskey(QJsonObject { { "id", PasskeyText.toUpper() }, { "rpId", "login.example.com" },
                { "userHandle", QString::fromLatin1(handle.toBase64()) } })) });

        const auto identities = CredentialIdentityStore::makeCredentialIdentities({ object });

        QCOMPARE(identities.size(), 2);
        QVERIFY(std::holds_alternative<PasswordCredentialIdentity>(identities[0]));
        const PasskeyCredentialIdentity expected { "login.example.com", "ann",
            LowercaseUUID::fromString(PasskeyText)->toBytes(), handle,
            object->credId().uuidString() + u'?' + PasskeyText };
        QCOMPARE(std::get<PasskeyCredentialIdentity>(identities[1]), expected);
        QCOMPARE(std::get<PasskeyCredentialIdentity>(identities[1]).credentialId.size(), 16);
    }

    void onlyTheFirstFullSaveOfTheMainApplicationReplaces_data()
    {
        QTest::addColumn<bool>("runsAsAutoFillExtension");
        QTest::addColumn<QList<Call::Kind>>("expected");

        QTest::newRow("main application") << false << QList { Call::Kind::replace, Call::Kind::save, Call::Kind::save };
        QTest::newRow("AutoFill extension") << true << QList { Call::Kind::save, Call::Kind::save, Call::Kind::save };
    }
    void onlyTheFirstFullSaveOfTheMainApplicationReplaces()
    {
        QFETCH(bool, runsAsAutoFillExtension);
        QFETCH(QList<Call::Kind>, expected);
        auto identities = std::make_shared<MemoryCredentialIdentities>();
        CredentialIdentityStore store(identities, runsAsAutoFillExtension);

        // Two users' downloads, then a second download of the first.
        store.saveAllIdentities({ item({ web("example.com") }) });
        store.saveAllIdentities({ item({ web("example.org") }) });
        store.saveAllIdentities({ item({ web("example.net") }) });

        QCOMPARE(writeKinds(*identities), expected);
    }

    void aDisabledStoreGetsNothingAndStillUsesUpTheFirstRun()
    {
        auto identities = std::make_shared<MemoryCredentialIdentities>();
        CredentialIdentityStore store(identities, false);
        const auto object = item({ web("example.com") });

        identities->setEnabled(false);
        store.saveAllIdentities({ object });
        store.saveIdentities({ object });
        store.removeIdentities({ object });
        QCOMPARE(identities->writes(), QList<Call> {});
        QCOMPARE(identities->calls().size(), 3);

        identities->setEnabled(true);
        store.saveAllIdentities({ object });
        QCOMPARE(writeKinds(*identities), QList { Call::Kind::save });
    }

    void removingAnItemTakesBackWhatSavingItWrote()
    {
        auto identities = std::make_shared<MemoryCredentialIdentities>();
        CredentialIdentityStore store(identities, true);
        const auto kept = item({ web("example.org") });
        const auto removed = item({ web("https://a.example.com", "b.example.net"),
            VaultUsage(CredPasskey(QJsonObject { { "id", PasskeyText }, { "rpId", "example.com" } })) });

        store.saveIdentities({ kept, removed });
        store.removeIdentities({ removed });

        QCOMPARE(
            identities->writes().last().identities, CredentialIdentityStore::makeCredentialIdentities({ removed }));
        QCOMPARE(identities->stored(), CredentialIdentityStore::makeCredentialIdentities({ kept }));
    }
};

QTEST_GUILESS_MAIN(TestCredentialIdentityStore)
#include "TestCredentialIdentityStore.moc"
