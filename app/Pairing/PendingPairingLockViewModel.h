#pragma once

#include "app/Pairing/PairingLockViewModelProtocol.h"

namespace quillmar {

// Stands in for the lock-pairing model until this computer can be paired as a lock: the screen shows
// as it will, and the pairing fails at once with `notAvailableYet`.
class PendingPairingLockViewModel : public PairingLockViewModelProtocol {
    Q_OBJECT

public:
    using PairingLockViewModelProtocol::PairingLockViewModelProtocol;

    Progress progress() const override { return {}; }
    QCoro::Task<std::shared_ptr<User>> pairRemoteLock() override;
    void stopPairing() override { }
};

} // namespace quillmar
