#include "app/Onboarding/TwoFactorPINRowViewModel.h"

#include <QPointer>

#include "core/Account/User.h"
#include "core/Account/VaultSessionManagerProtocol.h"

namespace quillmar {

TwoFactorPINRowViewModel::TwoFactorPINRowViewModel(std::shared_ptr<User> user, QObject* parent)
    : QObject(parent)
    , m_user(std::move(user))
{
}

QCoro::Task<> TwoFactorPINRowViewModel::loadPINState()
{
    if (m_user->twoFactorPINStatus() == User::TwoFactorPINStatus::set) {
        setState(LoadingState<bool>::loaded(true));
        co_return;
    }
    const QPointer<TwoFactorPINRowViewModel> self(this);
    const std::shared_ptr<User> user = m_user;
    LoadingState<bool> state;
    try {
        auto asking = user->sessionManager()->getTwoFactorStatus();
        const bool isSet = co_await asking;
        state = LoadingState<bool>::loaded(isSet);
    } catch (...) {
        state = LoadingState<bool>::error(std::current_exception());
    }
    // The row may have gone while the service answered.
    if (self) {
        setState(std::move(state));
    }
}

void TwoFactorPINRowViewModel::setState(LoadingState<bool> state)
{
    m_pinState = std::move(state);
    Q_EMIT pinStateChanged();
}

} // namespace quillmar
