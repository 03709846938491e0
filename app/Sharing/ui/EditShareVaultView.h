#pragma once

#include <memory>

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "app/Sharing/SharingServices.h"
#include "core/Vault/VaultUser.h"

class QLabel;

namespace quillmar {

class EditShareVaultViewModel;
class PermissionLevelMenu;
class User;
class VaultObject;

// The row of one other user of an item in the item's "Shared with" list: who, with the accepted
// permission as the label of a menu that changes it or, after a confirmation, stops the share.
class EditShareVaultView : public QWidget {
    Q_OBJECT

public:
    EditShareVaultView(const VaultUser& vaultUser, std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject,
        QWidget* parent = nullptr, SharingServices services = {});

    const VaultUser& vaultUser() const { return m_vaultUser; }
    EditShareVaultViewModel& viewModel() const { return *m_viewModel; }
    PermissionLevelMenu* menu() const { return m_menu; }
    // The stop-sharing question while it is shown.
    QMessageBox* removalConfirmation() const { return m_confirmation; }

private:
    void refresh();
    void permissionChosen(VaultUser::PermissionOptions permission);
    void askToStopSharing();

    VaultUser m_vaultUser;
    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultObject> m_vaultObject;
    std::shared_ptr<EditShareVaultViewModel> m_viewModel;
    PermissionLevelMenu* m_menu;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace quillmar
