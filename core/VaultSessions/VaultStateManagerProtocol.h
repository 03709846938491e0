#pragma once

#include <qcoro/qcorotask.h>

namespace quillmar {

// Keeps every signed-in user's vault in step with changes made elsewhere.
class VaultStateManagerProtocol {
public:
    virtual ~VaultStateManagerProtocol() = default;

    // One poll of every user's vault session; never fails (failures are logged).
    virtual QCoro::Task<> checkVaultState() = 0;
};

} // namespace quillmar
