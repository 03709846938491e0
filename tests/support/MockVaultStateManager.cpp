#include "tests/support/MockVaultStateManager.h"

namespace quillmar {

QCoro::Task<> MockVaultStateManager::checkVaultState()
{
    ++checkVaultStateCalls;
    co_return;
}

} // namespace quillmar
