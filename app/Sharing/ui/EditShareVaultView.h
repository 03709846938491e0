#pragma once

#include <memory>

#include <QWidget>

#include "core/Vault/VaultUser.h"

namespace quillmar {

class User;
class VaultObject;

// The row of one other user of an item in the item's "Shared with" list: who, and with which right.
// Changing or withdrawing the right from here comes with the sharing screens.
class EditShareVaultView : public QWidget {
    Q_OBJECT

public:
    EditShareVaultView(const VaultUser& vaultUser, std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject,
        QWidget* parent = nullptr);

    const VaultUser& vaultUser() const { return m_vaultUser; }

private:
    VaultUser m_vaultUser;
    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultObject> m_vaultObject;
};

} // namespace quillmar
