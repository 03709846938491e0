#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/BridgeProtocol/GetVaultObjectHandler.h"
#include "app/BridgeProtocol/PinAttemptLimiter.h"
#include "app/LegacyBridge/GetVaultObject2FAHandler.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/Windows/ui/ShellScenes.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Account/TwoFactorError.h"
#include "core/DesignKit/ui/TextFit.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/NotificationCenter.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "platform/WindowActivation/memory/RecordingWindowActivation.h"
#include "tests/app/BridgeProtocol/BridgeCommandFixture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PendingLegacyCommand.h"

using namespace quillmar;
using namespace quillmar::test;
using namespace std::chrono_literals;

// A browser's "get-vault-object" of a PIN-protected item, answered in the shell's "confirmPIN"
// window: the real command handler and authorisation, the window registry with the shell's scenes,
// and the account's PIN check scripted at its session manager.
class TestBrowserPinWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<NotificationCenter> m_center;
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<PinAttemptLimiter> m_pinAttempts;
    std::unique_ptr<BridgeAccounts> m_accounts;
    std::shared_ptr<User> m_user;
    std::unique_ptr<platform::RecordingWindowActivation> m_activation;
    std::unique_ptr<WindowRegistry> m_windows;
    AuthenticateForBrowserExtension::Services m_authorisation;
    std::unique_ptr<GetVaultObjectHandler> m_handler;
    std::shared_ptr<PendingCommand> m_pending;
    std::unique_ptr<GetVaultObject2FAHandler> m_legacyHandler;

    ScriptedVaultSessionManager& session() const { return *m_accounts->managers.constFirst(); }
    QWidget* pinWindow() const
    {
        return m_windows->window(WindowIds::confirmPIN.toString(), m_user->id().uuidString());
    }
    QLineEdit* pinField() const { return pinWindow()->findChild<QLineEdit*>(QStringLiteral("pinField")); }

    bool invalidPinShown() const
    {
        return pinWindow()->findChild<QLabel*>(QStringLiteral("invalidPinLabel"))->property("shown").toBool();
    }

    // Starts the request; true once its PIN window shows, with the request still waiting.
    [[nodiscard]] bool requestProtectedItem()
    {
        m_pending = startRequest();
        return QTest::qWaitFor([this] { return pinWindow() != nullptr; }) && QTest::qWaitForWindowExposed(pinWindow())
            && pinField() && !m_pending->done;
    }

    std::shared_ptr<PendingCommand> startRequest()
    {
        auto pending = std::make_shared<PendingCommand>();
        runCommand(
            m_handler->handle(commandPayload(QJsonObject { { "credId", commandItemId(1).uuidString() } })), pending);
        return pending;
    }

    // The older bridge's "get-vault-object-2fa" with a PIN the browser sends: its status (0: the
    // credential came).
    int browserSendsPin(const QString& pin)
    {
        auto pending = std::make_shared<PendingLegacyCommand>();
        const QJsonObject data { { "type", "pin" }, { "credId", commandItemId(1).uuidString() },
            { "userId", m_user->id().uuidString() }, { "pin", pin } };
        runLegacyCommand(
            m_legacyHandler->handle(commandPayload({ { "command", "get-vault-object-2fa" }, { "data", data } })),
            pending);
        if (!QTest::qWaitFor([&pending] { return pending->done; })) {
            return 1;
        }
        return pending->other ? 2 : pending->status;
    }

    void typePin(const QString& pin)
    {
        pinField()->setFocus();
        QTest::keyClicks(pinField(), pin);
    }

    QString passwordSent() const
    {
        const QJsonObject reply = QJsonDocument::fromJson(m_pending->reply.value_or(QByteArray())).object();
        return reply.value("credential").toObject().value("password").toString();
    }

private Q_SLOTS:
    void init()
    {
        m_center = std::make_unique<NotificationCenter>();
        m_clock = std::make_unique<ManualClock>();
        m_pinAttempts = std::make_shared<PinAttemptLimiter>(*m_clock, m_center.get());
        m_accounts = std::make_unique<BridgeAccounts>();
        m_user = m_accounts->addUser(1);
        m_accounts->load(m_user,
            { { 1,
                withMeta(webItem(QStringLiteral("ann"), QStringLiteral("https://shop.example.com"),
                             QStringLiteral("Protected-Secret-1")),
                    QJsonObject { { "type", "2fa" }, { "data", QJsonObject { { "enabled", true } } } }) } });
        m_user->passwordConfirmed();
        m_user->setTwoFactorPINStatus(User::TwoFactorPINStatus::set);
        m_activation = std::make_unique<platform::RecordingWindowActivation>();
        m_windows = std::make_unique<WindowRegistry>(*m_activation, *m_center);
        ShellScenes::install(*m_windows, *m_accounts->store, *m_center,
            std::make_shared<AppSettings>(
                nullptr, std::make_shared<platform::MemorySettingsStore>(QStringLiteral("standard"))));
        AuthenticateForBrowserExtension::Services authorisation;
        authorisation.userStore = m_accounts->store;
        authorisation.notifications = m_center.get();
        authorisation.clock = m_clock.get();
        authorisation.pinAttempts = m_pinAttempts;
        m_authorisation = authorisation;
        m_handler = std::make_unique<GetVaultObjectHandler>(m_accounts->store, authorisation);
        m_legacyHandler
            = std::make_unique<GetVaultObject2FAHandler>(m_accounts->store, nullptr, nullptr, m_pinAttempts);
    }

    void cleanup()
    {
        m_windows.reset();
        m_handler.reset();
        m_legacyHandler.reset();
        m_accounts.reset();
        m_center.reset();
    }

    void theRightPinSendsThePassword()
    {
        QVERIFY(requestProtectedItem());
        QVERIFY(pinField()->hasFocus());
        typePin(QStringLiteral("2468"));
        QTRY_VERIFY(m_pending->done);
        QVERIFY(!m_pending->status);
        QCOMPARE(passwordSent(), QStringLiteral("Protected-Secret-1"));
        QCOMPARE(session().confirmedPins, QStringList { "2468" });
        QTRY_VERIFY(!pinWindow());
    }

    void aWrongPinIsSaidAndTheWindowWaitsForAnother()
    {
        QVERIFY(requestProtectedItem());
        session().failNext(std::make_exception_ptr(TwoFactorError(TwoFactorErrorCode::invalidPin)));
        typePin(QStringLiteral("1111"));
        QTRY_VERIFY(invalidPinShown());
        QTRY_VERIFY(pinField()->text().isEmpty());
        QVERIFY(pinWindow()->isVisible());
        // The message has the room to be read whole in the small window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QStringList misfits = textThatDoesNotFit(pinWindow());
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(u'\n')));
        QVERIFY(!m_pending->done);

        typePin(QStringLiteral("2468"));
        QTRY_VERIFY(m_pending->done);
        QCOMPARE(passwordSent(), QStringLiteral("Protected-Secret-1"));
        QCOMPARE(session().confirmedPins, (QStringList { "1111", "2468" }));
    }

    // Either way the window goes without a PIN, the browser hears "MFA Failed" and no PIN is checked.
    void leavingWithoutAPinFailsTheRequest_data()
    {
        QTest::addColumn<bool>("byCancel");
        QTest::newRow("Cancel") << true;
        QTest::newRow("window closed") << false;
    }
    void leavingWithoutAPinFailsTheRequest()
    {
        QFETCH(bool, byCancel);
        QVERIFY(requestProtectedItem());
        typePin(QStringLiteral("24"));
        if (byCancel) {
            QTest::mouseClick(pinWindow()->findChild<QPushButton*>(QStringLiteral("cancelPin")), Qt::LeftButton);
        } else {
            pinWindow()->close();
        }
        QTRY_VERIFY(m_pending->done);
        QCOMPARE(m_pending->status, std::optional<int>(-203));
        QVERIFY(!m_pending->reply);
        QVERIFY(session().confirmedPins.isEmpty());
        QTRY_VERIFY(!pinWindow());
    }

    // A PIN typed after every request stopped waiting would answer nothing: the window goes with the
    // last wait, not before.
    void thePinWindowGoesWithTheLastWaitOnIt()
    {
        const auto limit = AuthenticateForBrowserExtension::Services().waitLimit;
        int waitsEnded = 0;
        const ObservationToken ended = m_center->observe(AppNotifications::confirmPINWaitEnded.toString(), this,
            [&waitsEnded](const Notification&) { ++waitsEnded; });
        QVERIFY(requestProtectedItem());
        const std::shared_ptr<PendingCommand> first = m_pending;
        m_clock->advance(limit / 2);
        const std::shared_ptr<PendingCommand> second = startRequest();
        m_clock->advance(limit / 2);
        QTRY_VERIFY(first->done);
        QCOMPARE(first->status, std::optional<int>(-54));
        QTRY_COMPARE(waitsEnded, 1);
        QVERIFY(pinWindow());
        QVERIFY(!second->done);

        m_clock->advance(limit / 2);
        QTRY_VERIFY(second->done);
        QCOMPARE(second->status, std::optional<int>(-54));
        QTRY_VERIFY(!pinWindow());
        QVERIFY(session().confirmedPins.isEmpty());
    }

    // A browser that goes while its request waits for the PIN takes that wait with it: the window
    // closes with the last connection waiting on it, long before the time limit, and a request of a
    // connection already gone opens no window.
    void thePinWindowGoesWithTheLastConnectionWaitingOnIt()
    {
        auto firstConnection = std::make_unique<QObject>();
        auto secondConnection = std::make_unique<QObject>();
        std::vector<std::unique_ptr<GetVaultObjectHandler>> handlers;
        const auto request = [this, &handlers](QObject* connection) {
            AuthenticateForBrowserExtension::Services services = m_authorisation;
            services.connection = QPointer<QObject>(connection);
            handlers.push_back(std::make_unique<GetVaultObjectHandler>(m_accounts->store, services));
            auto pending = std::make_shared<PendingCommand>();
            runCommand(
                handlers.back()->handle(commandPayload(QJsonObject { { "credId", commandItemId(1).uuidString() } })),
                pending);
            return pending;
        };
        const std::shared_ptr<PendingCommand> first = request(firstConnection.get());
        QTRY_VERIFY(pinWindow());
        const std::shared_ptr<PendingCommand> second = request(secondConnection.get());

        firstConnection.reset();
        QTRY_VERIFY(first->done);
        QCOMPARE(first->status, std::optional<int>(-203));
        QVERIFY(pinWindow());
        QVERIFY(!second->done);

        secondConnection.reset();
        QTRY_VERIFY(second->done);
        QCOMPARE(second->status, std::optional<int>(-203));
        QTRY_VERIFY(!pinWindow());

        const std::shared_ptr<PendingCommand> late = request(nullptr);
        QTRY_VERIFY(late->done);
        QCOMPARE(late->status, std::optional<int>(-203));
        QVERIFY(!pinWindow());
        QVERIFY(session().confirmedPins.isEmpty());
    }

    // Browsers' wrong PINs pause the account's bridge PIN checks; the user's right PIN in the window
    // ends the pause at once, on the limiter's clock standing still.
    void theRightPinInTheWindowEndsTheBrowsersPause()
    {
        QVERIFY(requestProtectedItem());
        for (int i = 0; i < PinAttemptLimiter::FreeAttempts; ++i) {
            session().failNext(std::make_exception_ptr(TwoFactorError(TwoFactorErrorCode::invalidPin)));
            QCOMPARE(browserSendsPin(QStringLiteral("0000")), -222);
        }
        QCOMPARE(browserSendsPin(QStringLiteral("2468")), -222);
        QCOMPARE(session().confirmedPins.size(), PinAttemptLimiter::FreeAttempts);

        typePin(QStringLiteral("2468"));
        QTRY_VERIFY(m_pending->done);
        QCOMPARE(passwordSent(), QStringLiteral("Protected-Secret-1"));
        QCOMPARE(browserSendsPin(QStringLiteral("2468")), 0);
        QCOMPARE(session().confirmedPins.size(), PinAttemptLimiter::FreeAttempts + 2);
    }
};

QTEST_MAIN(TestBrowserPinWindow)
#include "TestBrowserPinWindow.moc"
