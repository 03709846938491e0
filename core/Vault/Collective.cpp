#include "core/Vault/Collective.h"

namespace quillmar {

std::optional<Collective::Permission> Collective::Permission::fromRawValue(quint32 rawValue)
{
    for (const Permission named : { user, superAdmin, admin }) {
        if (named.m_rawValue == rawValue) {
            return named;
        }
    }
    return std::nullopt;
}

Collective::Permission Collective::Permission::fromJsonValue(const QJsonValue& value)
{
    return Permission(json::decode<quint32>(value));
}

QJsonValue Collective::Permission::toJsonValue() const
{
    return json::encode(m_rawValue);
}

} // namespace quillmar
