#include "core/KeyDevices/LocalLockId.h"

#include "base/QMLogger.h"

namespace quillmar {

LocalLockId::LocalLockId(std::shared_ptr<platform::Keychain> keychain)
    : m_storage(std::move(keychain), LockId(), KeychainStorageKey::localLockId)
{
}

std::optional<LockId> LocalLockId::value() const
{
    std::optional<LockId> stored;
    try {
        stored = m_storage.read();
    } catch (const std::exception& error) {
        QMLogger::generic().error(
            u"Failed to read keychain item %s: %@", { KeychainStorageKey::localLockId.name, LogArgument(error) });
        return std::nullopt;
    }
    if (stored) {
        return stored;
    }
    const LockId fresh;
    if (!set(fresh)) {
        return std::nullopt;
    }
    return fresh;
}

bool LocalLockId::set(const LockId& id) const
{
    try {
        m_storage.set(id);
        return true;
    } catch (const std::exception&) {
        // The storage logged it.
        return false;
    }
}

std::optional<LockId> LocalLockId::reset() const
{
    const LockId fresh;
    if (!set(fresh)) {
        return std::nullopt;
    }
    return fresh;
}

} // namespace quillmar
