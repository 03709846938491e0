#include "core/Account/ConfirmTwoFactorPinViewModel.h"

#include <stdexcept>

#include "core/Account/User.h"
#include "core/Account/VaultSessionManagerProtocol.h"

namespace quillmar {

ConfirmTwoFactorPinViewModel::ConfirmTwoFactorPinViewModel(
    std::shared_ptr<User> user, std::function<void(bool)> callback, QObject* parent)
    : QObject(parent)
    , m_user(std::move(user))
    , m_callback(std::move(callback))
{
}

ConfirmTwoFactorPinViewModel::~ConfirmTwoFactorPinViewModel() = default;

QCoro::Task<> ConfirmTwoFactorPinViewModel::confirmPin(QString pin)
{
    // The manager lives as long as this frame, even if the entry closes meanwhile.
    const std::shared_ptr<VaultSessionManagerProtocol> manager = m_user->sessionManager();
    if (!manager) {
        throw std::logic_error("The account has no vault session manager.");
    }
    auto confirming = manager->confirmPin(std::move(pin));
    co_await std::move(confirming);
}

void ConfirmTwoFactorPinViewModel::finish(bool confirmed)
{
    if (const std::function<void(bool)> callback = std::exchange(m_callback, nullptr)) {
        callback(confirmed);
    }
}

} // namespace quillmar
