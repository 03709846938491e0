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

QByteArray KeychainStorageBase::keepingUndecodable(const QJsonArray& written, const std::optional<QByteArray>& stored,
    const std::function<bool(const QJsonValue&)>& decodes)
{
    QJsonValue old;
    if (stored) {
        try {
            old = json::parse(*stored);
        } catch (const DecodingError&) {
            // Not a list at all: writing replaces it, as it does any other value.
        }
    }
    // Each kept element stays behind as many written elements as there were decodable ones before it.
    QJsonArray merged;
    qsizetype next = 0;
    for (const QJsonValue& element : old.toArray()) {
        if (!decodes(element)) {
            merged.append(element);
        } else if (next < written.size()) {
            merged.append(written[next++]);
        }
    }
    while (next < written.size()) {
        merged.append(written[next++]);
    }
    return json::toBytes(merged);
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
