#pragma once

#include <memory>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "app/Sharing/SharingServices.h"
#include "core/Vault/VaultUser.h"

namespace quillmar {

class User;
class VaultObject;

// One row of an item's "Shared with" list: changes the recipient's permission or stops the share,
// both by sharing the item again. Changes go out one at a time in the order chosen; each records
// the permission it sent once the service accepted it. A failure shows a banner and puts the menu
// back on the accepted permission. Held by a shared pointer that each change keeps.
class EditShareVaultViewModel : public QObject, public std::enable_shared_from_this<EditShareVaultViewModel> {
    Q_OBJECT

public:
    EditShareVaultViewModel(std::shared_ptr<User> user, VaultUser recipient, SharingServices services);

    // With the permission the web service last accepted.
    const VaultUser& recipient() const { return m_recipient; }
    // The menu's choice.
    VaultUser::PermissionOptions permission() const { return m_permission; }
    void setPermission(VaultUser::PermissionOptions permission);

    // Sends the menu's choice when it differs from the accepted permission; nothing otherwise.
    void updatePermission(std::shared_ptr<VaultObject> vaultObject);
    // The removal was not confirmed: the menu goes back to the accepted permission.
    void cancelRemoval();
    QCoro::Task<> sendPermissionChange(std::shared_ptr<VaultObject> vaultObject);
    QCoro::Task<> stopSharing(std::shared_ptr<VaultObject> vaultObject);

Q_SIGNALS:
    void recipientChanged();
    void permissionChanged();
    // A change has ended; the next waiting one may go.
    void changeFinished();

private:
    // Shares at `permission` once every earlier change has ended; true when the service accepted it.
    QCoro::Task<bool> send(std::shared_ptr<VaultObject> vaultObject, VaultUser::PermissionOptions permission);

    std::shared_ptr<User> m_user;
    VaultUser m_recipient;
    SharingServices m_services;
    VaultUser::PermissionOptions m_permission;
    bool m_sending = false;
};

} // namespace quillmar
