#include <chrono>

#include <QJsonArray>
#include <QTest>

#include "app/BridgeProtocol/BridgeCommandRouter.h"
#include "app/BridgeProtocol/PinAttemptLimiter.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacyCommandRouter.h"
#include "app/Shell/BoolBox.h"
#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Vault/VaultObject.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/app/BridgeProtocol/BridgeCommandFixture.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SignedInVault.h"
#include "tests/support/PendingLegacyCommand.h"

using namespace quillmar;
using namespace quillmar::test;
using namespace std::chrono_literals;

namespace {

const UserId AnnsId = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const UserId BobsId = *UserId::fromString(u"1c7a2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");
const QString AnnsPin = QStringLiteral("2468");
const QString BobsPin = QStringLiteral("1357");

QJsonObject protectedLogin(const QString& username)
{
    return QJsonObject { { "type", "credBase" }, { "username", username }, { "password", "pw" },
        { "usages",
            QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", "shop.example.com" },
                { "navigateUrl", "https://shop.example.com/login" } } } },
        { "meta", QJsonArray { QJsonObject { { "type", "2fa" }, { "data", QJsonObject { { "enabled", true } } } } } } };
}

} // namespace

// The PIN guesses of browser extensions, counted once for both bridges, against the accounts' real
// vault sessions and the fake web service's PIN check.
class TestPinAttemptLimiter : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInVault> m_vault;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<User> m_ann;
    std::shared_ptr<User> m_bob;
    VaultObjectId m_annsItem;
    VaultObjectId m_bobsItem;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<NotificationCenter> m_center;
    std::shared_ptr<PinAttemptLimiter> m_pinAttempts;
    std::unique_ptr<LegacyCommandRouter> m_legacy;
    std::unique_ptr<BridgeCommandRouter> m_encrypted;
    QStringList m_pinWindows;
    std::vector<ObservationToken> m_tokens;
    std::vector<std::unique_ptr<LegacyWebSocketRequestHandler>> m_handlers;
    std::vector<std::unique_ptr<WebSocketRequestHandler>> m_encryptedHandlers;

    std::shared_ptr<test::PendingLegacyCommand> startLegacy(LegacyBrowserCommand command, const QJsonObject& data)
    {
        auto pending = std::make_shared<test::PendingLegacyCommand>();
        // Kept while it runs, as the connection keeps it.
        m_handlers.push_back(m_legacy->makeHandler(command, {}));
        const QString name = rawValue(command).toString();
        test::runLegacyCommand(
            m_handlers.back()->handle(commandPayload(QJsonObject { { "command", name }, { "data", data } })), pending);
        return pending;
    }

    int finished(const std::shared_ptr<test::PendingLegacyCommand>& pending)
    {
        if (!QTest::qWaitFor([&pending] { return pending->done; }, 10000)) {
            return 1;
        }
        return pending->other ? 2 : pending->status;
    }

    // "get-vault-object-2fa" with a PIN for the account's protected item: 0 when the credential came.
    int guess(const UserId& user, const QString& pin)
    {
        const VaultObjectId item = user == AnnsId ? m_annsItem : m_bobsItem;
        return finished(startLegacy(LegacyBrowserCommand::getVaultObject2FA,
            { { "type", "pin" }, { "credId", item.uuidString() }, { "userId", user.uuidString() }, { "pin", pin } }));
    }

    int pinChecks() const { return m_vault->requestsTo(QStringLiteral("2fa/check")); }

    std::shared_ptr<PendingCommand> startEncryptedGet(const UserId& user)
    {
        const VaultObjectId item = user == AnnsId ? m_annsItem : m_bobsItem;
        auto pending = std::make_shared<PendingCommand>();
        m_encryptedHandlers.push_back(
            m_encrypted->makeHandler(BrowserCommand::getVaultObject, QStringLiteral("chrome")));
        runCommand(m_encryptedHandlers.back()->handle(
                       commandPayload({ { "credId", item.uuidString() }, { "userId", user.uuidString() } })),
            pending);
        return pending;
    }

    void answerPinWindow(const UserId& user, bool confirmed)
    {
        m_center->post(AppNotifications::pinConfirmed.toString(), new BoolBox(confirmed, m_center.get()),
            { { AppNotifications::pinConfirmedUserId.toString(), user.uuidString() } });
    }

    // Five wrong PINs for Ann, each checked by the service.
    void useUpAnnsGuesses()
    {
        for (int i = 1; i <= PinAttemptLimiter::FreeAttempts; ++i) {
            QCOMPARE(guess(AnnsId, QStringLiteral("000%1").arg(i)), -222);
        }
        QCOMPARE(pinChecks(), PinAttemptLimiter::FreeAttempts);
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_vault = std::make_unique<SignedInVault>();
        m_ann = m_vault->signIn(AnnsId, QStringLiteral("ann@example.com"), QStringLiteral("Ann"));
        m_bob = m_vault->signIn(BobsId, QStringLiteral("bob@example.com"), QStringLiteral("Bob"), 2);
        m_vault->vault().setPin(AnnsId, AnnsPin);
        m_vault->vault().setPin(BobsId, BobsPin);
        m_annsItem = m_vault->vault().addItem(AnnsId, protectedLogin(QStringLiteral("ann")));
        m_bobsItem = m_vault->vault().addItem(BobsId, protectedLogin(QStringLiteral("bob")));
        QVERIFY(m_vault->reloaded(*m_ann, m_annsItem));
        QVERIFY(m_vault->reloaded(*m_bob, m_bobsItem));
        for (const auto& user : { m_ann, m_bob }) {
            user->passwordConfirmed();
            user->setTwoFactorPINStatus(User::TwoFactorPINStatus::set);
        }
        m_store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        m_store->addUser(m_ann);
        m_store->addUser(m_bob);
        m_store->setActiveUser(AnnsId);

        m_clock = std::make_unique<ManualClock>();
        m_center = std::make_unique<NotificationCenter>();
        m_pinAttempts = std::make_shared<PinAttemptLimiter>(*m_clock);
        auto defaults = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("pin-attempts"));
        auto settings = std::make_shared<AppSettings>(defaults, defaults);
        LegacyCommandRouter::Services legacy;
        legacy.userStore = m_store;
        legacy.settings = settings;
        legacy.networkClient = m_vault->client();
        legacy.notifications = m_center.get();
        legacy.clock = m_clock.get();
        legacy.pinAttempts = m_pinAttempts;
        m_legacy = std::make_unique<LegacyCommandRouter>(legacy);
        AuthenticateForBrowserExtension::Services authorisation;
        authorisation.notifications = m_center.get();
        authorisation.clock = m_clock.get();
        authorisation.pinAttempts = m_pinAttempts;
        m_encrypted = std::make_unique<BridgeCommandRouter>(BridgeCommandRouter::Services {
            m_store, settings, m_vault->cache(), m_vault->client(), authorisation, [] {} });
        m_pinWindows.clear();
        m_tokens.clear();
        m_tokens.push_back(m_center->observe(
            AppNotifications::openConfirmPINWindow.toString(), this, [this](const Notification& notification) {
                const auto* user = qobject_cast<const User*>(notification.object.data());
                m_pinWindows << (user ? user->name() : QStringLiteral("?"));
            }));
    }

    void cleanup()
    {
        m_handlers.clear();
        m_encryptedHandlers.clear();
        m_tokens.clear();
        m_legacy.reset();
        m_encrypted.reset();
        m_store.reset();
        m_ann.reset();
        m_bob.reset();
        m_vault.reset();
    }

    void fiveWrongPinsPauseTheAccountsChecks()
    {
        useUpAnnsGuesses();
        // Even the right PIN is answered as a wrong one, and the service is not asked.
        QCOMPARE(guess(AnnsId, AnnsPin), -222);
        QCOMPARE(pinChecks(), 5);
        QCOMPARE(logLines(u"WebSocket", LogLevel::Error),
            QStringList { QStringLiteral("Two-factor PIN checks for %1 refused for 30 s after 5 wrong PINs")
                              .arg(AnnsId.uuidString()) });
        // Another account's count is its own.
        QCOMPARE(guess(BobsId, BobsPin), 0);
        QCOMPARE(pinChecks(), 6);

        m_clock->advance(29s);
        QCOMPARE(guess(AnnsId, AnnsPin), -222);
        QCOMPARE(pinChecks(), 6);
        m_clock->advance(1s);
        QCOMPARE(guess(AnnsId, AnnsPin), 0);
        QCOMPARE(pinChecks(), 7);
    }

    void eachWrongPinAfterAPauseDoublesTheNext()
    {
        useUpAnnsGuesses();
        int checks = pinChecks();
        for (const std::chrono::seconds pause : { 30s, 60s, 120s, 240s, 480s, 900s, 900s }) {
            m_clock->advance(pause - 1s);
            QCOMPARE(guess(AnnsId, QStringLiteral("1111")), -222);
            QCOMPARE(pinChecks(), checks);
            m_clock->advance(1s);
            QCOMPARE(guess(AnnsId, QStringLiteral("1111")), -222);
            QCOMPARE(pinChecks(), ++checks);
        }
    }

    void onlyTheServicesAnswerCounts_data()
    {
        // One letter a guess: "w" a wrong PIN and "r" the right one, each checked by the service; "e" the
        // service failing (-10); "x" refused without asking the service (-222).
        QTest::addColumn<QString>("guesses");
        QTest::newRow("a right PIN starts the count again") << "wwwwrwwwwwx";
        QTest::newRow("a failing service counts nothing") << "wwwweewx";
    }

    void onlyTheServicesAnswerCounts()
    {
        QFETCH(QString, guesses);
        int checks = 0;
        for (const QChar step : guesses) {
            if (step == u'e') {
                m_vault->vault().failNext(QStringLiteral("2fa/check"), -1);
            }
            const int status = guess(AnnsId, step == u'r' ? AnnsPin : QStringLiteral("0000"));
            QCOMPARE(status, step == u'r' ? 0 : step == u'e' ? -10 : -222);
            checks += step == u'x' ? 0 : 1;
            QCOMPARE(pinChecks(), checks);
        }
    }

    // Guesses sent together do not all reach the service before the first wrong answers are back.
    void aBurstOfGuessesReachesTheServiceFiveTimes()
    {
        QList<std::shared_ptr<test::PendingLegacyCommand>> burst;
        for (int i = 0; i < 69; ++i) {
            burst.append(startLegacy(LegacyBrowserCommand::getVaultObject2FA,
                { { "type", "pin" }, { "credId", m_annsItem.uuidString() }, { "userId", AnnsId.uuidString() },
                    { "pin", QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')) } }));
        }
        for (const auto& pending : burst) {
            QCOMPARE(finished(pending), -222);
        }
        QCOMPARE(pinChecks(), 5);
        m_clock->advance(PinAttemptLimiter::FirstLockout);
        QCOMPARE(guess(AnnsId, AnnsPin), 0);
    }

    // The pause holds on every path an extension reaches the PIN by; the application's own PIN
    // window neither counts nor is counted.
    void thePauseHoldsForTheEncryptedBridgeAndTheSaveStep()
    {
        for (int i = 1; i < PinAttemptLimiter::FreeAttempts; ++i) {
            QCOMPARE(guess(AnnsId, QStringLiteral("0000")), -222);
        }
        // Cancel in the window the encrypted bridge opened: its refusal, and no count.
        auto cancelled = startEncryptedGet(AnnsId);
        QTRY_COMPARE(m_pinWindows, QStringList { "Ann" });
        answerPinWindow(AnnsId, false);
        QTRY_VERIFY(cancelled->done);
        QCOMPARE(cancelled->status, -203);
        QCOMPARE(guess(AnnsId, QStringLiteral("0000")), -222);
        QCOMPARE(pinChecks(), 5);

        // Paused: no window opens, on either bridge, and nothing is saved.
        m_pinWindows.clear();
        QCOMPARE(commandOutcome(*m_encrypted->makeHandler(BrowserCommand::getVaultObject, QStringLiteral("chrome")),
                     commandPayload({ { "credId", m_annsItem.uuidString() } })),
            QByteArray("status -203"));
        QCOMPARE(finished(startLegacy(LegacyBrowserCommand::saveVaultObjectP2,
                     { { "credId", m_annsItem.uuidString() }, { "username", "ann" }, { "password", "new" },
                         { "url", "https://shop.example.com" } })),
            -222);
        QCOMPARE(m_vault->requestsTo(QStringLiteral("update-vault-object")), 0);
        // Bob's window still opens.
        auto bobs = startEncryptedGet(BobsId);
        QTRY_COMPARE(m_pinWindows, QStringList { "Bob" });
        answerPinWindow(BobsId, true);
        QTRY_VERIFY(bobs->done);
        QVERIFY(bobs->reply.has_value());

        m_clock->advance(PinAttemptLimiter::FirstLockout);
        auto again = startEncryptedGet(AnnsId);
        QTRY_COMPARE(m_pinWindows, (QStringList { "Bob", "Ann" }));
        answerPinWindow(AnnsId, true);
        QTRY_VERIFY(again->done);
        QVERIFY(again->reply.has_value());
    }
};

QTEST_GUILESS_MAIN(TestPinAttemptLimiter)
#include "TestPinAttemptLimiter.moc"
