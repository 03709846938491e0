#include "core/Vault/VaultItemUsers.h"

#include <algorithm>

namespace quillmar {

namespace {

using Permission = VaultUser::PermissionOptions;

} // namespace

VaultItemUsers::VaultItemUsers(const QList<VaultUser>& users, const UserId& userId)
    : m_users(users)
    , m_userId(userId)
{
}

QList<VaultUser> VaultItemUsers::ownEntries() const
{
    QList<VaultUser> entries;
    for (const VaultUser& user : m_users) {
        if (user.userId() == m_userId) {
            entries.append(user);
        }
    }
    return entries;
}

bool VaultItemUsers::isOwned() const
{
    const auto entries = ownEntries();
    return std::any_of(
        entries.begin(), entries.end(), [](const VaultUser& user) { return user.permission() == Permission::owner; });
}

bool VaultItemUsers::isShared() const
{
    // Every summary asks: read in place rather than through a list of the own entries.
    return std::any_of(m_users.begin(), m_users.end(),
        [this](const VaultUser& user) { return user.userId() == m_userId && user.permission() != Permission::owner; });
}

bool VaultItemUsers::canView() const
{
    const auto entries = ownEntries();
    return std::any_of(entries.begin(), entries.end(),
        [](const VaultUser& user) { return user.permission().contains(Permission::view); });
}

bool VaultItemUsers::canEdit() const
{
    const auto entries = ownEntries();
    return std::any_of(entries.begin(), entries.end(),
        [](const VaultUser& user) { return user.permission().contains(Permission::edit); });
}

bool VaultItemUsers::canShare() const
{
    const auto entries = ownEntries();
    return std::any_of(entries.begin(), entries.end(),
        [](const VaultUser& user) { return user.permission().contains(Permission::share); });
}

bool VaultItemUsers::canDelete() const
{
    const auto entries = ownEntries();
    return std::any_of(entries.begin(), entries.end(),
        [](const VaultUser& user) { return user.permission().contains(Permission::delete_); });
}

std::optional<VaultUser> VaultItemUsers::owner() const
{
    for (const VaultUser& user : m_users) {
        if (user.permission() == Permission::owner) {
            return user;
        }
    }
    return std::nullopt;
}

std::optional<QString> VaultItemUsers::sharedByLabel() const
{
    if (const auto entry = owner()) {
        return entry->name();
    }
    return std::nullopt;
}

std::optional<QString> VaultItemUsers::sharedPermissionLabel() const
{
    const auto entries = ownEntries();
    if (entries.isEmpty()) {
        return std::nullopt;
    }
    return entries.first().permission().description();
}

QList<VaultUser> VaultItemUsers::sharedWith() const
{
    if (!canShare()) {
        return {};
    }
    QList<VaultUser> others;
    for (const VaultUser& user : m_users) {
        if (user.permission() != Permission::owner && user.userId() != m_userId
            && user.permission() != Permission::dunked) {
            others.append(user);
        }
    }
    std::stable_sort(others.begin(), others.end(),
        [](const VaultUser& a, const VaultUser& b) { return QString::compare(a.name(), b.name()) < 0; });
    return others;
}

QList<VaultUser> VaultItemUsers::withAdded(const QList<VaultUser>& users) const
{
    QList<VaultUser> kept;
    const auto isKept = [&kept](const VaultUser& user) {
        return std::any_of(
            kept.begin(), kept.end(), [&user](const VaultUser& entry) { return entry.userId() == user.userId(); });
    };
    // The record sent back must keep its owner, whoever that is.
    for (const VaultUser& user : std::as_const(m_users)) {
        if (user.userId() == m_userId || user.permission() == Permission::owner) {
            kept.append(user);
        }
    }
    for (const VaultUser& user : users) {
        if (!isKept(user)) {
            kept.append(user);
        }
    }
    return kept;
}

std::optional<QList<VaultUser>> VaultItemUsers::withUpdated(const VaultUser& user) const
{
    QList<VaultUser> updated = m_users;
    bool changed = false;
    for (VaultUser& entry : updated) {
        if (entry.userId() == user.userId()) {
            entry = user;
            changed = true;
        }
    }
    if (!changed) {
        return std::nullopt;
    }
    return updated;
}

} // namespace quillmar
