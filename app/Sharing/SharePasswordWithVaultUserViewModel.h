#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include "app/Sharing/SharingServices.h"
#include "core/Vault/VaultUser.h"

namespace quillmar {

class User;
class VaultObject;

// The "Previously Shared" page: the people the account shared with before who do not hold the item
// now, each with a permission; shares with the ticked ones one after the other. Held by a shared
// pointer that each load and share keeps. Main thread only.
class SharePasswordWithVaultUserViewModel : public QObject,
                                            public std::enable_shared_from_this<SharePasswordWithVaultUserViewModel> {
    Q_OBJECT

public:
    SharePasswordWithVaultUserViewModel(
        std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject, SharingServices services);

    VaultUser::PermissionOptions permission() const { return m_permission; }
    // The permission for all: every candidate, ticked or not, gets it.
    void setPermission(VaultUser::PermissionOptions permission);
    bool isLoadingFriends() const { return m_isLoadingFriends; }
    bool isSharingVaultObject() const { return m_isSharingVaultObject; }
    const QList<VaultUser>& recipients() const { return m_recipients; }
    void setRecipientPermission(const UserId& userId, VaultUser::PermissionOptions permission);
    const QSet<UserId>& selectedRecipientIds() const { return m_selectedRecipientIds; }
    void toggleSelection(const UserId& userId);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    // The candidates the search shows: name, then e-mail, contains the text in any case.
    QList<VaultUser> shownRecipients() const;

    // Loads the candidates; a failure is logged and shown, and keeps the list.
    QCoro::Task<> fetchFriends();
    // True when the item was shared with at least one of the ticked people; each failure shows a
    // banner and the others still go.
    QCoro::Task<bool> shareVaultObject();

    QList<VaultUser> applyPermissionToRecipients(QList<VaultUser> users) const;
    // The candidates who do not hold the item: nobody listed on it with a named level above `dunked`.
    QList<VaultUser> eligibleRecipients(const QList<VaultUser>& candidates) const;
    QList<VaultUser> selectedRecipients(const QList<VaultUser>& candidates) const;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultObject> m_vaultObject;
    SharingServices m_services;
    VaultUser::PermissionOptions m_permission = VaultUser::PermissionOptions::use;
    bool m_isLoadingFriends = true;
    bool m_isSharingVaultObject = false;
    QList<VaultUser> m_recipients;
    QSet<UserId> m_selectedRecipientIds;
    QString m_searchText;
};

} // namespace quillmar
