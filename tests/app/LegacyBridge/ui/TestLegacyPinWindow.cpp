#include <QJsonArray>
#include <QTest>

#include "app/BridgeProtocol/WebSocketError.h"
#include "app/LegacyBridge/LegacyCommandRouter.h"
#include "app/LegacyBridge/LegacyWebSocketHandler.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/Windows/ui/ShellScenes.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Vault/VaultObject.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "platform/WindowActivation/memory/RecordingWindowActivation.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;
using quillmar::test::ManualClock;

namespace {

const UserId PlainPinUser = *UserId::fromString(u"2d8b3c60-4e5f-4a71-8bcd-2e3f4a5b6c7d");

// A frame run as the server runs it: it holds its connection's handler, whatever becomes of the
// connection.
struct PlainFrameRun {
    bool done = false;
    int status = 0;
    std::exception_ptr other;
};

QCoro::Task<> runPlainFrame(
    std::shared_ptr<LegacyWebSocketHandler> handler, QString text, std::shared_ptr<PlainFrameRun> run)
{
    try {
        auto handling = handler->handle(std::move(text));
        co_await handling;
    } catch (const WebSocketError& error) {
        run->status = error.rawValue();
    } catch (...) {
        run->other = std::current_exception();
    }
    run->done = true;
}

} // namespace

// The older extensions' save of a PIN-protected login, asked on plain-bridge connections and waiting
// on the shell's "confirmPIN" window: the real connection handler, command table and authorisation,
// the window registry with the shell's scenes, and the account's real vault session against the fake
// web service. The clock never moves.
class TestLegacyPinWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<User> m_user;
    std::unique_ptr<NotificationCenter> m_center;
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<LegacyCommandRouter> m_router;
    std::unique_ptr<platform::RecordingWindowActivation> m_activation;
    std::unique_ptr<WindowRegistry> m_windows;
    VaultObjectId m_credId;
    int m_pinWindowsAsked = 0;
    ObservationToken m_pinAsks;

    QWidget* pinWindow() const
    {
        return m_windows->window(WindowIds::confirmPIN.toString(), PlainPinUser.uuidString());
    }

    std::shared_ptr<LegacyWebSocketHandler> openConnection()
    {
        return std::make_shared<LegacyWebSocketHandler>(
            QStringLiteral("chrome"), quint16(35627), platform::ExecutableIdentity {}, m_store, m_router);
    }

    // The connection's "save-vault-object-p2" of the protected login, left waiting on the PIN window.
    std::shared_ptr<PlainFrameRun> saveOn(const std::shared_ptr<LegacyWebSocketHandler>& connection)
    {
        const QJsonObject data { { "credId", m_credId.uuidString() }, { "username", "ann" }, { "password", "new" },
            { "url", "https://shop.example.com" } };
        const QString text = QString::fromUtf8(QJsonDocument(
            QJsonObject { { "command", "save-vault-object-p2" },
                { "data", data } }).toJson(QJsonDocument::Compact));
        auto run = std::make_shared<PlainFrameRun>();
        runPlainFrame(connection, text, run);
        return run;
    }

private Q_SLOTS:
    void init()
    {
        m_vault = std::make_unique<test::SignedInVault>();
        m_user = m_vault->signIn(PlainPinUser, QStringLiteral("ann@example.com"), QStringLiteral("Ann"));
        m_store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        m_store->addUser(m_user);
        m_store->setActiveUser(PlainPinUser);
        m_user->setTwoFactorPINStatus(User::TwoFactorPINStatus::set);
        m_user->passwordConfirmed();
        m_credId = m_vault->vault().addItem(PlainPinUser,
            QJsonObject { { "type", "credBase" }, { "username", "ann" }, { "password", "old" },
                { "usages",
                    QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", "shop.example.com" },
                        { "navigateUrl", "https://shop.example.com/login" } } } },
                { "meta",
                    QJsonArray {
                        QJsonObject { { "type", "2fa" }, { "data", QJsonObject { { "enabled", true } } } } } } });
        QVERIFY(m_vault->reloaded(*m_user, m_credId));

        m_center = std::make_unique<NotificationCenter>();
        m_clock = std::make_unique<ManualClock>();
        auto defaults = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("legacy-pin-window"));
        const auto settings = std::make_shared<AppSettings>(defaults, defaults);
        LegacyCommandRouter::Services services;
        services.userStore = m_store;
        services.settings = settings;
        services.networkClient = m_vault->client();
        services.notifications = m_center.get();
        services.clock = m_clock.get();
        m_router = std::make_shared<LegacyCommandRouter>(std::move(services));

        m_activation = std::make_unique<platform::RecordingWindowActivation>();
        m_windows = std::make_unique<WindowRegistry>(*m_activation, *m_center);
        ShellScenes::install(*m_windows, *m_store, *m_center, settings);
        m_pinWindowsAsked = 0;
        m_pinAsks = m_center->observe(AppNotifications::openConfirmPINWindow.toString(), this,
            [this](const Notification&) { ++m_pinWindowsAsked; });
    }

    void cleanup()
    {
        m_pinAsks = {};
        m_windows.reset();
        m_router.reset();
        m_store.reset();
        m_user.reset();
        m_vault.reset();
        m_center.reset();
    }

    // A browser that goes while its save waits for the PIN takes that wait with it: the window stays
    // while another connection still waits on it and closes with the last, long before the time limit.
    void thePinWindowGoesWithTheLastConnectionWaitingOnIt()
    {
        const std::shared_ptr<LegacyWebSocketHandler> first = openConnection();
        const std::shared_ptr<LegacyWebSocketHandler> second = openConnection();
        const std::shared_ptr<PlainFrameRun> firstSave = saveOn(first);
        QTRY_VERIFY(pinWindow());
        QVERIFY(QTest::qWaitForWindowExposed(pinWindow()));
        const std::shared_ptr<PlainFrameRun> secondSave = saveOn(second);
        QTRY_COMPARE(m_pinWindowsAsked, 2);

        // What the server does when a connection closes.
        first->connectionClosed();
        QTRY_VERIFY(firstSave->done);
        QVERIFY(!firstSave->other);
        QCOMPARE(firstSave->status, -222);
        QVERIFY(pinWindow());
        QVERIFY(pinWindow()->isVisible());
        QVERIFY(!secondSave->done);

        second->connectionClosed();
        QTRY_VERIFY(secondSave->done);
        QVERIFY(!secondSave->other);
        QCOMPARE(secondSave->status, -222);
        QTRY_VERIFY(!pinWindow());
        QCOMPARE(m_vault->requestsTo(QStringLiteral("update-vault-object")), 0);
        QCOMPARE(m_vault->reloaded(*m_user, m_credId)->password(), QStringLiteral("old"));
    }
};

QTEST_MAIN(TestLegacyPinWindow)
#include "TestLegacyPinWindow.moc"
