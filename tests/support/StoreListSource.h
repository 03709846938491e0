#pragma once

#include <memory>

#include "core/PasswordScreens/PasswordListSource.h"
#include "core/VaultSessions/VaultObjectStore.h"

namespace quillmar::test {

// A user's vault session as a list sees it: whatever store the test holds (none until it sets one),
// and counted full reloads.
class StoreListSource : public PasswordListSource {
public:
    std::shared_ptr<VaultObjectStore> store;
    int reloads = 0;

    std::shared_ptr<VaultObjectStore> vaultObjectStore() override { return store; }
    QCoro::Task<Objects> getAllVaultObjects() override { co_return objects(); }
    QCoro::Task<Objects> reloadAllVaultObject() override
    {
        ++reloads;
        co_return objects();
    }

private:
    Objects objects() const { return store ? store->sortedCachedObjects() : Objects {}; }
};

} // namespace quillmar::test
