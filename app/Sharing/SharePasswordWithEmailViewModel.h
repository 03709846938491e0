#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "app/Sharing/SharingServices.h"
#include "core/Vault/VaultUser.h"

namespace quillmar {

class User;
class VaultObject;

// The "Email" page of the share sheet: checks the typed address against the web service and the
// item's users, then shares the item with that account. Held by a shared pointer that each share
// keeps, so closing the sheet never cuts a share short. Main thread only.
class SharePasswordWithEmailViewModel : public QObject,
                                        public std::enable_shared_from_this<SharePasswordWithEmailViewModel> {
    Q_OBJECT

public:
    SharePasswordWithEmailViewModel(
        std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, SharingServices services);

    const QString& email() const { return m_email; }
    // Enables the button for text that holds an address.
    void setEmail(const QString& email);
    bool buttonDisabled() const { return m_buttonDisabled; }
    const QString& errorLabel() const { return m_errorLabel; }
    VaultUser::PermissionOptions permission() const { return m_permission; }
    void setPermission(VaultUser::PermissionOptions permission);
    const std::shared_ptr<VaultObject>& vaultObject() const { return m_vaultObject; }

    // True when shared; false when refused with the reason on screen (the field's error or a
    // warning); throws for any other failure, which the caller shows.
    QCoro::Task<bool> share();

Q_SIGNALS:
    void emailChanged();
    void buttonDisabledChanged();
    void errorLabelChanged();
    void permissionChanged();

private:
    void setErrorLabel(const QString& text);

    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultObject> m_vaultObject;
    SharingServices m_services;
    QString m_email;
    bool m_buttonDisabled = true;
    QString m_errorLabel;
    VaultUser::PermissionOptions m_permission = VaultUser::PermissionOptions::use;
};

} // namespace quillmar
