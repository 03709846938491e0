#include <functional>

#include <QJsonArray>
#include <QTest>

#include "app/BridgeProtocol/PinAttemptLimiter.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/GetVaultObject2FAHandler.h"
#include "app/LegacyBridge/LegacyCommandRouter.h"
#include "app/LegacyBridge/LegacyGetVaultObjectHandler.h"
#include "app/LegacyBridge/LegacyLockAuthRequestHandler.h"
#include "app/LegacyBridge/LegacyOpenAppHandler.h"
#include "app/LegacyBridge/LegacyPairedKeysAndOptions.h"
#include "app/LegacyBridge/LegacyUpdatePairedQuillmarsResponse.h"
#include "app/LegacyBridge/LegacyVaultObjectUsedHandler.h"
#include "app/LegacyBridge/LegacyWebSocketResponse.h"
#include "app/LegacyBridge/SaveVaultObjectP1Handler.h"
#include "app/LegacyBridge/SendToAPIHandler.h"
#include "app/LegacyBridge/SetOptionsResponse.h"
#include "base/LogStore.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/TwoFactorError.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/BuildInfo.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/Pasteboard.h"
#include "core/Foundation/VaultObjectIdBox.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/Fob.h"
#include "core/Networking/APIError.h"
#include "core/Vault/UsageHistoryItem.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "platform/Contacts/memory/MemoryContacts.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/app/BridgeProtocol/BridgeCommandFixture.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedKey.h"
#include "tests/support/SettledCenter.h"

using namespace quillmar;
using namespace quillmar::test;

namespace {

// A fingerprint prompt answered at once as the row says: passed, refused, or failed with an error.
class AnsweringBiometric final : public BiometricAuthProtocol {
public:
    std::optional<bool> answer = true;
    QStringList titles;

    QCoro::Task<bool> authenticate(QString title, std::optional<QString>) override
    {
        titles.append(title);
        if (!answer) {
            throw std::runtime_error("sensor unavailable");
        }
        co_return *answer;
    }
    void invalidate() override { }
    QString biometryTypeLabel() const override { return QStringLiteral("Fingerprint"); }
};

QJsonObject parsed(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QByteArray request(const QString& command, const QString& data)
{
    return QStringLiteral(R"({"command":"%1","data":%2})").arg(command, data).toUtf8();
}

// The one reply's whole frame.
QJsonObject onlyFrame(const LegacyMessages& messages)
{
    if (messages.size() != 1) {
        return QJsonObject { { "messages", int(messages.size()) } };
    }
    return parsed(messages.first()->messageText().value_or(QString()));
}

// What a get-vault-object reply holds, reduced to what tells the rows apart: credentials by user
// name, usages by address, usernames as they are, addresses whole.
QJsonObject summary(const QJsonObject& content)
{
    QJsonObject reduced;
    for (auto it = content.begin(); it != content.end(); ++it) {
        QJsonArray list;
        if (it.key() == u"credentials") {
            for (const QJsonValue& credential : it->toArray()) {
                list.append(credential.toObject().value(u"username"));
            }
        } else if (it.key() == u"usages") {
            for (const QJsonValue& usage : it->toArray()) {
                list.append(usage.toObject().value(u"url"));
            }
        } else {
            reduced.insert(it.key(), *it);
            continue;
        }
        reduced.insert(it.key(), list);
    }
    return reduced;
}

QJsonObject twoFactorMeta()
{
    return QJsonObject { { "type", "2fa" }, { "data", QJsonObject { { "enabled", true } } } };
}

QJsonObject historyMeta()
{
    return QJsonObject { { "type", "credentialHistory" }, { "data", QJsonArray {} } };
}

QJsonObject otpUsage()
{
    return QJsonObject { { "type", "credOTPAuth" }, { "uri", "otpauth://totp/x?secret=JBSWY3DPEHPK3PXP" } };
}

SerialNumber serial(int n)
{
    return *SerialNumber::fromString(QStringLiteral("AA:BB:CC:DD:EE:%1").arg(n, 2, 10, QChar(u'0')));
}

} // namespace

class TestLegacyCommands : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BridgeAccounts> m_accounts;
    std::shared_ptr<User> m_first;
    std::shared_ptr<User> m_second;
    std::shared_ptr<platform::MemoryContacts> m_contacts;
    std::shared_ptr<platform::MemorySettingsStore> m_defaults;
    std::shared_ptr<AppSettings> m_settings;
    std::shared_ptr<AnsweringBiometric> m_biometric;
    bool m_biometricAvailable = true;
    ManualClock m_clock;

    QJsonObject lookup(const QString& items, bool keyOutOfRange = false)
    {
        LegacyGetVaultObjectHandler handler(
            m_accounts->store, m_accounts->cache, m_contacts, { keyOutOfRange, std::nullopt });
        const QJsonObject frame = onlyFrame(await(handler.handle(request(QStringLiteral("get-vault-object"), items))));
        return frame.value(u"data").toObject();
    }

    // The first account owns (or only reads) its item 1 on shop.example.de, user "ann", password "pw".
    void ownItem(int n, const std::shared_ptr<User>& user, VaultUser::PermissionOptions permission)
    {
        const std::shared_ptr<VaultObject> item = storeOf(user)->vaultObject(commandItemId(n));
        item->setUsers({ VaultUser(user->id(), user->email(), user->name(), permission) });
    }

    std::shared_ptr<VaultObjectStore> storeOf(const std::shared_ptr<User>& user)
    {
        return m_accounts->managers.at(user == m_first ? 0 : 1)->store;
    }

    QJsonObject saveP1(const QJsonObject& body)
    {
        SaveVaultObjectP1Handler handler(m_accounts->store);
        const QByteArray frame
            = commandPayload(QJsonObject { { "command", "save-vault-object-p1" }, { "data", body } });
        return onlyFrame(await(handler.handle(frame))).value(u"data").toObject();
    }

    static QJsonObject p1Reply(bool overlay, bool associate, const QJsonArray& usernames,
        const std::optional<UserId>& userId, const std::optional<VaultObjectId>& credId)
    {
        QJsonObject reply { { "status", 0 }, { "triggerOverlay", overlay }, { "askAssociate", associate },
            { "usernames", usernames } };
        if (userId) {
            reply.insert(QStringLiteral("userId"), userId->uuidString());
        }
        if (credId) {
            reply.insert(QStringLiteral("credId"), credId->uuidString());
        }
        return reply;
    }

    // The newest usage-history entry of an item, as stored.
    static QJsonObject lastUse(const VaultObject& item)
    {
        for (const VaultMeta& meta : item.meta()) {
            if (meta.type() == VaultMeta::MetaType::usageHistory) {
                return meta.rawDictionary().value(u"data").toArray().last().toObject();
            }
        }
        return {};
    }

    // "open-app" as the router makes it; what it posted, in order, as "key <name>", "addQuillmar" and
    // "select <item id or none>".
    QStringList openApp(const QString& page, int& activations)
    {
        NotificationCenter center;
        LegacyCommandRouter::Services services;
        services.userStore = m_accounts->store;
        services.notifications = &center;
        services.activateApplication = [&activations] { ++activations; };
        LegacyCommandRouter router(services);
        QStringList posted;
        std::vector<ObservationToken> tokens;
        tokens.push_back(
            center.observe(AppNotifications::selectKey.toString(), this, [&posted](const Notification& notification) {
                const auto* key = qobject_cast<const Key*>(notification.object.data());
                posted << QStringLiteral("key ") + (key ? key->name() : QStringLiteral("?"));
            }));
        tokens.push_back(
            center.observe(AppNotifications::addQuillmar.toString(), this, [&posted](const Notification& notification) {
                posted << (notification.object ? QStringLiteral("addQuillmar with object")
                                               : QStringLiteral("addQuillmar"));
            }));
        tokens.push_back(center.observe(
            AppNotifications::selectPassword.toString(), this, [&posted](const Notification& notification) {
                const auto* box = qobject_cast<const VaultObjectIdBox*>(notification.object.data());
                posted << QStringLiteral("select ") + (box ? box->id().uuidString() : QStringLiteral("none"));
            }));
        const auto handler = router.makeHandler(LegacyBrowserCommand::openApp, {});
        const QJsonObject frame { { "command", "open-app" }, { "data", QJsonObject { { "page", page } } } };
        if (!await(handler->handle(commandPayload(frame))).isEmpty()) {
            return { QStringLiteral("answered") };
        }
        // What the handler posts is delivered two queued hops after it returned.
        if (!test::settled(center)) {
            return { QStringLiteral("never settled") };
        }
        return posted;
    }

    LegacyMessages secondFactor(const QString& body)
    {
        auto biometric = m_biometric;
        GetVaultObject2FAHandler handler(
            m_accounts->store, m_settings, [biometric] { return biometric; },
            std::make_shared<PinAttemptLimiter>(m_clock));
        return await(handler.handle(request(QStringLiteral("get-vault-object-2fa"), body)));
    }

private Q_SLOTS:
    void init()
    {
        m_accounts = std::make_unique<BridgeAccounts>();
        m_first = m_accounts->addUser(1);
        m_second = m_accounts->addUser(2);
        m_first->passwordConfirmed();
        m_second->passwordConfirmed();
        QJsonObject guarded = withMeta(
            withMeta(webItem(QStringLiteral("zed"), QStringLiteral("https://shop.example.de/login")), twoFactorMeta()),
            historyMeta());
        guarded = withUsage(withUsage(guarded, otpUsage()), passkeyUsage(QStringLiteral("example.de")));
        QJsonObject navigating = webItem(QStringLiteral("bob"), QStringLiteral("https://other.org"));
        navigating.insert(QStringLiteral("usages"),
            QJsonArray { QJsonObject {
                { "type", "credWeb" }, { "url", "https://other.org" }, { "navigateUrl", "https://other.org/go" } } });
        m_accounts->load(m_first,
            { { 1, webItem(QStringLiteral("ann"), QStringLiteral("https://shop.example.de")) }, { 2, guarded },
                { 3, navigating } });
        m_accounts->load(
            m_second, { { 11, webItem(QStringLiteral("ann"), QStringLiteral("https://www.example.de/x")) } });
        m_contacts = std::make_shared<platform::MemoryContacts>();
        m_defaults = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("legacy-commands"));
        m_biometricAvailable = true;
        m_settings = std::make_shared<AppSettings>(
            m_defaults, m_defaults, BiometricProbe { [this] { return m_biometricAvailable; }, {} });
        m_defaults->setValue(SettingsKeys::useBiometric, true);
        m_biometric = std::make_shared<AnsweringBiometric>();
        LogStore::shared().clear();
    }

    void getVaultObjectAnswersEachKindInRequestOrder_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<bool>("keyOutOfRange");
        QTest::addColumn<QString>("expected");
        const QString usernames
            = QStringLiteral(R"({"type":"credWeb/usernames","maxMatches":%1,"includeShared":false,"onlyEmail":false})");
        QTest::newRow("nothing asked") << "[]" << false << "{}";
        QTest::newRow("two pages, one list in order")
            << R"([{"type":"credWeb","url":"https://shop.example.de/cart"},{"type":"credWeb","url":"https://other.org"}])"
            << false << R"({"credentials":["ann","zed","ann","bob"]})";
        QTest::newRow("withheld credentials, the rest answered")
            << QStringLiteral(R"([{"type":"credWeb","url":"https://shop.example.de"},)"
                              R"({"type":"credWeb/usages","url":"other"},%1,{"type":"address"}])")
                   .arg(usernames.arg(9))
            << true
            << R"({"credentials":[],"usages":["https://other.org"],"usernames":["ann","bob","zed","ann"],"addresses":{}})";
        QTest::newRow("empty page address matches nothing")
            << R"([{"type":"credWeb","url":""}])" << false << R"({"credentials":[]})";
        QTest::newRow("empty usage text gives every web usage")
            << R"([{"type":"credWeb/usages","url":""}])" << false
            << R"({"usages":["https://shop.example.de","https://shop.example.de/login","https://other.org","https://www.example.de/x"]})";
        QTest::newRow("usage found by its navigation address")
            << R"([{"type":"credWeb/usages","url":"/go"}])" << false << R"({"usages":["https://other.org"]})";
        QTest::newRow("usage text is case-sensitive")
            << R"([{"type":"credWeb/usages","url":"OTHER"}])" << false << R"({"usages":[]})";
        QTest::newRow("maxMatches 0") << QStringLiteral("[%1]").arg(usernames.arg(0)) << false << R"({"usernames":[]})";
        QTest::newRow("maxMatches cuts across accounts")
            << QStringLiteral("[%1]").arg(usernames.arg(3)) << false << R"({"usernames":["ann","bob","zed"]})";
        QTest::newRow("two username items add up") << QStringLiteral("[%1,%2]").arg(usernames.arg(1), usernames.arg(1))
                                                   << false << R"({"usernames":["ann","ann"]})";
        QTest::newRow("unknown adds no key") << R"([{"type":"unknown","url":5}])" << false << "{}";
    }

    void getVaultObjectAnswersEachKindInRequestOrder()
    {
        QFETCH(QString, items);
        QFETCH(bool, keyOutOfRange);
        QFETCH(QString, expected);
        QCOMPARE(summary(lookup(items, keyOutOfRange)), parsed(expected));
    }

    void getVaultObjectWithNobodySignedInAnswersEveryKindEmpty()
    {
        m_accounts->store->setUsers({});
        const QJsonObject answer
            = lookup(R"([{"type":"credWeb","url":"https://shop.example.de"},)"
                     R"({"type":"credWeb/usages","url":""},{"type":"address"},)"
                     R"({"type":"credWeb/usernames","maxMatches":4,"includeShared":true,"onlyEmail":false}])");
        QCOMPARE(answer,
            (QJsonObject { { "credentials", QJsonArray {} }, { "usages", QJsonArray {} },
                { "usernames", QJsonArray {} }, { "addresses", QJsonObject {} } }));
    }

    void getVaultObjectRefusesMalformedRequestsWhole_data()
    {
        QTest::addColumn<QString>("data");
        QTest::newRow("data an object") << "{}";
        QTest::newRow("type in capitals") << R"([{"type":"credWeb","url":"x"},{"type":"Address"}])";
        QTest::newRow("no type") << R"([{"url":"x"}])";
        QTest::newRow("page without url") << R"([{"type":"credWeb"}])";
        QTest::newRow("url a number") << R"([{"type":"credWeb/usages","url":1}])";
        QTest::newRow("usernames without onlyEmail")
            << R"([{"type":"credWeb/usernames","maxMatches":1,"includeShared":false}])";
        QTest::newRow("item not an object") << R"(["credWeb"])";
    }

    void getVaultObjectRefusesMalformedRequestsWhole()
    {
        QFETCH(QString, data);
        LegacyGetVaultObjectHandler handler(m_accounts->store, m_accounts->cache, m_contacts, {});
        QVERIFY_THROWS_EXCEPTION(
            DecodingError, await(handler.handle(request(QStringLiteral("get-vault-object"), data))));
        QVERIFY(m_contacts->asked.isEmpty());
    }

    void aProtectedItemsCredentialKeepsItsSecretsBack()
    {
        const QJsonArray credentials
            = lookup(QStringLiteral("[{\"type\":\"credWeb\",\"url\":\"https://shop.example.de\"}]"))
                  .value(u"credentials")
                  .toArray();
        QCOMPARE(credentials.size(), 3);
        const QJsonObject plain = credentials[0].toObject();
        QCOMPARE(plain.value(u"password").toString(), QStringLiteral("pw"));
        QCOMPARE(plain.value(u"type").toString(), QStringLiteral("credBase"));
        const QJsonObject guarded = credentials[1].toObject();
        QCOMPARE(guarded.value(u"credId").toString(), commandItemId(2).uuidString());
        QVERIFY(!guarded.contains(u"password"));
        QCOMPARE(guarded.value(u"meta").toArray(), QJsonArray { twoFactorMeta() });
        // Web usages only: the one-time password and the passkey stay in the vault.
        QCOMPARE(guarded.value(u"usages").toArray().size(), 1);
        QCOMPARE(
            guarded.value(u"usages").toArray().first().toObject().value(u"type").toString(), QStringLiteral("credWeb"));
    }

    void addressesComeFromEachAccountsContactCards()
    {
        m_contacts->addresses.insert(QStringLiteral("user1@example.com"),
            { { QStringLiteral("Main St 1\n\nFloor 2\nDoor 3"), QStringLiteral("Berlin"), QStringLiteral("BE"),
                  QStringLiteral("10115"), QStringLiteral("Germany") },
                { QString(), QStringLiteral("Paris"), QString(), QString(), QStringLiteral("France") },
                { QStringLiteral("Shared Rd 9"), QStringLiteral("Old"), QString(), QString(), QString() } });
        m_contacts->addresses.insert(QStringLiteral("user2@example.com"),
            { { QStringLiteral("Shared Rd 9\nBack"), QStringLiteral("New"), QString(), QString(), QString() } });
        const QJsonObject addresses = lookup(R"([{"type":"address"}])").value(u"addresses").toObject();
        QCOMPARE(addresses.keys(),
            (QStringList { "Main St 1", "Shared Rd 9", QStringLiteral("user1@example.com's Address") }));
        QCOMPARE(addresses.value(u"Main St 1").toObject(),
            (QJsonObject { { "street", "Main St 1" }, { "street_details", "Floor 2 Door 3" }, { "city", "Berlin" },
                { "state", "BE" }, { "zipcode", "10115" }, { "country", "Germany" } }));
        QCOMPARE(addresses.value(u"Shared Rd 9").toObject().value(u"city").toString(), QStringLiteral("New"));
        QCOMPARE(addresses.value(u"user1@example.com's Address").toObject().value(u"street").toString(), QString());

        // One account's failing store is logged and skipped; a refusal gives nothing and says so.
        m_contacts->failingEmails = { QStringLiteral("user1@example.com") };
        QCOMPARE(
            lookup(R"([{"type":"address"}])").value(u"addresses").toObject().keys(), QStringList { "Shared Rd 9" });
        QCOMPARE(
            logLines(u"WebSocket", LogLevel::Error), QStringList { "Failed to get address for <private>: <private>" });
        m_contacts->granted = false;
        QCOMPARE(lookup(R"([{"type":"address"}])").value(u"addresses").toObject(), QJsonObject {});
        QCOMPARE(logLines(u"WebSocket", LogLevel::Error).mid(1),
            (QStringList { "Accessing contact denied.", "Accessing contact denied." }));
    }

    void secondFactorFailures_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("pinFailure");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("useBiometric");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("prompts");
        const QString pin = QStringLiteral(R"({"type":"pin","credId":"%1","userId":"%2","pin":"1234"})");
        const QString finger = QStringLiteral(R"({"type":"%1","credId":"%2","userId":"%3"})");
        const QString item = commandItemId(1).uuidString();
        const QString user = commandUserId(1).uuidString();
        const int none = -1;
        QTest::newRow("pin missing") << QStringLiteral(R"({"type":"pin","credId":"%1","userId":"%2"})").arg(item, user)
                                     << none << true << true << 1 << -222 << 0;
        QTest::newRow("pin wrong") << pin.arg(item, user) << int(TwoFactorErrorCode::invalidPin) << true << true << 1
                                   << -222 << 0;
        QTest::newRow("no pin set") << pin.arg(item, user) << int(TwoFactorErrorCode::noPinSet) << true << true << 1
                                    << -10 << 0;
        QTest::newRow("pin, unknown owner")
            << pin.arg(item, commandUserId(7).uuidString()) << none << true << true << 1 << -21 << 0;
        QTest::newRow("pin, unknown item")
            << pin.arg(commandItemId(9).uuidString(), user) << none << true << true << 1 << -64 << 0;
        QTest::newRow("fingerprint setting off")
            << finger.arg("touchid", item, user) << none << true << false << 1 << -204 << 0;
        QTest::newRow("no biometrics here")
            << finger.arg("biometrics", item, user) << none << false << true << 1 << -204 << 0;
        QTest::newRow("fingerprint refused")
            << finger.arg("touchid", item, user) << none << true << true << 0 << -203 << 1;
        QTest::newRow("prompt failed") << finger.arg("biometrics", item, user) << none << true << true << none << -203
                                       << 1;
        QTest::newRow("fingerprint, unknown item")
            << finger.arg("touchid", commandItemId(9).uuidString(), user) << none << true << true << 1 << -203 << 1;
    }

    void secondFactorFailures()
    {
        QFETCH(QString, body);
        QFETCH(int, pinFailure);
        QFETCH(bool, available);
        QFETCH(bool, useBiometric);
        QFETCH(int, answer);
        QFETCH(int, status);
        QFETCH(int, prompts);
        if (pinFailure >= 0) {
            m_accounts->managers.first()->failNext(
                std::make_exception_ptr(TwoFactorError(static_cast<TwoFactorErrorCode>(pinFailure))));
        }
        m_biometricAvailable = available;
        m_defaults->setValue(SettingsKeys::useBiometric, useBiometric);
        m_biometric->answer = answer < 0 ? std::nullopt : std::optional<bool>(answer == 1);
        try {
            secondFactor(body);
            QFAIL("answered");
        } catch (const WebSocketError& error) {
            QCOMPARE(error.rawValue(), status);
        }
        QCOMPARE(m_biometric->titles.size(), prompts);
        QCOMPARE(
            logLines(u"Generic", LogLevel::Error).contains(u"Failed to confirm with biometric"_qs), status == -203);
        if (body.contains(u"\"pin\":\"1234\"") && status != -21) {
            QCOMPARE(m_accounts->managers.first()->confirmedPins, QStringList { "1234" });
        } else {
            QVERIFY(m_accounts->managers.first()->confirmedPins.isEmpty());
        }
    }

    void secondFactorAnswersTheWholeCredential()
    {
        const QString item = commandItemId(2).uuidString();
        const QString user = commandUserId(1).uuidString();
        const QJsonObject byPin = onlyFrame(
            secondFactor(QStringLiteral(R"({"type":"pin","credId":"%1","userId":"%2","pin":"9"})").arg(item, user)));
        QVERIFY(!byPin.contains(u"command"));
        const QJsonObject data = byPin.value(u"data").toObject();
        QCOMPARE(data.value(u"status").toInt(-1), 0);
        const QJsonObject credential = data.value(u"credential").toObject();
        QCOMPARE(credential.value(u"password").toString(), QStringLiteral("pw"));
        QCOMPARE(credential.value(u"meta").toArray(), (QJsonArray { twoFactorMeta(), historyMeta() }));
        QCOMPARE(credential.value(u"usages").toArray().size(), 1);

        const QJsonObject byFinger = onlyFrame(
            secondFactor(QStringLiteral(R"({"type":"biometrics","credId":"%1","userId":"%2","message":"Fill shop"})")
                             .arg(commandItemId(1).uuidString(), user)));
        QCOMPARE(byFinger.value(u"data").toObject().value(u"credential").toObject().value(u"username").toString(),
            QStringLiteral("ann"));
        QCOMPARE(m_biometric->titles, QStringList { "Fill shop" });

        auto biometric = m_biometric;
        GetVaultObject2FAHandler handler(
            m_accounts->store, m_settings, [biometric] { return biometric; },
            std::make_shared<PinAttemptLimiter>(m_clock));
        QVERIFY_THROWS_EXCEPTION(DecodingError,
            await(handler.handle(request(QStringLiteral("get-vault-object-2fa"),
                QStringLiteral(R"({"type":"Pin","credId":"%1","userId":"%2","pin":"9"})").arg(item, user)))));
    }

    void optionsFollowTheSettingsAndEachAccountsPin_data()
    {
        QTest::addColumn<QList<int>>("pins");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("useBiometric");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<int>("status");
        const int set = int(User::TwoFactorPINStatus::set);
        const int notSet = int(User::TwoFactorPINStatus::notSet);
        const int unknown = int(User::TwoFactorPINStatus::unknown);
        QTest::newRow("no users") << QList<int> {} << true << true << QStringList {} << 0;
        QTest::newRow("pin, then none") << QList<int> { set, notSet } << false << true << QStringList { "pin", "" }
                                        << -225;
        QTest::newRow("none, then pin") << QList<int> { notSet, set } << false << true << QStringList { "", "pin" }
                                        << -225;
        QTest::newRow("unknown counts as not set")
            << QList<int> { set, unknown } << false << false << QStringList { "pin", "" } << -225;
        QTest::newRow("fingerprint on") << QList<int> { set, set } << true << true
                                        << QStringList { "touchid", "touchid" } << 0;
        QTest::newRow("fingerprint setting off")
            << QList<int> { set, set } << true << false << QStringList { "pin", "pin" } << 0;
    }

    void optionsFollowTheSettingsAndEachAccountsPin()
    {
        QFETCH(QList<int>, pins);
        QFETCH(bool, available);
        QFETCH(bool, useBiometric);
        QFETCH(QStringList, types);
        QFETCH(int, status);
        m_biometricAvailable = available;
        m_defaults->setValue(SettingsKeys::useBiometric, useBiometric);
        QList<std::shared_ptr<User>> users;
        for (int i = 0; i < pins.size(); ++i) {
            users.append(i == 0 ? m_first : m_second);
            users.last()->setTwoFactorPINStatus(static_cast<User::TwoFactorPINStatus>(pins[i]));
        }
        const QJsonObject frame = parsed(*SetOptionsResponse::make(users, m_settings.get())->messageText());
        QCOMPARE(frame.value(u"command").toString(), QStringLiteral("set-options"));
        QCOMPARE(frame.value(u"twoFactorEnabledStatus").toInt(-1), status);
        QJsonObject expected;
        for (int i = 0; i < types.size(); ++i) {
            // Written in lower case whatever the stored form prints.
            expected.insert(
                users[i]->id().uuidString().toLower(), QJsonObject { { "type", types[i] }, { "readonly", false } });
        }
        QCOMPARE(frame.value(u"data").toObject().value(u"twoFactorAuth").toObject(), expected);
    }

    void optionsHoldTheFixedValuesAndAddressFilling()
    {
        const auto options = [this] {
            return parsed(*SetOptionsResponse::make({}, m_settings.get())->messageText()).value(u"data").toObject();
        };
        const QJsonObject fixed = options();
        QCOMPARE(fixed,
            (QJsonObject { { "generatePasswordDefaultLength", 15 }, { "generatePasswordDefaultSymbols", false },
                { "showConnectedKeysInBadge", false }, { "showFrozenKeys", true }, { "showOutOfRangeKeys", true },
                { "showAddQuillmarButton", true }, { "promptLoginOnLoad", true }, { "autoLogin", false },
                { "autoLogout", false }, { "autoLogoutOnSessionEnd", false }, { "alwaysDisplayUsages", false },
                { "showAutofillDataLabels", true }, { "autofillAddresses", false }, { "suggestUsernames", true },
                { "suggestUsernamesMaxMatches", 4 }, { "suggestUsernamesIncludeShared", false },
                { "rememberPasswordBlacklist", QJsonArray {} }, { "twoFactorAuth", QJsonObject {} } }));
        m_defaults->setValue(SettingsKeys::autofillAddress, true);
        QJsonObject changed = fixed;
        changed.insert(QStringLiteral("autofillAddresses"), true);
        QCOMPARE(options(), changed);
    }

    void pairedKeysListEveryKeyOfASignedInAccount()
    {
        const auto fob = [](int n, const UserId& owner) {
            return std::make_shared<Fob>(QStringLiteral("Fob %1").arg(n), owner, serial(n),
                EncryptionKey(AESKey(QByteArray(32, char(n)))), 0.0, FirmwareVersion(731));
        };
        const auto entries = [this] {
            const QJsonObject frame
                = parsed(*LegacyUpdatePairedQuillmarsResponse::make(*m_accounts->store)->messageText());
            if (frame.value(u"command").toString() != u"update-paired-quillmars-data") {
                return QList<QJsonObject> {};
            }
            QList<QJsonObject> list;
            for (const QJsonValue& entry : frame.value(u"data").toArray()) {
                list.append(entry.toObject());
            }
            return list;
        };

        auto charging = fob(1, m_first->id());
        charging->setBatteryStatus(BatteryStatus { 40, true });
        auto steady = fob(2, m_first->id());
        steady->setBatteryStatus(BatteryStatus { 40, false });
        steady->setIsFrozen(true);
        auto unreported = fob(3, m_second->id());
        auto phoneLike
            = ScriptedKey::make(QStringLiteral("Phone"), m_second->id(), QStringLiteral("AA:BB:CC:DD:EE:04"));
        phoneLike->setAuthenticated(true);
        m_first->addKey(charging);
        m_first->addKey(steady);
        m_second->addKey(unreported);
        m_second->addKey(phoneLike);

        QList<QJsonObject> listed = entries();
        QCOMPARE(listed.size(), 4);
        QCOMPARE(listed[0],
            (QJsonObject { { "uid", int(serial(1).uid().rawValue()) }, { "name", "Fob 1" }, { "inRange", false },
                { "frozen", false }, { "batteryPercent", 168 },
                { "account",
                    QJsonObject { { "email", "user1@example.com" }, { "userId", m_first->id().uuidString().toLower() },
                        { "name", "User 1" } } } }));
        QCOMPARE(listed[1].value(u"batteryPercent").toInt(), 40);
        QCOMPARE(listed[1].value(u"frozen").toBool(), true);
        QCOMPARE(listed[2].value(u"batteryPercent").toInt(), 100);
        QCOMPARE(listed[3].value(u"name").toString(), QStringLiteral("Phone"));
        QCOMPARE(listed[3].value(u"batteryPercent").toInt(), 100);
        QCOMPARE(listed[3].value(u"inRange").toBool(), true);
        QCOMPARE(
            listed[3].value(u"account").toObject().value(u"email").toString(), QStringLiteral("user2@example.com"));

        // Keys whose owner is not signed in are left out; with none left, accounts stand in by serial.
        QCOMPARE(
            LegacyUpdatePairedQuillmarsResponse::keyData({ fob(5, commandUserId(9)), unreported }, *m_accounts->store)
                .size(),
            1);
    }

    void pairedKeysFallBackToTheAccountsSerialNumbers()
    {
        const auto data = [this] {
            return parsed(*LegacyUpdatePairedQuillmarsResponse::make(*m_accounts->store)->messageText())
                .value(u"data")
                .toArray();
        };
        QCOMPARE(data(), QJsonArray {});
        m_second->setSerialNumber(serial(8));
        QCOMPARE(data(),
            (QJsonArray { QJsonObject { { "uid", int(serial(8).uid().rawValue()) }, { "name", "User 2" },
                { "inRange", true }, { "frozen", false }, { "batteryPercent", 100 },
                { "account",
                    QJsonObject { { "email", "user2@example.com" }, { "userId", m_second->id().uuidString().toLower() },
                        { "name", "User 2" } } } } }));

        m_accounts->store->setUsers({});
        const QJsonObject frame = parsed(*LegacyUpdatePairedQuillmarsResponse::make(*m_accounts->store)->messageText());
        QCOMPARE(frame, (QJsonObject { { "command", "update-paired-quillmars-data" }, { "data", QJsonArray {} } }));
    }

    // The messages are kept encoded between requests; every change of what they show still reaches
    // the next one, as a fresh build would write it.
    void pairedKeysAndOptionsFollowEveryChange()
    {
        LegacyPairedKeysAndOptions kept;
        const auto texts = [](const LegacyMessages& messages) {
            QStringList list;
            for (const auto& message : messages) {
                list.append(message->messageText().value_or(QStringLiteral("(none)")));
            }
            return list;
        };
        const auto fresh = [&] {
            return texts(LegacyLockAuthRequestHandler::pairedKeysAndOptions(*m_accounts->store, m_settings.get()));
        };
        const LegacyMessages first = kept.messages(*m_accounts->store, m_settings.get());
        QCOMPARE(texts(first), fresh());
        const LegacyMessages again = kept.messages(*m_accounts->store, m_settings.get());
        QCOMPARE(again.value(0), first.value(0));
        QCOMPARE(again.value(1), first.value(1));

        auto fob = std::make_shared<Fob>(QStringLiteral("Fob 1"), m_first->id(), serial(1),
            EncryptionKey(AESKey(QByteArray(32, '\x01'))), 0.0, FirmwareVersion(731));
        auto phone = ScriptedKey::make(QStringLiteral("Phone"), m_second->id(), QStringLiteral("AA:BB:CC:DD:EE:04"));
        const QList<std::pair<const char*, std::function<void()>>> changes {
            { "serial number", [&] { m_second->setSerialNumber(serial(8)); } },
            { "account name", [&] { m_second->setName(QStringLiteral("Renamed")); } },
            { "key added", [&] { m_first->addKey(fob); } },
            { "key name", [&] { fob->setName(QStringLiteral("Fob one")); } },
            { "key frozen", [&] { fob->setIsFrozen(true); } },
            { "battery",
                [&] {
                    fob->setBatteryStatus(BatteryStatus { 40, false });
                } },
            { "PIN set", [&] { m_first->setTwoFactorPINStatus(User::TwoFactorPINStatus::set); } },
            { "fingerprint off", [&] { m_defaults->setValue(SettingsKeys::useBiometric, false); } },
            { "fingerprint on", [&] { m_defaults->setValue(SettingsKeys::useBiometric, true); } },
            { "fingerprint gone", [&] { m_biometricAvailable = false; } },
            { "addresses", [&] { m_defaults->setValue(SettingsKeys::autofillAddress, true); } },
            { "account signed out", [&] { m_accounts->store->setUsers({ m_second }); } },
        };
        QStringList previous = texts(first);
        for (const auto& [change, apply] : changes) {
            apply();
            const QStringList now = texts(kept.messages(*m_accounts->store, m_settings.get()));
            QVERIFY2(now == fresh(), change);
            QVERIFY2(now != previous, change);
            previous = now;
        }
    }

    void saveP1DecidesByPasswordPageAndConsent_data()
    {
        QTest::addColumn<bool>("byId");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("overlay");
        QTest::addColumn<bool>("associate");
        QTest::addColumn<bool>("saved");
        const QString known = QStringLiteral("https://shop.example.de");
        const QString sameHostNew = QStringLiteral("https://shop.example.de/account");
        // The page is not among the usages but on the same host: a repeat there attaches it.
        QTest::newRow("id, other password") << true << "other" << true << known << true << false << false;
        QTest::newRow("id, same password, new page") << true << "pw" << false << sameHostNew << false << false << true;
        QTest::newRow("page, new page") << false << "pw" << false << sameHostNew << true << true << false;
        QTest::newRow("page, other password, known") << false << "other" << false << known << true << false << false;
        QTest::newRow("page, other password, consent")
            << false << "other" << true << sameHostNew << true << false << false;
        QTest::newRow("page, same password, known page") << false << "pw" << false << known << false << false << false;
        QTest::newRow("page, same password, consent") << false << "pw" << true << sameHostNew << false << false << true;
    }

    void saveP1DecidesByPasswordPageAndConsent()
    {
        QFETCH(bool, byId);
        QFETCH(QString, password);
        QFETCH(bool, force);
        QFETCH(QString, url);
        QFETCH(bool, overlay);
        QFETCH(bool, associate);
        QFETCH(bool, saved);
        ownItem(1, m_first, VaultUser::PermissionOptions::owner);
        QJsonObject body { { "usernames", QJsonArray { "x", "ANN" } }, { "password", password }, { "url", url },
            { "forceAssociateUrl", force } };
        body.insert(byId ? QStringLiteral("credId") : QStringLiteral("matchUsernames"),
            byId ? QJsonValue(commandItemId(1).uuidString()) : QJsonValue(true));
        QCOMPARE(saveP1(body),
            p1Reply(overlay, associate, body.value(u"usernames").toArray(), m_first->id(), commandItemId(1)));
        const auto& savedItems = m_accounts->managers.first()->saved;
        QCOMPARE(savedItems.size(), saved ? 1 : 0);
        const std::shared_ptr<VaultObject> shown = storeOf(m_first)->vaultObject(commandItemId(1));
        QCOMPARE(shown->allCredWebs().size(), 1);
        if (saved) {
            // A detached copy goes to the vault with the page appended; the shown item waits for it.
            QVERIFY(savedItems.first() != shown);
            const QList<CredWeb> webs = savedItems.first()->allCredWebs();
            QCOMPARE(webs.size(), 2);
            QCOMPARE(webs.last().url(), url);
        }
    }

    void saveP1NewCredentialReplies()
    {
        ownItem(1, m_first, VaultUser::PermissionOptions::owner);
        m_accounts->store->setActiveUser(m_second->id());
        const QJsonArray ann { "ann" };
        // An empty body: the active account's id, nothing looked up.
        QCOMPARE(saveP1({}), p1Reply(true, false, {}, m_second->id(), std::nullopt));
        QCOMPARE(saveP1({ { "matchUsernames", true }, { "usernames", QJsonArray {} }, { "password", "pw" },
                     { "url", "https://shop.example.de" } }),
            p1Reply(true, false, {}, m_second->id(), std::nullopt));
        QCOMPARE(saveP1({ { "credId", commandItemId(99).uuidString() }, { "usernames", ann }, { "password", "pw" } }),
            p1Reply(true, false, ann, m_second->id(), std::nullopt));
        // Names among other values are no list of names: nothing to match by.
        QCOMPARE(saveP1({ { "matchUsernames", true }, { "usernames", QJsonArray { "ann", 5 } }, { "password", "pw" },
                     { "url", "https://shop.example.de" } }),
            p1Reply(true, false, {}, m_second->id(), std::nullopt));
        // A login shared with the account but not owned is not matched by page, only by its id.
        ownItem(1, m_first, VaultUser::PermissionOptions::view);
        const QJsonObject byPage { { "matchUsernames", true }, { "usernames", ann }, { "password", "pw" },
            { "url", "https://shop.example.de" } };
        QCOMPARE(saveP1(byPage), p1Reply(true, false, ann, m_second->id(), std::nullopt));
        QJsonObject byId = byPage;
        byId.insert(QStringLiteral("credId"), commandItemId(1).uuidString());
        // Matched, but an item the account may not edit gets nothing attached.
        QCOMPARE(saveP1(byId), p1Reply(true, false, ann, m_first->id(), commandItemId(1)));
        QVERIFY(m_accounts->managers.first()->saved.isEmpty());
        // Nobody active: no account id either.
        m_accounts->store->setUsers({});
        QCOMPARE(saveP1({}), p1Reply(true, false, {}, std::nullopt, std::nullopt));
    }

    void saveP1TakesTheItemIdOnlyInItsHyphenatedForm_data()
    {
        QTest::addColumn<QString>("credId");
        QTest::addColumn<bool>("matched");
        const QString id = commandItemId(1).uuidString();
        QTest::newRow("lower case") << id << true;
        QTest::newRow("upper case") << id.toUpper() << true;
        QTest::newRow("in braces") << "{" + id + "}" << false;
        QTest::newRow("text after it") << id + "x" << false;
        QTest::newRow("without hyphens") << QString(id).remove(u'-') << false;
        QTest::newRow("a blank before it") << " " + id << false;
    }

    void saveP1TakesTheItemIdOnlyInItsHyphenatedForm()
    {
        QFETCH(QString, credId);
        QFETCH(bool, matched);
        ownItem(1, m_first, VaultUser::PermissionOptions::owner);
        m_accounts->store->setActiveUser(m_second->id());
        const QJsonArray ann { "ann" };
        QCOMPARE(saveP1({ { "credId", credId }, { "usernames", ann }, { "password", "other" } }),
            matched ? p1Reply(true, false, ann, m_first->id(), commandItemId(1))
                    : p1Reply(true, false, ann, m_second->id(), std::nullopt));
    }

    void saveP1MatchesATypedNameContainingTheStoredOne()
    {
        ownItem(1, m_first, VaultUser::PermissionOptions::owner);
        const QJsonArray typed { "Ann@Example.DE" };
        // Found by containment, but the silent attach wants the whole name.
        QCOMPARE(saveP1({ { "matchUsernames", true }, { "usernames", typed }, { "password", "pw" },
                     { "url", "https://shop.example.de" } }),
            p1Reply(true, false, typed, m_first->id(), commandItemId(1)));
        QVERIFY(m_accounts->managers.first()->saved.isEmpty());
    }

    void saveP1NeverMatchesAStoredLoginWithoutAName_data()
    {
        QTest::addColumn<QJsonArray>("typed");
        QTest::addColumn<int>("item");
        // The nameless login is listed first on the page: only "matches nothing" lets the others be found.
        QTest::newRow("a name no login holds: a new login") << QJsonArray { "someone" } << 0;
        QTest::newRow("the named login is still found") << QJsonArray { "ann@example.de" } << 1;
    }

    void saveP1NeverMatchesAStoredLoginWithoutAName()
    {
        QFETCH(QJsonArray, typed);
        QFETCH(int, item);
        m_accounts->load(m_first,
            { { 4, webItem(QString(), QStringLiteral("https://shop.example.de")) },
                { 1, webItem(QStringLiteral("ann"), QStringLiteral("https://shop.example.de")) } });
        ownItem(4, m_first, VaultUser::PermissionOptions::owner);
        ownItem(1, m_first, VaultUser::PermissionOptions::owner);
        m_accounts->store->setActiveUser(m_first->id());
        const QJsonObject reply = saveP1({ { "matchUsernames", true }, { "usernames", typed }, { "password", "other" },
            { "url", "https://shop.example.de" } });
        QCOMPARE(reply,
            item == 0 ? p1Reply(true, false, typed, m_first->id(), std::nullopt)
                      : p1Reply(true, false, typed, m_first->id(), commandItemId(item)));
    }

    void saveP1AttachesANewSiteOnceWithConsent()
    {
        ownItem(1, m_first, VaultUser::PermissionOptions::owner);
        const QJsonObject fields { { "unclassifiedInputsData", QJsonArray { QJsonObject { { "id", "email" } } } } };
        QJsonObject body { { "credId", commandItemId(1).uuidString() }, { "usernames", QJsonArray { "Ann" } },
            { "autofillData", fields }, { "password", "pw" }, { "url", "https://elsewhere.example.org" },
            { "navigateUrl", "https://go.example.org" }, { "forceAssociateUrl", true } };
        // Another host is attached only with the user's consent.
        body.insert(QStringLiteral("forceAssociateUrl"), false);
        QCOMPARE(saveP1(body), p1Reply(true, false, { "Ann" }, m_first->id(), commandItemId(1)));
        body.insert(QStringLiteral("forceAssociateUrl"), true);
        QCOMPARE(saveP1(body), p1Reply(false, false, { "Ann" }, m_first->id(), commandItemId(1)));
        auto& saved = m_accounts->managers.first()->saved;
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first()->allCredWebs().last(),
            CredWeb(QStringLiteral("https://elsewhere.example.org"), QStringLiteral("https://go.example.org"),
                AutofillData(fields)));
        // The vault accepted it; the same submission again changes nothing.
        storeOf(m_first)->vaultObject(commandItemId(1))->update(*saved.first());
        QCOMPARE(saveP1(body), p1Reply(false, false, { "Ann" }, m_first->id(), commandItemId(1)));
        QCOMPARE(saved.size(), 1);
    }

    // A save the vault refuses fails the command with the vault's own error, and no reply is sent; the
    // item everyone sees keeps its usages.
    void saveP1PassesARefusedSaveOn()
    {
        ownItem(1, m_first, VaultUser::PermissionOptions::owner);
        const std::shared_ptr<VaultObject> item = storeOf(m_first)->vaultObject(commandItemId(1));
        const QList<CredWeb> before = item->allCredWebs();
        m_accounts->managers.first()->refuseNextSave
            = std::make_exception_ptr(APIError(APIErrorCode::rateLimitReached));
        SaveVaultObjectP1Handler handler(m_accounts->store);
        const QJsonObject body { { "credId", commandItemId(1).uuidString() }, { "usernames", QJsonArray { "ann" } },
            { "password", "pw" }, { "url", "https://elsewhere.example.org" }, { "forceAssociateUrl", true } };
        try {
            const LegacyMessages replies = await(handler.handle(
                commandPayload(QJsonObject { { "command", "save-vault-object-p1" }, { "data", body } })));
            QFAIL(qPrintable(QStringLiteral("%1 replies to a refused save").arg(replies.size())));
        } catch (const APIError& error) {
            QCOMPARE(error.code(), APIErrorCode::rateLimitReached);
        }
        QCOMPARE(item->allCredWebs(), before);
        QVERIFY(m_accounts->managers.first()->saved.isEmpty());
    }

    void vaultObjectUsedRecordsOrOnlyLogs_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QString>("url");
        const QString item = commandItemId(1).uuidString();
        const QString user = commandUserId(1).uuidString();
        const QString used = QStringLiteral(R"({"timestamp":1000,"application":%1,"%2":"%3","userId":"%4"})");
        const QString url = QStringLiteral("https://shop.example.de/login");
        const QString browser
            = QString::fromUtf8(commandPayload({ { "type", "browser" }, { "name", "Firefox" }, { "url", url } }));
        QTest::newRow("milliseconds") << used.arg(browser, "credId", item, user) << true << url;
        QTest::newRow("snake-case key") << used.arg(browser, "cred_id", item, user) << true << url;
        QTest::newRow("no address: no event")
            << used.arg(R"({"type":"browser","name":"Firefox"})", "credId", item, user) << true << QString();
        QTest::newRow("no type") << used.arg(R"({"name":"Firefox","url":"x"})", "credId", item, user) << false
                                 << QString();
        QTest::newRow("id not a UUID") << used.arg(browser, "credId", "x", user) << false << QString();
        QTest::newRow("timestamp a text")
            << QStringLiteral(R"({"timestamp":"1000","application":%1,"credId":"%2","userId":"%3"})")
                   .arg(browser, item, user)
            << false << QString();
        QTest::newRow("unknown account") << used.arg(browser, "credId", item, commandUserId(9).uuidString()) << false
                                         << QString();
        QTest::newRow("another account's item")
            << used.arg(browser, "credId", commandItemId(11).uuidString(), user) << false << QString();
    }

    void vaultObjectUsedRecordsOrOnlyLogs()
    {
        QFETCH(QString, data);
        QFETCH(bool, recorded);
        QFETCH(QString, url);
        FakeWebService service;
        service.on("POST", QStringLiteral("/api/log-event"), FakeWebService::Response::envelope(0));
        ManualClock clock;
        LegacyVaultObjectUsedHandler handler(m_accounts->store, service.makeClient(), nullptr, clock);
        QVERIFY(await(handler.handle(request(QStringLiteral("vault-object-used"), data))).isEmpty());

        const auto& saved = m_accounts->managers.first()->saved;
        const std::shared_ptr<VaultObject> shown = storeOf(m_first)->vaultObject(commandItemId(1));
        QCOMPARE(shown->usageCount(), 0);
        QCOMPARE(saved.size(), recorded ? 1 : 0);
        const QStringList failures = logLines(u"WebSocket", LogLevel::Error);
        QCOMPARE(failures.size(), recorded ? 0 : 1);
        if (!recorded) {
            QVERIFY(failures.first().startsWith(u"Failed to update vault usage: "));
            QVERIFY(service.requestsTo(QStringLiteral("/api/log-event")).isEmpty());
            return;
        }
        // The copy that went to the vault carries the use, dated as the browser said (milliseconds).
        QCOMPARE(saved.first()->usageCount(), 1);
        const std::optional<QString> address = url.isEmpty() ? std::nullopt : std::optional<QString>(url);
        QCOMPARE(lastUse(*saved.first()),
            UsageHistoryItem(m_first->id(),
                UsageHistoryItem::Application(UsageHistoryItem::Application::Kind::browser, "Firefox", address),
                QDateTime(QDate(1970, 1, 1), QTime(0, 0, 1), Qt::UTC))
                .rawDictionary());
        QCOMPARE(service.requestsTo(QStringLiteral("/api/log-event")).size(), url.isEmpty() ? 0 : 1);
    }

    void vaultObjectUsedLeavesTheOneTimeCodeOnTheClipboard()
    {
        platform::MemoryClipboard clipboard;
        ManualClock clock;
        auto pasteboard = std::make_shared<Pasteboard>(clipboard, clock);
        // Storing fails after the code was copied: the code stays all the same.
        m_accounts->managers.first()->refuseNextSave = std::make_exception_ptr(std::runtime_error("offline"));
        LegacyVaultObjectUsedHandler handler(m_accounts->store, nullptr, pasteboard, clock);
        const QString data = QStringLiteral(R"({"timestamp":1,"application":{"type":"b","name":"Chrome"},)"
                                            R"("credId":"%1","userId":"%2"})")
                                 .arg(commandItemId(2).uuidString(), commandUserId(1).uuidString());
        QVERIFY(await(handler.handle(request(QStringLiteral("vault-object-used"), data))).isEmpty());
        QCOMPARE(clipboard.text(), std::optional<QString>(QStringLiteral("324550")));
        QVERIFY(!clipboard.isSecret());
        QCOMPARE(logLines(u"WebSocket", LogLevel::Error), QStringList { "Failed to update vault usage: <private>" });
        clock.advance(std::chrono::minutes(1));
        QCOMPARE(clipboard.text(), std::optional<QString>(QStringLiteral("324550")));
    }

    void openAppFollowsThePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("active");
        QTest::addColumn<QStringList>("posted");
        const QString first = commandUserId(1).uuidString();
        const QString item = commandItemId(1).uuidString();
        const QStringList key7 { "key First 7" };
        const QStringList none { "select none" };
        QTest::newRow("key number") << "quillmars/7" << 1 << key7;
        QTest::newRow("key number in capitals") << "QUILLMARS/7" << 1 << key7;
        QTest::newRow("leading zeros") << "quillmars/007" << 1 << key7;
        QTest::newRow("two accounts hold it: the first's") << "quillmars/9" << 1 << QStringList { "key First 9" };
        QTest::newRow("beyond 16 bits matches nothing") << "quillmars/65543" << 2 << QStringList {};
        QTest::newRow("beyond 64 bits") << "quillmars/99999999999999999999" << 2 << QStringList {};
        QTest::newRow("no number") << "quillmars/" << 2 << QStringList {};
        QTest::newRow("list in capitals") << "Quillmars" << 2 << QStringList {};
        QTest::newRow("password manager in capitals") << "Password-manager" << 2 << QStringList {};
        QTest::newRow("add-quillmar and a blank") << "add-quillmar " << 2 << QStringList {};
        QTest::newRow("add-quillmar") << "add-quillmar" << 2 << QStringList { "addQuillmar" };
        QTest::newRow("password manager") << "password-manager" << 2 << none;
        QTest::newRow("account in capitals") << "password-manager/" + first.toUpper() << 1 << none;
        QTest::newRow("item by id") << "password-manager/" + first + "/id:" + item << 1
                                    << QStringList { "select " + item };
        QTest::newRow("id not a UUID") << "password-manager/" + first + "/id:x" << 1 << none;
        QTest::newRow("item by address") << "password-manager/" + first + "/url:other.org/go" << 1
                                         << QStringList { "select " + commandItemId(3).uuidString() };
        QTest::newRow("no item at the address") << "password-manager/" + first + "/url:nowhere.example" << 1 << none;
        QTest::newRow("hex run, not a UUID") << "password-manager/abc-123" << 2 << none;
        QTest::newRow("no hex after the slash") << "password-manager/xyz" << 2 << QStringList {};
        QTest::newRow("account nobody holds")
            << "password-manager/" + commandUserId(9).uuidString() + "/id:" + item << 2 << QStringList {};
        QTest::newRow("text before the account") << "password-managerX/" + first + "/id:" + item << 1 << none;
    }

    void openAppFollowsThePage()
    {
        QFETCH(QString, page);
        QFETCH(int, active);
        QFETCH(QStringList, posted);
        const auto key = [](const QString& name, const std::shared_ptr<User>& owner, const QString& serial) {
            return ScriptedKey::make(name, owner->id(), serial);
        };
        m_first->addKey(key(QStringLiteral("First 9"), m_first, QStringLiteral("AA:BB:CC:DD:00:09")));
        m_first->addKey(key(QStringLiteral("First 7"), m_first, QStringLiteral("AA:BB:CC:DD:00:07")));
        m_second->addKey(key(QStringLiteral("Second 9"), m_second, QStringLiteral("AA:BB:CC:DD:00:09")));
        m_accounts->store->setActiveUser(m_second->id());
        int activations = 0;
        QCOMPARE(openApp(page, activations), posted);
        QCOMPARE(activations, 1);
        QCOMPARE(m_accounts->store->activeUser()->id(), commandUserId(active));
    }

    void openAppWithNobodySignedInOrNoPage()
    {
        int activations = 0;
        m_accounts->store->setUsers({});
        QCOMPARE(openApp(QStringLiteral("password-manager"), activations), QStringList {});
        QCOMPARE(activations, 1);
        NotificationCenter center;
        LegacyOpenAppHandler handler(m_accounts->store, center, [&activations] { ++activations; });
        QVERIFY_THROWS_EXCEPTION(
            DecodingError, await(handler.handle(request(QStringLiteral("open-app"), QStringLiteral(R"({"page":7})")))));
        // Refused before the application came forward.
        QCOMPARE(activations, 1);
    }

    void sendToAPIPostsInTheActiveAccountsName_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("session");
        QTest::newRow("report-website") << "report-website"
                                        << "/api/report-website" << true;
        QTest::newRow("submit-exception") << "submit-exception"
                                          << "/api/website-exceptions/update" << true;
        QTest::newRow("no vault session") << "report-website"
                                          << "/api/report-website" << false;
    }

    void sendToAPIPostsInTheActiveAccountsName()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, path);
        QFETCH(bool, session);
        FakeWebService service;
        service.on("POST", path, FakeWebService::Response::raw(200, QByteArray("{\"status\":0,\"x\":\"\xff\"}")));
        m_accounts->store->setActiveUser(m_second->id());
        if (!session) {
            m_second->setSessionManager(nullptr);
        }
        SendToAPIHandler handler(m_accounts->store, service.makeClient());
        const LegacyMessages answer = await(handler.handle(QStringLiteral(
            R"({"command":"send-to-api","endpoint":"%1","data":{"pageUrl":"a.example/page","userId":"someone","token":"old","n":[1,{"k":null}]}})")
                                                               .arg(endpoint)
                                                               .toUtf8()));
        // The answer goes back as it came, undecodable bytes replaced.
        QCOMPARE(answer.size(), 1);
        QCOMPARE(*answer.first()->messageText(), QStringLiteral("{\"status\":0,\"x\":\"\uFFFD\"}"));
        const QList<FakeWebService::Request> sent = service.requestsTo(path);
        QCOMPARE(sent.size(), 1);
        QJsonObject expected { { "pageUrl", "a.example/page" }, { "userId", commandUserId(2).uuidString() },
            { "n", QJsonArray { 1, QJsonObject { { "k", QJsonValue::Null } } } } };
        if (session) {
            expected.insert(QStringLiteral("token"), m_accounts->managers.last()->scriptedSessionId.uuidString());
        }
        if (const std::optional<QString> version = BuildInfo::bundleVersion()) {
            expected.insert(QStringLiteral("platformVersion"), *version);
        }
        QCOMPARE(sent.first().json(), expected);
    }

    void sendToAPIRefusals()
    {
        FakeWebService service;
        service.on("POST", QStringLiteral("/api/report-website"), FakeWebService::Response::envelope(-36));
        SendToAPIHandler handler(m_accounts->store, service.makeClient());
        const auto send = [&handler](const QString& frame) { return await(handler.handle(frame.toUtf8())); };
        const QJsonObject refused { { "data", QJsonObject { { "status", -1 } } } };
        // Nobody signed in: refused without asking the service.
        const QList<std::shared_ptr<User>> users = m_accounts->store->users();
        m_accounts->store->setUsers({});
        QCOMPARE(onlyFrame(send(QStringLiteral(R"({"command":"send-to-api","endpoint":"report-website","data":{}})"))),
            refused);
        m_accounts->store->setUsers(users);
        m_accounts->store->setActiveUser(m_first->id());
        QCOMPARE(onlyFrame(send(QStringLiteral(R"({"command":"send-to-api","endpoint":"report-website","data":[]})"))),
            refused);
        QVERIFY(service.requestsTo(QStringLiteral("/api/report-website")).isEmpty());
        QVERIFY_THROWS_EXCEPTION(
            DecodingError, send(QStringLiteral(R"({"command":"send-to-api","data":{"endpoint":"report-website"}})")));
        QVERIFY_THROWS_EXCEPTION(
            DecodingError, send(QStringLiteral(R"({"command":"send-to-api","endpoint":"Report-Website","data":{}})")));
        // The service's refusal reaches the connection, which maps it to its status.
        QVERIFY_THROWS_EXCEPTION(
            APIError, send(QStringLiteral(R"({"command":"send-to-api","endpoint":"report-website","data":{}})")));
        QCOMPARE(service.requestsTo(QStringLiteral("/api/report-website")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLegacyCommands)
#include "TestLegacyCommands.moc"
