#include "core/Foundation/KeychainStorage.h"

#include "core/Foundation/ServiceKeys.h"
#include "platform/Keychain/Keychain.h"

namespace quillmar {

namespace {

std::shared_ptr<platform::Keychain> currentKeychain()
{
    return ServiceContainer::shared().resolve(ServiceKeys::keychain);
}

} // namespace

KeychainStorageBase::KeychainStorageBase(KeychainStorageKey key)
    : m_key(std::move(key))
{
}

std::optional<QByteArray> KeychainStorageBase::readData() const
{
    return currentKeychain()->data(m_key.name);
}

void KeychainStorageBase::storeData(const std::optional<QByteArray>& data) const
{
    const auto keychain = currentKeychain();
    if (data) {
        keychain->set(*data, m_key.name);
    } else {
        keychain->remove(m_key.name);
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
