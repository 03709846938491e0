#pragma once

#include "app/Shell/VaultStateManagerProtocol.h"

namespace quillmar {

// A vault state manager that starts nothing.
class MockVaultStateManager : public VaultStateManagerProtocol { };

} // namespace quillmar
