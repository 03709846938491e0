#include "app/Pairing/EnterRecoveryCodeForFirstTimePairViewModel.h"

#include <QPointer>

#include "core/VaultSessions/VaultKeyService.h"
#include "core/Account/RecoveryWebClient.h"
#include "base/QMLogger.h"
#include "core/Account/RecoveryKeyText.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Networking/SetupError.h"

namespace quillmar {

EnterRecoveryCodeForFirstTimePairViewModel::EnterRecoveryCodeForFirstTimePairViewModel(
    LoginResponse login, std::shared_ptr<RecoveryWebClient> recoveryWeb, QObject* parent)
    : QObject(parent)
    , m_login(std::move(login))
    , m_recoveryWeb(std::move(recoveryWeb))
{
}

EnterRecoveryCodeForFirstTimePairViewModel::~EnterRecoveryCodeForFirstTimePairViewModel() = default;

void EnterRecoveryCodeForFirstTimePairViewModel::setRecoveryCodeString(const QString& code)
{
    if (m_recoveryCodeString == code)
        return;
    m_recoveryCodeString = code;
    Q_EMIT recoveryCodeStringChanged();
}

void EnterRecoveryCodeForFirstTimePairViewModel::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void EnterRecoveryCodeForFirstTimePairViewModel::confirm(Callback callback)
{
    runDetached(confirmAndWait(std::move(callback)), QMLogger::generic(), QStringLiteral("First-time recovery"));
}

QCoro::Task<> EnterRecoveryCodeForFirstTimePairViewModel::confirmAndWait(Callback callback)
{
    if (m_state == State::loading)
        co_return;
    const std::optional<RecoveryKey> recoveryKey = recoveryKeyFromCode(m_recoveryCodeString);
    if (!recoveryKey) {
        setState(State::invalidCode);
        co_return;
    }
    setState(State::loading);
    QPointer<EnterRecoveryCodeForFirstTimePairViewModel> self(this);
    const std::shared_ptr<RecoveryWebClient> recoveryWeb = m_recoveryWeb;
    std::optional<DecryptedVaultKey> decrypted;
    try {
        auto fetch = recoveryWeb->getRecoveryKey(m_login.loginId);
        const GetVaultKeyResponse response = co_await fetch;
        decrypted = VaultKeyService::decryptVaultKey(response, *recoveryKey);
    } catch (const SetupError& error) {
        BannerView::showError(std::nullopt, error);
    } catch (...) {
        // A wrong code fails the cipher's authentication: the field's own mark says so.
    }
    if (!self)
        co_return;
    if (!decrypted) {
        setState(State::invalidCode);
        co_return;
    }
    if (callback)
        callback(*decrypted);
    if (self)
        setState(State::loaded);
}

} // namespace quillmar
