#pragma once

#include <memory>

#include "core/PasswordScreens/PasswordListSource.h"

namespace quillmar {

class User;
class VaultSessionManager;

// The item list's view of the user's own vault session manager.
class VaultSessionListSource : public PasswordListSource {
public:
    explicit VaultSessionListSource(std::shared_ptr<VaultSessionManager> manager);

    // The source of `user`'s session manager; throws `std::logic_error` when the user's manager is
    // not a vault session manager (a program error: the composition root always makes one).
    static std::shared_ptr<PasswordListSource> of(User& user);

    std::shared_ptr<VaultObjectStore> vaultObjectStore() override;
    QCoro::Task<Objects> getAllVaultObjects() override;
    QCoro::Task<Objects> reloadAllVaultObject() override;

private:
    std::shared_ptr<VaultSessionManager> m_manager;
};

} // namespace quillmar
