#include "core/PasswordEditing/PasswordProtectedViewModel.h"

#include <chrono>
#include <utility>

#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/Key.h"
#include "core/Networking/NetworkingClient.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace passwordGateDetail {

// The callbacks hold the model weakly: a registration that outlives the model (a delivery already
// queued) finds it gone and does nothing.
QCoro::Task<> invalidateIfAlive(QPointer<PasswordProtectedViewModel> model)
{
    if (model) {
        model->invalidateAuthentication();
    }
    co_return;
}

} // namespace passwordGateDetail

PasswordProtectedViewModel::PasswordProtectedViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
{
    if (m_dependencies.sleepMonitor) {
        const QPointer<PasswordProtectedViewModel> self(this);
        m_sleepRegistration = m_dependencies.sleepMonitor->addObserverForSleep(
            [self] { return passwordGateDetail::invalidateIfAlive(self); });
        m_lockScreenRegistration = m_dependencies.sleepMonitor->addObserverForLockScreen(
            [self] { return passwordGateDetail::invalidateIfAlive(self); });
    }
    if (m_dependencies.settings) {
        // The biometric button and the reason line follow the switch while the gate shows.
        platform::connectSetting(
            *m_dependencies.settings, SettingsKeys::useBiometric, this, [this](bool) { Q_EMIT stateChanged(); });
    }
}

PasswordProtectedViewModel::~PasswordProtectedViewModel() = default;

void PasswordProtectedViewModel::setPassword(const QString& password)
{
    if (m_password == password) {
        return;
    }
    m_password = password;
    Q_EMIT passwordChanged(m_password);
}

void PasswordProtectedViewModel::setShowBiometricIcon(bool show)
{
    if (m_showBiometricIcon == show) {
        return;
    }
    m_showBiometricIcon = show;
    Q_EMIT showBiometricIconChanged(show);
}

void PasswordProtectedViewModel::setState(ConfirmPasswordState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

ContinuousInputButtonState PasswordProtectedViewModel::buttonState() const
{
    if (m_state.isLoading()) {
        return ContinuousInputButtonState::loading;
    }
    return m_password.isEmpty() ? ContinuousInputButtonState::disabled : ContinuousInputButtonState::enabled;
}

bool PasswordProtectedViewModel::useBiometric() const
{
    return m_dependencies.settings ? m_dependencies.settings->value(SettingsKeys::useBiometric)
                                   : SettingsKeys::useBiometric.defaultValue;
}

std::optional<platform::BiometricError> PasswordProtectedViewModel::biometricsUnavailable() const
{
    BiometricAuth biometricAuth(m_dependencies.makeBiometricContext);
    return biometricAuth.canEvaluateDeviceOwnerWithBiometrics();
}

QString PasswordProtectedViewModel::biometryName() const
{
    return BiometricAuth(m_dependencies.makeBiometricContext).biometryTypeLabel();
}

namespace {

// The key is near but opens nothing: the vault was locked by hand, and only the password or the key's
// leaving and coming back opens it. "Out of range" would tell the user something untrue.
bool keyNearButHeldByHandLock(const User& user, const User::RequirePasswordReason& reason)
{
    return std::holds_alternative<UserAuthentication::FobOutOfRange>(reason) && user.handLockHoldsKeys();
}

} // namespace

QString PasswordProtectedViewModel::headline(const User& user) const
{
    const User::RequirePasswordReason reason = user.reasonForRequirePassword();
    if (keyNearButHeldByHandLock(user, reason)) {
        return QStringLiteral("Vault locked by hand");
    }
    if (std::holds_alternative<UserAuthentication::FobOutOfRange>(reason)) {
        return QStringLiteral("Searching Quillmar...");
    }
    if (std::holds_alternative<UserAuthentication::BiometricFailed>(reason) && !biometricsUnavailable()) {
        return biometryName() + QStringLiteral(" or password to continue");
    }
    return QStringLiteral("Password is required to continue");
}

QString PasswordProtectedViewModel::reasonForRequirePassword(const User& user) const
{
    const User::RequirePasswordReason reason = user.reasonForRequirePassword();
    if (keyNearButHeldByHandLock(user, reason)) {
        return QStringLiteral("Enter your password to unlock, or take your Quillmar out of range and bring it back");
    }
    if (std::holds_alternative<UserAuthentication::FobOutOfRange>(reason)) {
        return QStringLiteral("Password is required while your Quillmar is out of range");
    }
    if (std::holds_alternative<UserAuthentication::BiometricFailed>(reason)) {
        if (const auto error = biometricsUnavailable()) {
            return QStringLiteral("Password is required because ") + error->userMessage().toLower();
        }
        return {};
    }
    if (const auto* bySettings = std::get_if<UserAuthentication::BySettings>(&reason)) {
        return QStringLiteral("Password is required for ") + enumText(bySettings->interval).toLower();
    }
    return {};
}

std::optional<PasswordProtectedViewModel::BiometricButton> PasswordProtectedViewModel::biometricButton(
    const User& user) const
{
    if (!m_showBiometricIcon || !useBiometric() || user.requirePasswordAuthentication()) {
        return std::nullopt;
    }
    BiometricAuth biometricAuth(m_dependencies.makeBiometricContext);
    const std::optional<QString> symbol = biometricAuth.biometryTypeIcon();
    if (!symbol || biometricAuth.canEvaluateDeviceOwnerWithBiometrics()) {
        return std::nullopt;
    }
    return BiometricButton { QStringLiteral("Use ") + biometricAuth.biometryTypeLabel(), *symbol };
}

void PasswordProtectedViewModel::invalidateAuthentication()
{
    setState(ConfirmPasswordState());
    setPassword(QString());
    if (m_dependencies.userStore) {
        m_dependencies.userStore->invalidateAuthentication();
    }
}

QCoro::Task<> PasswordProtectedViewModel::confirmPassword(std::shared_ptr<User> user)
{
    const QPointer<PasswordProtectedViewModel> self(this);
    // Held by this frame: the check may end after the gate went away.
    const std::shared_ptr<NetworkingClient> client = m_dependencies.networkClient;
    const QString email = user->email();
    const QString password = m_password;
    setState(ConfirmPasswordState(ConfirmPasswordState::Loading {}));
    auto checking = ConfirmPasswordState::confirmPassword(*client, email, password);
    const ConfirmPasswordState answer = co_await std::move(checking);
    if (!self) {
        co_return;
    }
    setState(answer);
    if (const auto* confirmed = std::get_if<ConfirmPasswordState::Confirmed>(&answer.value())) {
        const std::shared_ptr<BiometricAuthProtocol> openPrompt = std::exchange(m_biometricAuth, nullptr);
        // Stored with the confirmation, by passwordConfirmed.
        user->setName(confirmed->response.name);
        setPassword(QString());
        passwordConfirmed(*user);
        // Closes a biometric prompt that is still open. Only now: its attempt may end at once, and must
        // find the user unlocked so that it ends as a successful one.
        if (openPrompt) {
            openPrompt->invalidate();
        }
    } else if (const auto* failed = std::get_if<ConfirmPasswordState::Error>(&answer.value())) {
        BannerView::showError(std::nullopt, failed->error);
    } else if (std::holds_alternative<ConfirmPasswordState::InvalidEmail>(answer.value())) {
        BannerView::showWarning(QStringLiteral("Invalid Email"), QStringLiteral("This account might be deleted"));
    }
}

void PasswordProtectedViewModel::passwordConfirmed(User& user)
{
    user.passwordConfirmed();
    didAuthenticate(user);
    // The window has just been unlocked and is building the vault's screens: it does not wait for the
    // keyring.
    m_dependencies.userStore->saveUsersSoon();
}

void PasswordProtectedViewModel::didAuthenticate(User&) { }

void PasswordProtectedViewModel::authenticate(std::shared_ptr<User> user)
{
    setShowBiometricIcon(false);
    runDetached(runAttempt(std::move(user)), QMLogger::generic(), QStringLiteral("Password gate biometric attempt"));
}

QCoro::Task<> PasswordProtectedViewModel::runAttempt(std::shared_ptr<User> user)
{
    const QPointer<PasswordProtectedViewModel> self(this);
    if (!m_biometricAuth && m_dependencies.makeBiometricAuth) {
        m_biometricAuth = m_dependencies.makeBiometricAuth();
    }
    const std::shared_ptr<BiometricAuthProtocol> biometricAuth = m_biometricAuth;
    if (!biometricAuth) {
        setShowBiometricIcon(true);
        co_return;
    }
    auto attempting = user->authenticate(biometricAuth);
    const bool passed = co_await std::move(attempting);
    if (!self) {
        co_return;
    }
    if (passed) {
        for (const std::shared_ptr<User>& each : m_dependencies.userStore->users()) {
            each->setManuallyLocked(false);
        }
        didAuthenticate(*user);
    } else {
        setShowBiometricIcon(true);
    }
    m_biometricAuth.reset();
}

void PasswordProtectedViewModel::gateAppeared(std::shared_ptr<User> user)
{
    if (m_appearanceTimer) {
        m_appearanceTimer->deleteLater();
    }
    Clock& clock = m_dependencies.clock ? *m_dependencies.clock : Clock::system();
    Timer* timer = clock.createTimer(this);
    timer->setSingleShot(true);
    connect(timer, &Timer::timeout, this, [this, timer, weakUser = std::weak_ptr<User>(user)] {
        timer->deleteLater();
        const std::shared_ptr<User> shown = weakUser.lock();
        if (!shown) {
            return;
        }
        if (shown->manuallyLocked()) {
            setShowBiometricIcon(true);
        } else {
            authenticate(shown);
        }
    });
    timer->start(std::chrono::milliseconds(200));
    m_appearanceTimer = timer;
}

void PasswordProtectedViewModel::keyRangeUpdated(std::shared_ptr<User> user, QObject* object)
{
    const auto* key = qobject_cast<Key*>(object);
    // A key that a lock by hand still holds opens nothing, and starts no biometric prompt either.
    if (key && user && key->userId() == user->id() && key->authenticated() && !user->heldByHandLock(*key)) {
        authenticate(std::move(user));
    }
}

} // namespace quillmar
