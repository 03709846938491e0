#pragma once

#include "core/VaultSessions/VaultStateManagerProtocol.h"

namespace quillmar {

// The vault state polling without a web service or a loop: it only counts the polls asked of it.
class MockVaultStateManager : public VaultStateManagerProtocol {
public:
    QCoro::Task<> checkVaultState() override;

    int checkVaultStateCalls = 0;
};

} // namespace quillmar
