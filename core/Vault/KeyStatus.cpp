#include "core/Vault/KeyStatus.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

KeyStatus KeyStatus::fromJson(const QJsonObject& object)
{
    return { json::field<SerialNumber>(object, QStringLiteral("keyId")),
        json::field<QString>(object, QStringLiteral("keyName")), json::field<bool>(object, QStringLiteral("active")),
        json::field<double>(object, QStringLiteral("txPower")),
        json::field<QString>(object, QStringLiteral("firmwareVersion")) };
}

} // namespace quillmar
