#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/VaultUser.h"

namespace quillmar {

// Who may do what with an item, for the user one copy of it is for: that user's own entries' rights,
// the owner, the others it is shared with, and the users lists that adding or updating a share makes.
// A view of the lists it is given, which outlive it.
class VaultItemUsers {
public:
    VaultItemUsers(const QList<VaultUser>& users, const UserId& userId);

    QList<VaultUser> ownEntries() const;
    bool isOwned() const;
    bool isShared() const;
    bool canView() const;
    bool canEdit() const;
    bool canShare() const;
    bool canDelete() const;
    std::optional<VaultUser> owner() const;
    std::optional<QString> sharedByLabel() const;
    std::optional<QString> sharedPermissionLabel() const;
    QList<VaultUser> sharedWith() const;
    // This user's entries and the owner's, then `users` (without those already kept).
    QList<VaultUser> withAdded(const QList<VaultUser>& users) const;
    // The users with every entry of `user`'s id replaced by it; none when it has no entry.
    std::optional<QList<VaultUser>> withUpdated(const VaultUser& user) const;

private:
    const QList<VaultUser>& m_users;
    const UserId& m_userId;
};

} // namespace quillmar
