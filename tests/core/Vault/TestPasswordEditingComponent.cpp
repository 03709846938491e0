#include <QTest>

#include <QJsonArray>

#include "core/Crypto/AesKeys.h"
#include "core/Vault/PasswordEditingComponent.h"
#include "core/Vault/VaultObject.h"

using namespace quillmar;

Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

const UserId Ann = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const QString FirstOtp = QStringLiteral("otpauth://totp/a?secret=JBSWY3DPEHPK3PXP");
const QString LaterOtp = QStringLiteral("otpauth://totp/b?secret=GEZDGNBVGY3TQOJQ");

std::shared_ptr<VaultObject> itemWith(const QJsonArray& usages, const QJsonArray& meta = {})
{
    const QJsonObject payload { { "type", "credBase" }, { "username", "ann" }, { "password", "pw" },
        { "usages", usages }, { "meta", meta } };
    return std::make_shared<VaultObject>(
        Ann, VaultObjectId(), QList<VaultUser>(), DecryptedVaultRawObject(payload), makeAESKey<AESKey>());
}

QJsonObject webUsage(const QString& url, const QString& navigateUrl = {})
{
    return { { "type", "credWeb" }, { "url", url }, { "navigateUrl", navigateUrl } };
}

QJsonObject android(const QString& packageName, const QString& prettyName)
{
    return { { "type", "credAndroid" }, { "packageName", packageName }, { "prettyName", prettyName } };
}

QJsonObject otp(const QString& uri)
{
    return { { "type", "credOTPAuth" }, { "uri", uri } };
}

} // namespace

// The value behind the add and edit forms, built from domains or an item, checked and changed as the
// forms change it.
class TestPasswordEditingComponent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withDomains_data()
    {
        QTest::addColumn<std::optional<QStringList>>("domains");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("navigateUrls");
        QTest::addColumn<QString>("title");
        QTest::newRow("no list: one empty row")
            << std::optional<QStringList>() << QStringList { "" } << QStringList { "" } << "";
        QTest::newRow("empty list: no row")
            << std::optional<QStringList>(QStringList()) << QStringList() << QStringList() << "";
        QTest::newRow("two domains") << std::optional<QStringList>(QStringList { "https://www.example.com/login",
            "shop.example.org" }) << QStringList { "example.com", "example.org" }
                                     << QStringList { "https://www.example.com/login", "shop.example.org" }
                                     << "example.com";
    }

    void withDomains()
    {
        QFETCH(std::optional<QStringList>, domains);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, navigateUrls);
        QFETCH(QString, title);
        const PasswordEditingComponent component = PasswordEditingComponent::withDomains(domains);
        QStringList gotUrls;
        QStringList gotNavigate;
        for (const CredWeb& row : component.web) {
            gotUrls.append(row.url());
            gotNavigate.append(row.navigateUrl());
            QVERIFY(!row.autofillData());
        }
        QCOMPARE(gotUrls, urls);
        QCOMPARE(gotNavigate, navigateUrls);
        QCOMPARE(component.title, title);
        QVERIFY(component.username.isEmpty() && component.password.isEmpty() && !component.passkey);
    }

    void fromVaultObject_data()
    {
        QTest::addColumn<QJsonArray>("usages");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("webRows");
        QTest::addColumn<int>("androidRows");
        QTest::addColumn<QString>("otpUri");
        QTest::newRow("android then web: the app's name")
            << QJsonArray { android("com.example.app", "prettyName"), webUsage("example.com") } << "prettyName" << 1
            << 1 << "";
        QTest::newRow("web then android: the site")
            << QJsonArray { webUsage("example.com"), android("com.example.app", "prettyName") } << "example.com" << 1
            << 1 << "";
        QTest::newRow("two one-time passwords: the later") << QJsonArray { otp(FirstOtp), webUsage("example.com"),
            otp(LaterOtp) } << "example.com" << 1 << 0 << LaterOtp;
        QTest::newRow("unknown usages skipped")
            << QJsonArray { QJsonObject { { "type", "credProfile" } }, webUsage("example.com") } << "example.com" << 1
            << 0 << "";
        QTest::newRow("nothing to title") << QJsonArray { otp(FirstOtp) } << "" << 0 << 0 << FirstOtp;
    }

    void fromVaultObject()
    {
        QFETCH(QJsonArray, usages);
        QFETCH(QString, title);
        QFETCH(int, webRows);
        QFETCH(int, androidRows);
        QFETCH(QString, otpUri);
        const QJsonArray meta { QJsonObject { { "type", "note" }, { "data", QJsonObject { { "note", "hi" } } } } };
        const auto item = itemWith(usages, meta);
        const PasswordEditingComponent component = PasswordEditingComponent::fromVaultObject(*item);
        QCOMPARE(component.title, title);
        QCOMPARE(component.web.size(), webRows);
        QCOMPARE(component.android.size(), androidRows);
        QCOMPARE(component.OTPUri, otpUri);
        QCOMPARE(component.username, u"ann"_qs);
        QCOMPARE(component.password, u"pw"_qs);
        QCOMPARE(component.note, item->note().value_or(QString()));
        // What the form shows of an item is what the item keeps when nothing is edited.
        QCOMPARE(component, PasswordEditingComponent::fromVaultObject(*item->detachedCopy()));
    }

    void validateNeedsATitleUsernameOrPassword_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("valid");
        QTest::newRow("only title") << "t"
                                    << ""
                                    << "" << true;
        QTest::newRow("only username") << ""
                                       << "u"
                                       << "" << true;
        QTest::newRow("only password") << ""
                                       << ""
                                       << "p" << true;
        QTest::newRow("none") << ""
                              << ""
                              << "" << false;
    }

    void validateNeedsATitleUsernameOrPassword()
    {
        QFETCH(QString, title);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, valid);
        PasswordEditingComponent component = PasswordEditingComponent::withDomains(std::nullopt);
        component.title = title;
        component.username = username;
        component.password = password;
        // Rows, note and URI never count.
        component.note = QStringLiteral("note");
        component.OTPUri = FirstOtp;
        QCOMPARE(component.validate(), valid);
    }

    void addAutofillDataLabelsTheInputByItsKind_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("text") << "text"
                              << "Text";
        QTest::newRow("email") << "email"
                               << "Email Address";
        QTest::newRow("password") << "password"
                                  << "Password";
        QTest::newRow("url") << "url"
                             << "URL";
        QTest::newRow("select-one") << "select-one"
                                    << "Option";
        QTest::newRow("unknown kind") << "tel"
                                      << "tel";
    }

    void addAutofillDataLabelsTheInputByItsKind()
    {
        QFETCH(QString, type);
        QFETCH(QString, label);
        PasswordEditingComponent component = PasswordEditingComponent::withDomains(QStringList());
        component.addAutofillData(HTMLInputFieldType(type));
        QCOMPARE(component.web.size(), 1);
        QCOMPARE(component.web[0].url(), QString());
        QCOMPARE(component.web[0].navigateUrl(), QString());
        const QList<HTMLInputField> inputs = component.web[0].autofillData()->unclassifiedInputsData();
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs[0].label(), label);
        QCOMPARE(inputs[0].value(), QString());
        QCOMPARE(inputs[0].type()->rawValue(), type);
    }

    void addAutofillDataGoesToTheFirstRowOnly()
    {
        PasswordEditingComponent component
            = PasswordEditingComponent::withDomains(QStringList { "a.example.com", "b.example.org" });
        component.addAutofillData(HTMLInputFieldType::email());
        component.addAutofillData(HTMLInputFieldType::text());
        QCOMPARE(component.web.size(), 2);
        const QList<HTMLInputField> inputs = component.web[0].autofillData()->unclassifiedInputsData();
        QCOMPARE(inputs.size(), 2);
        QCOMPARE(inputs[0].label(), u"Email Address"_qs);
        QCOMPARE(inputs[1].label(), u"Text"_qs);
        QVERIFY(!component.web[1].autofillData());
    }

    void deleteCredWebOffTheRowsChangesNothing()
    {
        PasswordEditingComponent component
            = PasswordEditingComponent::withDomains(QStringList { "a.example.com", "b.example.org" });
        const PasswordEditingComponent before = component;
        component.deleteCredWeb(2);
        component.deleteCredWeb(-1);
        QCOMPARE(component, before);
        component.deleteCredWeb(0);
        QCOMPARE(component.web.size(), 1);
        QCOMPARE(component.web[0].url(), u"example.org"_qs);
        component.addCredWeb();
        QCOMPARE(component.web.size(), 2);
        QCOMPARE(component.web[1], CredWeb());
    }

    // Each usage as "kind:name", the name being a site's url or an app's pretty name: the title lands
    // on the first site, else on the first app, and only on the copies handed out.
    void usagesTakeTheTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("sites");
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<bool>("withPasskey");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two sites: only the first renamed")
            << u"Shop"_qs << QStringList { u"a.example.com"_qs, u"b.example.org"_qs } << QStringList { u"App"_qs }
            << false << QStringList { u"web:Shop"_qs, u"web:b.example.org"_qs, u"app:App"_qs };
        QTest::newRow("no title: every name kept")
            << QString() << QStringList { u"a.example.com"_qs, u"b.example.org"_qs } << QStringList() << false
            << QStringList { u"web:a.example.com"_qs, u"web:b.example.org"_qs };
        QTest::newRow("apps only: the first app renamed")
            << u"Shop"_qs << QStringList() << QStringList { u"App"_qs, u"Other"_qs } << false
            << QStringList { u"app:Shop"_qs, u"app:Other"_qs };
        QTest::newRow("passkey last") << u"Shop"_qs << QStringList { u"a.example.com"_qs } << QStringList() << true
                                      << QStringList { u"web:Shop"_qs, u"passkey"_qs };
        QTest::newRow("nothing to name") << u"Shop"_qs << QStringList() << QStringList() << false << QStringList();
    }

    void usagesTakeTheTitle()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, sites);
        QFETCH(QStringList, apps);
        QFETCH(bool, withPasskey);
        QFETCH(QStringList, expected);
        PasswordEditingComponent component = PasswordEditingComponent::withDomains(QStringList());
        component.title = title;
        for (const QString& site : std::as_const(sites)) {
            component.web.append(CredWeb(site, u"https://"_qs + site));
        }
        for (const QString& app : std::as_const(apps)) {
            component.android.append(CredAndroid(u"com.example."_qs + app.toLower(), app));
        }
        if (withPasskey) {
            component.passkey = CredPasskey(QJsonObject { { "type", "credPasskey" },
                { "id", "6f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9" }, { "rpId", "example.com" } });
        }
        component.OTPUri = FirstOtp;
        const PasswordEditingComponent before = component;

        QStringList described;
        for (const VaultUsage& usage : component.toVaultUsages()) {
            if (const CredWeb* web = usage.web()) {
                described.append(u"web:"_qs + web->url());
            } else if (const CredAndroid* app = usage.android()) {
                described.append(u"app:"_qs + app->prettyName());
            } else if (usage.passkey()) {
                described.append(u"passkey"_qs);
            } else {
                described.append(u"other"_qs);
            }
        }
        // The one-time password is the item builders' to add, not a usage of the form's.
        QCOMPARE(described, expected);
        QCOMPARE(component, before);
    }

    void equalityComparesEveryField()
    {
        const PasswordEditingComponent base = PasswordEditingComponent::withDomains(std::nullopt);
        PasswordEditingComponent changed = base;
        changed.username = QStringLiteral("a");
        QVERIFY(changed != base);
        changed.username.clear();
        QCOMPARE(changed, base);
        changed.isChimeMFAEnabled = true;
        QVERIFY(changed != base);
        changed = base;
        changed.web[0].setNavigateUrl(QStringLiteral("x"));
        QVERIFY(changed != base);
    }
};

QTEST_GUILESS_MAIN(TestPasswordEditingComponent)
#include "TestPasswordEditingComponent.moc"
