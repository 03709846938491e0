#include "tests/support/FakeKeyRegistry.h"

namespace quillmar::test {

void FakeKeyRegistry::registerLogin(const UserId& userId, const LoginId& loginId)
{
    m_holders[userId].logins.insert(loginId);
    m_loginOwners.insert(loginId, userId);
}

std::optional<UserId> FakeKeyRegistry::loginOwner(const LoginId& loginId) const
{
    const auto it = m_loginOwners.constFind(loginId);
    return it == m_loginOwners.cend() ? std::nullopt : std::optional<UserId>(*it);
}

bool FakeKeyRegistry::hasLogin(const UserId& userId, const LoginId& loginId) const
{
    return m_holders.value(userId).logins.contains(loginId);
}

void FakeKeyRegistry::registerLock(const UserId& userId, const LockId& lockId)
{
    m_holders[userId].locks.insert(lockId);
}

bool FakeKeyRegistry::hasLock(const UserId& userId, const LockId& lockId) const
{
    return m_holders.value(userId).locks.contains(lockId);
}

QSet<LockId> FakeKeyRegistry::locks(const UserId& userId) const
{
    return m_holders.value(userId).locks;
}

void FakeKeyRegistry::putKey(const UserId& userId, const Key& key)
{
    Holder& holder = m_holders[userId];
    const QString id = key.serialNumber.toUpper();
    if (!holder.keys.contains(id)) {
        holder.order.append(id);
    }
    holder.keys.insert(id, key);
}

const FakeKeyRegistry::Key* FakeKeyRegistry::key(const UserId& userId, const QString& serialNumber) const
{
    const auto holder = m_holders.constFind(userId);
    if (holder == m_holders.cend()) {
        return nullptr;
    }
    const auto it = holder->keys.constFind(serialNumber.toUpper());
    return it == holder->keys.cend() ? nullptr : &*it;
}

FakeKeyRegistry::Key* FakeKeyRegistry::key(const UserId& userId, const QString& serialNumber)
{
    const auto holder = m_holders.find(userId);
    if (holder == m_holders.end()) {
        return nullptr;
    }
    const auto it = holder->keys.find(serialNumber.toUpper());
    return it == holder->keys.end() ? nullptr : &*it;
}

bool FakeKeyRegistry::removeKeyFromLock(const UserId& userId, const QString& serialNumber, const LockId& lockId)
{
    Key* found = key(userId, serialNumber);
    if (!found) {
        return false;
    }
    found->removedFrom.insert(lockId);
    return true;
}

QList<FakeKeyRegistry::Key> FakeKeyRegistry::keys(const UserId& userId) const
{
    QList<Key> ordered;
    const Holder holder = m_holders.value(userId);
    for (const QString& id : holder.order) {
        ordered.append(holder.keys.value(id));
    }
    return ordered;
}

const FakeKeyRegistry::Key* FakeKeyRegistry::keyAtLock(const LockId& lockId, const QString& serialNumber) const
{
    for (auto holder = m_holders.cbegin(); holder != m_holders.cend(); ++holder) {
        if (holder->locks.contains(lockId)) {
            if (const Key* found = key(holder.key(), serialNumber); found && !found->removedFrom.contains(lockId)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace quillmar::test
