#include "tests/support/ScriptedKey.h"

#include "core/KeyDevices/KeyDeviceKeys.h"

namespace quillmar::test {

ScriptedKey::ScriptedKey(QString name, UserId userId, SerialNumber serialNumber, KeyEnvironment environment)
    : Key(std::move(name), std::move(userId), std::move(serialNumber), EncryptionKey(AESKey(QByteArray(32, '\x07'))),
        FirmwareVersion(731), std::nullopt, {}, std::nullopt, std::move(environment))
{
}

std::shared_ptr<ScriptedKey> ScriptedKey::make(
    const QString& name, const UserId& userId, const QString& serial, KeyEnvironment environment)
{
    return std::make_shared<ScriptedKey>(name, userId, *SerialNumber::fromString(serial), std::move(environment));
}

void ScriptedKey::setAuthenticated(bool authenticated)
{
    m_authenticated = authenticated;
    post(KeyDeviceKeys::keyRangeUpdated);
}

} // namespace quillmar::test
