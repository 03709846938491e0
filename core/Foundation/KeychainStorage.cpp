#include "core/Foundation/KeychainStorage.h"

#include "platform/Keychain/Keychain.h"

namespace quillmar {

KeychainStorageBase::KeychainStorageBase(std::shared_ptr<platform::Keychain> keychain, KeychainStorageKey key)
    : m_keychain(std::move(keychain))
    , m_key(std::move(key))
{
    Q_ASSERT(m_keychain);
}

std::optional<QByteArray> KeychainStorageBase::readData() const
{
    return m_keychain->data(m_key.name);
}

void KeychainStorageBase::storeData(const std::optional<QByteArray>& data) const
{
    if (data) {
        m_keychain->set(*data, m_key.name);
    } else {
        m_keychain->remove(m_key.name);
    }
}

void KeychainStorageBase::logSetFailure(const std::exception& error) const
{
    QMLogger::generic().error(u"Failed to set keychain item %s: %@", { m_key.name, LogArgument(error) });
}

void KeychainStorageBase::logInitFailure(LogLevel level, const std::exception& error) const
{
    QMLogger::generic().log(level, u"Failed to init keychain item '%s': %@", { m_key.name, LogArgument(error) });
}

} // namespace quillmar
