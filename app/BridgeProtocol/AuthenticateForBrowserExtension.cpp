#include "app/BridgeProtocol/AuthenticateForBrowserExtension.h"

#include <QPointer>

#include "app/BridgeProtocol/AuthRequestNotice.h"
#include "app/BridgeProtocol/AuthResponseNotice.h"
#include "app/BridgeProtocol/AuthorisationWait.h"
#include "app/BridgeProtocol/BridgeAuthorisationKeys.h"
#include "app/BridgeProtocol/PinAttemptLimiter.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "base/QMLogger.h"
#include "core/Account/AccountNotifications.h"
#include "core/Account/AuthRequestService.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/NotificationObservation.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/Vault/VaultObject.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace {

using Outcome = AuthorisationWait::Outcome;

// Runs a fingerprint prompt and hands its result to the wait; a prompt that throws counts as failed.
// Started without being awaited, so it catches everything itself.
QCoro::Task<> authorisationPrompt(std::function<QCoro::Task<bool>()> prompt, QPointer<AuthorisationWait> wait)
{
    bool passed = false;
    try {
        auto task = prompt();
        passed = co_await task;
    } catch (...) {
        passed = false;
    }
    if (wait) {
        wait->decide(passed ? Outcome::passed : Outcome::failed);
    }
}

// Tells the shell, however the PIN step ends (answer, time limit, the request dropped), that it no
// longer waits on the account's PIN window.
class PinWindowWait {
public:
    PinWindowWait(NotificationCenter& center, QString userId)
        : m_center(center)
        , m_userId(std::move(userId))
    {
    }
    PinWindowWait(const PinWindowWait&) = delete;
    PinWindowWait& operator=(const PinWindowWait&) = delete;
    ~PinWindowWait()
    {
        m_center.post(AppNotifications::confirmPINWaitEnded.toString(), nullptr,
            { { AppNotifications::confirmPINWaitEndedUserId.toString(), m_userId } });
    }

private:
    NotificationCenter& m_center;
    QString m_userId;
};

bool authorisationIsUser(const Notification& notification, const User& user)
{
    const auto* other = qobject_cast<const User*>(notification.object.data());
    return other && other->id() == user.id();
}

} // namespace

AuthenticateForBrowserExtension::AuthenticateForBrowserExtension(
    Services services, std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject)
    : m_services(std::move(services))
    , m_user(std::move(user))
    , m_vaultObject(std::move(vaultObject))
{
    if (!m_services.notifications) {
        m_services.notifications = &NotificationCenter::defaultCenter();
    }
    if (!m_services.clock) {
        m_services.clock = &Clock::system();
    }
}

bool AuthenticateForBrowserExtension::biometricOffered() const
{
    return m_services.settings && m_services.biometricFactory && m_services.settings->isBiometricAuthAvailable()
        && m_services.settings->groupStore()->value(SettingsKeys::useBiometric);
}

QCoro::Task<> AuthenticateForBrowserExtension::authenticate(bool requireMFA)
{
    if (m_vaultObject && requireMFA) {
        const bool mfaEnabled
            = m_services.settings && m_services.settings->groupStore()->value(SettingsKeys::mfaEnabled);
        if (mfaEnabled || m_vaultObject->isChimeMFAEnabled()) {
            auto step = authenticateWithMFA();
            co_await step;
        }
    }
    if (!m_user->authenticated()) {
        auto step = authenticateWithVaultPassword();
        co_await step;
    }
    if (m_vaultObject && m_vaultObject->is2FAEnabled()) {
        auto step = authenticateWithPIN();
        co_await step;
    }
}

QCoro::Task<> AuthenticateForBrowserExtension::authenticateWithMFA()
{
    // Only a phone key answers an approval request: without one nothing ever would.
    if (!m_services.userStore || !m_services.userStore->hasAnyQuillmarGo()) {
        throw WebSocketError(WebSocketErrorCode::mfaUnavailable);
    }
    const std::optional<QUrl> website = m_vaultObject->websiteURL();
    const QString websiteText = website ? website->toString() : m_vaultObject->title();
    const AuthRequest request = m_services.authRequests->generateRequest(AuthRequestParam { websiteText });

    AuthorisationWait wait(*m_services.clock, m_services.waitLimit);
    wait.observe(*m_services.notifications, BridgeAuthorisationKeys::notificationAuthenticateWithOTPResponse.toString(),
        [&request](const Notification& notification) -> std::optional<bool> {
            const auto* notice = qobject_cast<const AuthResponseNotice*>(notification.object.data());
            // An answer to another request, or none we can read, is not ours to take.
            if (!notice || notice->response().requestID != request.requestID()) {
                return std::nullopt;
            }
            return notice->response().status == AuthResponseStatus::accepted
                && request.matchesChallenge(notice->response().challengeValue);
        });
    m_services.notifications->postOwned(BridgeAuthorisationKeys::notificationAuthenticateWithOTP.toString(),
        std::make_unique<AuthRequestNotice>(request));
    auto waiting = wait.outcome();
    if (co_await waiting != Outcome::passed) {
        throw WebSocketError(WebSocketErrorCode::unauthorized);
    }
}

QCoro::Task<> AuthenticateForBrowserExtension::authenticateWithVaultPassword()
{
    if (biometricOffered()) {
        std::shared_ptr<BiometricAuthProtocol> biometric = m_services.biometricFactory();
        AuthorisationWait wait(*m_services.clock, m_services.waitLimit);
        // Unlocked another way meanwhile: the prompt is no longer needed.
        SubscriptionStore unlocked;
        NotificationObservation::addObserver(*m_services.notifications,
            AccountNotifications::userIsAuthenticated.toString(), nullptr, unlocked, &wait,
            [this, biometric](const Notification& notification) {
                if (authorisationIsUser(notification, *m_user)) {
                    biometric->invalidate();
                }
            });
        wait.onTimeout([biometric] { biometric->invalidate(); });
        std::shared_ptr<User> user = m_user;
        runDetached(authorisationPrompt([user, biometric] { return user->authenticate(biometric); }, &wait),
            QMLogger::websocket(), QStringLiteral("Fingerprint prompt"));
        auto waiting = wait.outcome();
        const Outcome outcome = co_await waiting;
        if (outcome == Outcome::timedOut) {
            throw WebSocketError(WebSocketErrorCode::unauthorized);
        }
        // A cancelled prompt also answers true: only an account that is now unlocked passes.
        if (outcome == Outcome::passed && m_user->authenticated()) {
            co_return;
        }
    }

    AuthorisationWait wait(*m_services.clock, m_services.waitLimit);
    wait.observe(*m_services.notifications, BridgeAuthorisationKeys::notificationUserWindowDidDismiss.toString(),
        [this](const Notification& notification) -> std::optional<bool> {
            // One window per account: another account's window closing answers nothing here.
            if (!authorisationIsUser(notification, *m_user)) {
                return std::nullopt;
            }
            return m_user->authenticated();
        });
    m_services.notifications->post(AppNotifications::openAuthenticationWindow.toString(), m_user.get());
    auto waiting = wait.outcome();
    if (co_await waiting != Outcome::passed) {
        throw WebSocketError(WebSocketErrorCode::unauthorized);
    }
}

QCoro::Task<> AuthenticateForBrowserExtension::authenticateWithPIN()
{
    if (biometricOffered()) {
        std::shared_ptr<BiometricAuthProtocol> biometric = m_services.biometricFactory();
        AuthorisationWait wait(*m_services.clock, m_services.waitLimit);
        wait.onTimeout([biometric] { biometric->invalidate(); });
        const QString title = QStringLiteral("Access the credential for ") + m_vaultObject->title();
        runDetached(
            authorisationPrompt(
                [biometric, title] { return biometric->authenticate(title, QStringLiteral("Use Quillmar PIN")); },
                &wait),
            QMLogger::websocket(), QStringLiteral("Fingerprint prompt"));
        auto waiting = wait.outcome();
        const Outcome outcome = co_await waiting;
        if (outcome == Outcome::timedOut) {
            throw WebSocketError(WebSocketErrorCode::unauthorized);
        }
        if (outcome == Outcome::passed) {
            co_return;
        }
    }

    if (m_user->twoFactorPINStatus() != User::TwoFactorPINStatus::set) {
        throw WebSocketError(WebSocketErrorCode::mfaUnavailable);
    }
    // The pause holds for every bridge: the window is not offered in its place.
    if (m_services.pinAttempts && m_services.pinAttempts->isLockedOut(m_user->id())) {
        throw WebSocketError(WebSocketErrorCode::mfaFailed);
    }
    // Nobody is left to hand the item to: no window is opened for a connection already gone.
    if (m_services.connection && !*m_services.connection) {
        throw WebSocketError(WebSocketErrorCode::mfaFailed);
    }
    AuthorisationWait wait(*m_services.clock, m_services.waitLimit);
    if (m_services.connection) {
        wait.abandonWhenGone(**m_services.connection);
    }
    const QString userId = m_user->id().uuidString();
    wait.observe(*m_services.notifications, AppNotifications::pinConfirmed.toString(),
        [userId](const Notification& notification) -> std::optional<bool> {
            // The PIN window answers for its own account; an answer for another is not ours.
            if (notification.userInfo.value(AppNotifications::pinConfirmedUserId.toString()).toString() != userId) {
                return std::nullopt;
            }
            const QVariant answer = notification.object
                ? notification.object->property(AppNotifications::pinConfirmedValueProperty)
                : QVariant();
            return answer.typeId() == QMetaType::Bool && answer.toBool();
        });
    m_services.notifications->post(AppNotifications::openConfirmPINWindow.toString(), m_user.get());
    const PinWindowWait windowWait(*m_services.notifications, userId);
    auto waiting = wait.outcome();
    const Outcome outcome = co_await waiting;
    if (outcome == Outcome::timedOut) {
        throw WebSocketError(WebSocketErrorCode::unauthorized);
    }
    if (outcome != Outcome::passed) {
        throw WebSocketError(WebSocketErrorCode::mfaFailed);
    }
}

} // namespace quillmar
