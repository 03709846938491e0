#include "app/Onboarding/ConfirmRecoveryCodeViewModel.h"

#include <QPointer>

#include "app/Onboarding/RecoveryServiceProtocol.h"
#include "base/QMLogger.h"
#include "core/Account/RecoveryKeyText.h"
#include "core/Account/User.h"
#include "core/Networking/SetupError.h"

namespace quillmar {

ConfirmRecoveryCodeViewModel::ConfirmRecoveryCodeViewModel(
    std::shared_ptr<RecoveryServiceProtocol> recoveryService, QObject* parent)
    : QObject(parent)
    , m_recoveryService(std::move(recoveryService))
{
}

ConfirmRecoveryCodeViewModel::~ConfirmRecoveryCodeViewModel() = default;

QString ConfirmRecoveryCodeViewModel::prompt() const
{
    return m_recoveryService->prompt();
}

void ConfirmRecoveryCodeViewModel::setRecoveryCodeString(const QString& code)
{
    if (m_recoveryCodeString == code)
        return;
    m_recoveryCodeString = code;
    Q_EMIT recoveryCodeStringChanged();
}

void ConfirmRecoveryCodeViewModel::setInvalidCode(bool invalid)
{
    if (m_invalidCode == invalid)
        return;
    m_invalidCode = invalid;
    Q_EMIT invalidCodeChanged();
}

void ConfirmRecoveryCodeViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

QCoro::Task<ConfirmRecoveryCodeViewModel::Outcome> ConfirmRecoveryCodeViewModel::confirm()
{
    // Return pressed twice must not recover twice (each recovery registers a new key).
    if (m_busy)
        co_return Outcome { Outcome::Kind::failed, nullptr };
    const std::optional<RecoveryKey> recoveryKey = recoveryKeyFromCode(m_recoveryCodeString);
    if (!recoveryKey) {
        setInvalidCode(true);
        co_return Outcome { Outcome::Kind::failed, nullptr };
    }
    setInvalidCode(false);
    setBusy(true);
    QPointer<ConfirmRecoveryCodeViewModel> self(this);
    const std::shared_ptr<RecoveryServiceProtocol> service = m_recoveryService;
    Outcome outcome;
    try {
        auto confirmation = service->confirm(*recoveryKey);
        // Awaited into a named value first: g++ 12 destroys a temporary built around a co_await twice.
        std::shared_ptr<User> user = co_await confirmation;
        outcome = Outcome { Outcome::Kind::signedIn, std::move(user) };
    } catch (const SetupError& error) {
        if (error.code() == SetupErrorCode::userNotLoggedIn) {
            outcome = Outcome { Outcome::Kind::startOver, nullptr };
        } else {
            QMLogger::generic().error(u"Failed to confirm recovery key: %{public}@", { error });
            outcome = Outcome { Outcome::Kind::failed, nullptr };
        }
    } catch (const std::exception& error) {
        QMLogger::generic().error(u"Failed to confirm recovery key: %{public}@", { error });
        outcome = Outcome { Outcome::Kind::failed, nullptr };
    } catch (...) {
        QMLogger::generic().error(u"Failed to confirm recovery key: %{public}@", { QStringLiteral("unknown error") });
        outcome = Outcome { Outcome::Kind::failed, nullptr };
    }
    if (self) {
        setBusy(false);
        if (outcome.kind == Outcome::Kind::failed)
            setInvalidCode(true);
    }
    co_return outcome;
}

} // namespace quillmar
