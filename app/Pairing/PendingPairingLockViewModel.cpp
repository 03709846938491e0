#include "app/Pairing/PendingPairingLockViewModel.h"

#include "core/Account/User.h"

namespace quillmar {

QCoro::Task<std::shared_ptr<User>> PendingPairingLockViewModel::pairRemoteLock()
{
    throw PairingError(PairingError::Code::notAvailableYet);
    co_return std::shared_ptr<User> {};
}

} // namespace quillmar
