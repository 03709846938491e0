#include <QTest>

#include "app/BridgeProtocol/AuthRequestNotice.h"
#include "app/BridgeProtocol/AuthResponseNotice.h"
#include "app/BridgeProtocol/AuthenticateForBrowserExtension.h"
#include "app/BridgeProtocol/BridgeAuthorisationKeys.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/BoolBox.h"
#include "core/Account/AuthRequestService.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/app/BridgeProtocol/BridgeCommandFixture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedBiometricAuth.h"
#include "tests/support/SettledCenter.h"

using namespace quillmar;
using namespace quillmar::test;
using namespace std::chrono_literals;

namespace {

// One authorisation run: done once it returned or threw, with the status it threw.
struct PendingAuthorisation {
    bool done = false;
    std::optional<int> status;
};

QCoro::Task<> runAuthorisation(std::shared_ptr<AuthenticateForBrowserExtension> authorisation, bool requireMFA,
    std::shared_ptr<PendingAuthorisation> pending)
{
    try {
        auto task = authorisation->authenticate(requireMFA);
        co_await task;
    } catch (const WebSocketError& error) {
        pending->status = error.rawValue();
    }
    pending->done = true;
}

} // namespace

class TestAuthenticateForBrowserExtension : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<platform::MemorySettingsStore> m_defaults;
    std::shared_ptr<AppSettings> m_settings;
    std::unique_ptr<NotificationCenter> m_center;
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<User> m_user;
    std::shared_ptr<User> m_other;
    bool m_fingerprintReader = false;
    QList<std::shared_ptr<ScriptedBiometricAuth>> m_prompts;
    QStringList m_posted;
    std::vector<ObservationToken> m_tokens;
    std::optional<AuthRequest> m_lastRequest;

    std::shared_ptr<User> addUser(int n)
    {
        auto user = User::make(
            QStringLiteral("user%1@example.com").arg(n), QStringLiteral("User %1").arg(n), commandUserId(n), {});
        m_store->addUser(user);
        return user;
    }

    std::shared_ptr<VaultObject> item(
        bool twoFactor, bool chime = false, const QString& url = QStringLiteral("https://shop.example.com"))
    {
        QJsonObject payload = webItem(QStringLiteral("ann"), url);
        payload = withMeta(
            payload, QJsonObject { { "type", "2fa" }, { "data", QJsonObject { { "enabled", twoFactor } } } });
        payload = withMeta(
            payload, QJsonObject { { "type", "chimeTwoFactor" }, { "data", QJsonObject { { "enabled", chime } } } });
        payload.insert(QStringLiteral("type"), QStringLiteral("credBase"));
        return std::make_shared<VaultObject>(m_user->id(), commandItemId(1), QList<VaultUser> {},
            DecryptedVaultRawObject(payload), makeAESKey<AESKey>());
    }

    std::shared_ptr<PendingAuthorisation> start(
        std::shared_ptr<VaultObject> vaultObject = nullptr, bool requireMFA = false)
    {
        AuthenticateForBrowserExtension::Services services;
        services.settings = m_settings;
        services.biometricFactory = [this] {
            m_prompts.append(std::make_shared<ScriptedBiometricAuth>());
            return std::static_pointer_cast<BiometricAuthProtocol>(m_prompts.last());
        };
        services.authRequests = std::make_shared<const AuthRequestService>();
        services.userStore = m_store;
        services.notifications = m_center.get();
        services.clock = m_clock.get();
        auto authorisation = std::make_shared<AuthenticateForBrowserExtension>(services, m_user, vaultObject);
        auto pending = std::make_shared<PendingAuthorisation>();
        runAuthorisation(authorisation, requireMFA, pending);
        return pending;
    }

    // Lets queued steps run before an absence is checked: an answer reaches its wait through the centre,
    // and the step waiting on it resumes through a second queued call. What must arrive is waited for
    // with QTRY_*.
    void settle() { QVERIFY(test::settled(*m_center)); }

    void useFingerprint()
    {
        m_fingerprintReader = true;
        m_defaults->setValue(SettingsKeys::useBiometric, true);
        // Locked with a recent password: the fingerprint may unlock it.
        m_user->passwordConfirmed();
        m_user->authentication().setAuthenticationState(UserAuthentication::AuthenticationState::requireBiometricOrFob);
    }

    // As the PIN window's confirmation posts it.
    void postPinConfirmed(const UserId& userId, bool confirmed)
    {
        auto* answer = new BoolBox(confirmed, m_center.get());
        m_center->post(ShellNotifications::pinConfirmed.toString(), answer,
            { { ShellNotifications::pinConfirmedUserId.toString(), userId.uuidString() } });
    }

    void dismissWindowOf(User& user)
    {
        m_center->post(BridgeAuthorisationKeys::notificationUserWindowDidDismiss.toString(), &user);
    }

    void addPhoneKey()
    {
        m_other->addKey(std::make_shared<QuillmarGo>(QStringLiteral("Phone"), m_other->id(), std::nullopt,
            *SerialNumber::fromString(QStringLiteral("AA:BB:CC:DD:EE:01")),
            EncryptionKey(AESKey(QByteArray(16, '\x01'))), PeripheralId(LowercaseUUID())));
    }

    void acceptLastApproval()
    {
        QVERIFY(m_lastRequest);
        auto* notice = new AuthResponseNotice(
            AuthResponse { m_lastRequest->requestID(), AuthResponseStatus::accepted, m_lastRequest->challengeValue() },
            m_center.get());
        m_center->post(BridgeAuthorisationKeys::notificationAuthenticateWithOTPResponse.toString(), notice);
    }

private Q_SLOTS:
    void init()
    {
        m_defaults = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("authorisation"));
        m_fingerprintReader = false;
        m_settings = std::make_shared<AppSettings>(m_defaults, m_defaults,
            BiometricProbe { [this] { return m_fingerprintReader; }, [] { return QString(); } });
        m_center = std::make_unique<NotificationCenter>();
        m_clock = std::make_unique<ManualClock>();
        UserEnvironment environment;
        environment.notifications = m_center.get();
        environment.authentication.settings = m_defaults;
        environment.authentication.clock = m_clock.get();
        m_store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), environment);
        m_user = addUser(1);
        m_other = addUser(2);
        m_prompts.clear();
        m_posted.clear();
        m_tokens.clear();
        m_lastRequest.reset();
        for (QStringView name : { ShellNotifications::openAuthenticationWindow,
                 ShellNotifications::openConfirmPINWindow, BridgeAuthorisationKeys::notificationAuthenticateWithOTP }) {
            m_tokens.push_back(m_center->observe(name.toString(), this, [this](const Notification& notification) {
                m_posted.append(notification.name);
                if (const auto* notice = qobject_cast<const AuthRequestNotice*>(notification.object.data())) {
                    m_lastRequest = notice->request();
                }
            }));
        }
    }

    void unlockedUnprotectedPostsNothing()
    {
        m_user->passwordConfirmed();
        const auto pending = start(item(false), true);
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->status, std::nullopt);
        settle();
        QVERIFY(m_posted.isEmpty());
    }

    void windowAnswersOnlyItsOwnAccount()
    {
        const auto pending = start();
        QTRY_COMPARE(m_posted, QStringList { "openAuthenticationWindow" });
        // Another account's window closing, even unlocked, answers nothing here.
        m_other->passwordConfirmed();
        dismissWindowOf(*m_other);
        settle();
        QVERIFY(!pending->done);
        m_user->passwordConfirmed();
        dismissWindowOf(*m_user);
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->status, std::nullopt);
    }

    void closedWindowWhileLockedIsUnauthorized()
    {
        const auto first = start();
        const auto second = start();
        QTRY_COMPARE(m_posted.size(), 2);
        dismissWindowOf(*m_user);
        QTRY_VERIFY(first->done && second->done);
        QCOMPARE(first->status, -54);
        QCOMPARE(second->status, -54);
    }

    void everyWaitEndsAfterTheLimit()
    {
        const auto pending = start();
        QTRY_COMPARE(m_posted.size(), 1);
        m_clock->advance(119s);
        settle();
        QVERIFY(!pending->done);
        m_clock->advance(1s);
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->status, -54);
        // A late answer unlocks the account and answers no request.
        m_user->passwordConfirmed();
        dismissWindowOf(*m_user);
        settle();
        QVERIFY(m_user->authenticated());
    }

    void fingerprintComesFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<std::optional<int>>("statusAfterClosing");
        QTest::newRow("passed: no window") << "pass" << QStringList {} << std::optional<int> {};
        QTest::newRow("declined: the window")
            << "decline" << QStringList { "openAuthenticationWindow" } << std::optional<int>(-54);
        QTest::newRow("failed: the window")
            << "fail" << QStringList { "openAuthenticationWindow" } << std::optional<int>(-54);
    }

    void fingerprintComesFirst()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, posted);
        QFETCH(std::optional<int>, statusAfterClosing);
        useFingerprint();
        const auto pending = start();
        QTRY_COMPARE(m_prompts.size(), 1);
        QTRY_VERIFY(m_prompts.first()->isPending());
        if (answer == u"pass") {
            m_prompts.first()->answer(true);
        } else if (answer == u"decline") {
            m_prompts.first()->answer(false);
        } else {
            m_prompts.first()->fail();
        }
        settle();
        QTRY_COMPARE(m_posted, posted);
        if (!posted.isEmpty()) {
            dismissWindowOf(*m_user);
        }
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->status, statusAfterClosing);
    }

    void unlockElsewhereEndsOnlyItsOwnPrompt()
    {
        useFingerprint();
        const auto pending = start();
        QTRY_VERIFY(!m_prompts.isEmpty() && m_prompts.first()->isPending());
        m_other->passwordConfirmed();
        settle();
        QCOMPARE(m_prompts.first()->invalidations, 0);
        QVERIFY(m_prompts.first()->isPending());
        m_user->passwordConfirmed();
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->status, std::nullopt);
        QCOMPARE(m_prompts.first()->invalidations, 1);
        QVERIFY(m_posted.isEmpty());
    }

    void fingerprintPromptEndsAfterTheLimit()
    {
        useFingerprint();
        const auto pending = start();
        QTRY_VERIFY(!m_prompts.isEmpty() && m_prompts.first()->isPending());
        m_clock->advance(120s);
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->status, -54);
        QCOMPARE(m_prompts.first()->invalidations, 1);
        QVERIFY(m_posted.isEmpty());
    }

    void pinStep_data()
    {
        QTest::addColumn<User::TwoFactorPINStatus>("pinStatus");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<QStringList>("posted");
        QTest::newRow("PIN confirmed") << User::TwoFactorPINStatus::set << "true" << std::optional<int> {}
                                       << QStringList { "openConfirmPINWindow" };
        QTest::newRow("PIN refused") << User::TwoFactorPINStatus::set << "false" << std::optional<int>(-203)
                                     << QStringList { "openConfirmPINWindow" };
        QTest::newRow("PIN status unknown: no window")
            << User::TwoFactorPINStatus::unknown << "" << std::optional<int>(-204) << QStringList {};
        QTest::newRow("PIN not set: no window")
            << User::TwoFactorPINStatus::notSet << "" << std::optional<int>(-204) << QStringList {};
    }

    void pinStep()
    {
        QFETCH(User::TwoFactorPINStatus, pinStatus);
        QFETCH(QString, answer);
        QFETCH(std::optional<int>, status);
        QFETCH(QStringList, posted);
        m_user->passwordConfirmed();
        m_user->setTwoFactorPINStatus(pinStatus);
        const auto pending = start(item(true));
        settle();
        QTRY_COMPARE(m_posted, posted);
        if (!answer.isEmpty()) {
            // The other account's answer is not ours.
            postPinConfirmed(m_other->id(), true);
            settle();
            QVERIFY(!pending->done);
            postPinConfirmed(m_user->id(), answer == u"true");
        }
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->status, status);
    }

    void fingerprintInThePinStepSkipsTheWindow()
    {
        useFingerprint();
        m_user->passwordConfirmed();
        const std::shared_ptr<VaultObject> protectedItem = item(true);
        const auto pending = start(protectedItem);
        QTRY_VERIFY(!m_prompts.isEmpty() && m_prompts.first()->isPending());
        QCOMPARE(m_prompts.first()->titles,
            QStringList { QStringLiteral("Access the credential for ") + protectedItem->title() });
        QCOMPARE(m_prompts.first()->cancelTitles, QStringList { "Use Quillmar PIN" });
        m_prompts.first()->answer(true);
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->status, std::nullopt);
        QVERIFY(!m_posted.contains(QStringLiteral("openConfirmPINWindow")));
    }

    // A locked account asked for an item under approval and PIN protection meets all three steps, one
    // after the other; a PIN refused at the end does not lock the account the password step opened.
    void stepsComeInOrderAndNothingIsUndone()
    {
        addPhoneKey();
        m_defaults->setValue(SettingsKeys::mfaEnabled, true);
        m_user->setTwoFactorPINStatus(User::TwoFactorPINStatus::set);
        QVERIFY(!m_user->authenticated());
        const auto pending = start(item(true), true);
        QTRY_COMPARE(m_posted, QStringList { "notificationAuthenticateWithOTP" });
        acceptLastApproval();
        QTRY_COMPARE(m_posted, (QStringList { "notificationAuthenticateWithOTP", "openAuthenticationWindow" }));
        m_user->passwordConfirmed();
        dismissWindowOf(*m_user);
        QTRY_COMPARE(m_posted,
            (QStringList { "notificationAuthenticateWithOTP", "openAuthenticationWindow", "openConfirmPINWindow" }));
        postPinConfirmed(m_user->id(), false);
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->status, -203);
        QVERIFY(m_user->authenticated());
    }

    // The phone shows which site asks: the item's address, or its title when it has none.
    void approvalNamesTheSite_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("address") << "https://shop.example.com/login";
        QTest::newRow("no address: the title") << "";
    }

    void approvalNamesTheSite()
    {
        QFETCH(QString, url);
        addPhoneKey();
        m_user->passwordConfirmed();
        const std::shared_ptr<VaultObject> asked = item(false, true, url);
        const QString shown = url.isEmpty() ? asked->title() : url;
        QVERIFY(!shown.isEmpty());
        const auto pending = start(asked, true);
        QTRY_VERIFY(m_lastRequest);
        QCOMPARE(m_lastRequest->websiteUrl(), shown);
        acceptLastApproval();
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->status, std::nullopt);
    }

    // Approval belongs to an item: a request for the account alone, or one whose caller does not
    // allow it, never asks the phone, whatever the setting says.
    void noApprovalWithoutAnItemOrWhenNotAllowed_data()
    {
        QTest::addColumn<bool>("withItem");
        QTest::addColumn<bool>("requireMFA");
        QTest::newRow("no item") << false << true;
        QTest::newRow("item, approval not allowed") << true << false;
    }

    void noApprovalWithoutAnItemOrWhenNotAllowed()
    {
        QFETCH(bool, withItem);
        QFETCH(bool, requireMFA);
        addPhoneKey();
        m_defaults->setValue(SettingsKeys::mfaEnabled, true);
        m_user->passwordConfirmed();
        const auto pending = start(withItem ? item(false, true) : nullptr, requireMFA);
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->status, std::nullopt);
        settle();
        QVERIFY(m_posted.isEmpty());
    }

    void mfaStep_data()
    {
        QTest::addColumn<bool>("phoneKey");
        QTest::addColumn<bool>("mfaEnabled");
        QTest::addColumn<bool>("itemFlag");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<std::optional<int>>("status");
        QTest::newRow("no phone key: unavailable at once") << false << true << false << "" << std::optional<int>(-204);
        QTest::newRow("accepted with our challenge") << true << true << false << "accepted" << std::optional<int> {};
        QTest::newRow("accepted, item flag only") << true << false << true << "accepted" << std::optional<int> {};
        QTest::newRow("accepted with another challenge")
            << true << true << false << "wrong challenge" << std::optional<int>(-54);
        QTest::newRow("pending") << true << true << false << "pending" << std::optional<int>(-54);
        QTest::newRow("nobody answers") << true << true << false << "timeout" << std::optional<int>(-54);
        QTest::newRow("off for the app and the item: nothing posted")
            << true << false << false << "" << std::optional<int> {};
    }

    void mfaStep()
    {
        QFETCH(bool, phoneKey);
        QFETCH(bool, mfaEnabled);
        QFETCH(bool, itemFlag);
        QFETCH(QString, answer);
        QFETCH(std::optional<int>, status);
        m_user->passwordConfirmed();
        if (phoneKey) {
            addPhoneKey();
        }
        m_defaults->setValue(SettingsKeys::mfaEnabled, mfaEnabled);
        const auto pending = start(item(false, itemFlag), true);
        settle();
        if (!answer.isEmpty()) {
            QTRY_COMPARE(m_posted, QStringList { "notificationAuthenticateWithOTP" });
            QVERIFY(m_lastRequest);
            // An answer to another request is ignored.
            auto* stray = new AuthResponseNotice(AuthResponse { QStringLiteral("another"), AuthResponseStatus::accepted,
                                                     m_lastRequest->challengeValue() },
                m_center.get());
            m_center->post(BridgeAuthorisationKeys::notificationAuthenticateWithOTPResponse.toString(), stray);
            settle();
            QVERIFY(!pending->done);
            if (answer == u"timeout") {
                m_clock->advance(120s);
            } else {
                const AuthResponse response { m_lastRequest->requestID(),
                    answer == u"pending" ? AuthResponseStatus::pending : AuthResponseStatus::accepted,
                    answer == u"wrong challenge" ? QStringLiteral("00") : m_lastRequest->challengeValue() };
                auto* notice = new AuthResponseNotice(response, m_center.get());
                m_center->post(BridgeAuthorisationKeys::notificationAuthenticateWithOTPResponse.toString(), notice);
            }
        } else {
            QVERIFY(m_posted.isEmpty());
        }
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->status, status);
    }
};

QTEST_GUILESS_MAIN(TestAuthenticateForBrowserExtension)
#include "TestAuthenticateForBrowserExtension.moc"
