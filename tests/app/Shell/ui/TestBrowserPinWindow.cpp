#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/BridgeProtocol/GetVaultObjectHandler.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/Windows/ui/ShellScenes.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Account/TwoFactorError.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/NotificationCenter.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "platform/WindowActivation/memory/RecordingWindowActivation.h"
#include "tests/app/BridgeProtocol/BridgeCommandFixture.h"

using namespace quillmar;
using namespace quillmar::test;

// A browser's "get-vault-object" of a PIN-protected item, answered in the shell's "confirmPIN"
// window: the real command handler and authorisation, the window registry with the shell's scenes,
// and the account's PIN check scripted at its session manager.
class TestBrowserPinWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<NotificationCenter> m_center;
    std::unique_ptr<BridgeAccounts> m_accounts;
    std::shared_ptr<User> m_user;
    std::unique_ptr<platform::RecordingWindowActivation> m_activation;
    std::unique_ptr<WindowRegistry> m_windows;
    std::unique_ptr<GetVaultObjectHandler> m_handler;
    std::shared_ptr<PendingCommand> m_pending;

    MockVaultSessionManager& session() const { return *m_accounts->managers.constFirst(); }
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
        m_pending = std::make_shared<PendingCommand>();
        runCommand(
            m_handler->handle(commandPayload(QJsonObject { { "credId", commandItemId(1).uuidString() } })), m_pending);
        return QTest::qWaitFor([this] { return pinWindow() != nullptr; }) && QTest::qWaitForWindowExposed(pinWindow())
            && pinField() && !m_pending->done;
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
        m_handler = std::make_unique<GetVaultObjectHandler>(m_accounts->store, authorisation);
    }

    void cleanup()
    {
        m_windows.reset();
        m_handler.reset();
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
};

QTEST_MAIN(TestBrowserPinWindow)
#include "TestBrowserPinWindow.moc"
