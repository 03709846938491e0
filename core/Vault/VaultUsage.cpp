#include "core/Vault/VaultUsage.h"

#include "core/Vault/VaultRecordKeys.h"

namespace quillmar {

VaultUsage::VaultUsage(const QJsonObject& dictionary)
    : m_value(Unknown { dictionary })
{
    const QJsonValue type = dictionary.value(vaultKeys::Type);
    if (!type.isString()) {
        return;
    }
    switch (enumFromRawValue<UsageType>(type.toString()).value_or(UsageType::unknown)) {
    case UsageType::credWeb:
        m_value = CredWeb(dictionary);
        break;
    case UsageType::credAndroid:
        m_value = CredAndroid(dictionary);
        break;
    case UsageType::credOTPAuth:
        m_value = CredOTPAuth(dictionary);
        break;
    case UsageType::credPasskey:
        m_value = CredPasskey(dictionary);
        break;
    case UsageType::unknown:
        break;
    }
}

VaultUsage::VaultUsage(CredWeb web)
    : m_value(std::move(web))
{
}

VaultUsage::VaultUsage(CredAndroid android)
    : m_value(std::move(android))
{
}

VaultUsage::VaultUsage(CredOTPAuth otpAuth)
    : m_value(std::move(otpAuth))
{
}

VaultUsage::VaultUsage(CredPasskey passkey)
    : m_value(std::move(passkey))
{
}

VaultUsage::VaultUsage(Unknown unknown)
    : m_value(std::move(unknown))
{
}

VaultUsage::UsageType VaultUsage::type() const
{
    // The alternatives are declared in the order of the kinds.
    return static_cast<UsageType>(m_value.index());
}

QJsonObject VaultUsage::rawDictionary() const
{
    if (const Unknown* held = unknown()) {
        return held->dictionary;
    }
    QJsonObject dictionary = std::visit(
        [](const auto& record) -> QJsonObject {
            if constexpr (std::is_same_v<std::decay_t<decltype(record)>, Unknown>) {
                return record.dictionary;
            } else {
                return record.rawDictionary();
            }
        },
        m_value);
    dictionary.insert(vaultKeys::Type, rawValue(type()).toString());
    return dictionary;
}

bool operator==(const VaultUsage& a, const VaultUsage& b)
{
    if (a.type() != b.type()) {
        return false;
    }
    if (a.web()) {
        return *a.web() == *b.web();
    }
    if (a.android()) {
        return *a.android() == *b.android();
    }
    if (a.otpAuth()) {
        return *a.otpAuth() == *b.otpAuth();
    }
    if (a.passkey()) {
        return *a.passkey() == *b.passkey();
    }
    return false;
}

} // namespace quillmar
