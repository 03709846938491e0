#pragma once

#include <variant>

#include <QJsonObject>
#include <QList>

#include "core/Vault/ReplaceOrAppend.h"
#include "base/EnumTable.h"
#include "core/Vault/CredAndroid.h"
#include "core/Vault/CredOTPAuth.h"
#include "core/Vault/CredPasskey.h"
#include "core/Vault/CredWeb.h"

namespace quillmar {

// One place where an item's credential is used, as stored in the payload's "usages": its kind in
// "type" beside the keys of the kind's record. A kind this client does not know is held whole and
// written back exactly as read.
class VaultUsage {
public:
    enum class UsageType { credWeb, credAndroid, credOTPAuth, credPasskey, unknown };

    using CredWeb = quillmar::CredWeb;
    using CredAndroid = quillmar::CredAndroid;
    using CredOTPAuth = quillmar::CredOTPAuth;
    using CredPasskey = quillmar::CredPasskey;
    // The whole stored dictionary of a usage of an unknown kind.
    struct Unknown {
        QJsonObject dictionary;
    };

    // Decodes a stored usage; never fails.
    explicit VaultUsage(const QJsonObject& dictionary);
    VaultUsage(CredWeb web);
    VaultUsage(CredAndroid android);
    VaultUsage(CredOTPAuth otpAuth);
    VaultUsage(CredPasskey passkey);
    VaultUsage(Unknown unknown);

    UsageType type() const;
    // The dictionary to store: a known kind's record with "type" set to the kind.
    QJsonObject rawDictionary() const;

    const CredWeb* web() const { return std::get_if<CredWeb>(&m_value); }
    const CredAndroid* android() const { return std::get_if<CredAndroid>(&m_value); }
    const CredOTPAuth* otpAuth() const { return std::get_if<CredOTPAuth>(&m_value); }
    const CredPasskey* passkey() const { return std::get_if<CredPasskey>(&m_value); }
    const Unknown* unknown() const { return std::get_if<Unknown>(&m_value); }

    // Kinds first; two unknown usages are never equal.
    friend bool operator==(const VaultUsage& a, const VaultUsage& b);

private:
    std::variant<CredWeb, CredAndroid, CredOTPAuth, CredPasskey, Unknown> m_value;
};

} // namespace quillmar

template <>
inline constexpr auto
    quillmar::enumTable<quillmar::VaultUsage::UsageType> = quillmar::makeEnumTable<quillmar::VaultUsage::UsageType,
        QStringView>(u"UsageType",
        { { quillmar::VaultUsage::UsageType::credWeb, u"credWeb", u"credWeb" },
            { quillmar::VaultUsage::UsageType::credAndroid, u"credAndroid", u"credAndroid" },
            { quillmar::VaultUsage::UsageType::credOTPAuth, u"credOTPAuth", u"credOTPAuth" },
            { quillmar::VaultUsage::UsageType::credPasskey, u"credPasskey", u"credPasskey" },
            { quillmar::VaultUsage::UsageType::unknown, u"unknown", u"unknown" } });
