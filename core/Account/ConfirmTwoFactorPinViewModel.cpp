#include "core/Account/ConfirmTwoFactorPinViewModel.h"

#include <stdexcept>

#include "core/Account/AccountNotifications.h"
#include "core/Account/User.h"
#include "core/Account/VaultSessionManagerProtocol.h"
#include "core/Foundation/NotificationCenter.h"

namespace quillmar {

ConfirmTwoFactorPinViewModel::ConfirmTwoFactorPinViewModel(
    std::shared_ptr<User> user, std::function<void(bool)> callback, NotificationCenter* center, QObject* parent)
    : QObject(parent)
    , m_user(std::move(user))
    , m_callback(std::move(callback))
    , m_center(center)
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
    // Held across the check: the entry, and this model with it, may close meanwhile.
    const std::shared_ptr<User> user = m_user;
    const QPointer<NotificationCenter> center = m_center;
    auto confirming = manager->confirmPin(std::move(pin));
    co_await std::move(confirming);
    // The user's own right PIN: it ends a pause that browsers' wrong PINs started.
    if (center) {
        center->post(AccountNotifications::twoFactorPinConfirmed.toString(), user.get());
    }
}

void ConfirmTwoFactorPinViewModel::finish(bool confirmed)
{
    if (const std::function<void(bool)> callback = std::exchange(m_callback, nullptr)) {
        callback(confirmed);
    }
}

} // namespace quillmar
