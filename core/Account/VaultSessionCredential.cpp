#include "core/Account/VaultSessionCredential.h"

#include "core/Crypto/Bytes.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

QString VaultSessionCredential::description() const
{
    return u'"' + name + QStringLiteral(": ") + serialNumber.text() + u'"';
}

VaultSessionCredential VaultSessionCredential::fromJson(const QJsonObject& object)
{
    return { json::field<QString>(object, QStringLiteral("name")),
        json::field<SerialNumber>(object, QStringLiteral("serialNumber")),
        json::field<EncryptionKey>(object, QStringLiteral("encryptionKey")),
        json::field<bool>(object, QStringLiteral("localLockAndKey")) };
}

QJsonObject VaultSessionCredential::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("name"), name);
    json::put(object, QStringLiteral("serialNumber"), serialNumber);
    json::put(object, QStringLiteral("encryptionKey"), encryptionKey);
    json::put(object, QStringLiteral("localLockAndKey"), localLockAndKey);
    return object;
}

bool operator==(const VaultSessionCredential& a, const VaultSessionCredential& b)
{
    return a.serialNumber.text().toUpper() == b.serialNumber.text().toUpper()
        && Bytes::constantTimeEquals(a.encryptionKey.rawValue(), b.encryptionKey.rawValue());
}

} // namespace quillmar
