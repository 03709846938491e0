#pragma once

#include <array>
#include <optional>
#include <utility>

#include <QString>

#include "core/Networking/NetworkPath.h"

// The endpoint names of the web service, written once. Each family is an enumeration whose cases
// name the endpoints of one area; its table gives each case's raw value, and the request path is
// "/api/" followed by that value.
namespace quillmar {

enum class AuthenticationNetworkPaths { Login, Register, SendLowBattery, ResendConfirmation, GetUserId };

enum class TwoFactorNetworkPaths { Enabled, Check, Set };

enum class VaultNetworkPaths {
    GetVaultKey,
    GetVaultPublicKey,
    RegisterVaultSession,
    OpenVaultSession,
    GetAllVaultObject,
    GetVaultObject,
    GetVaultObjectUsers,
    CreateVaultObject,
    UpdateVaultObject,
    DeleteVaultObject,
    DropVaultObject,
    VaultStatus,
    AcceptShare,
};

template <typename Family>
struct NetworkPathFamily;

template <>
struct NetworkPathFamily<AuthenticationNetworkPaths> {
    using enum AuthenticationNetworkPaths;
    static constexpr std::array<std::pair<AuthenticationNetworkPaths, QStringView>, 5> rawValues{{
        {Login, u"login"},
        {Register, u"register"},
        {SendLowBattery, u"send-low-battery-email"},
        {ResendConfirmation, u"resend-conf-email"},
        {GetUserId, u"get-user-id"},
    }};
};

template <>
struct NetworkPathFamily<TwoFactorNetworkPaths> {
    using enum TwoFactorNetworkPaths;
    static constexpr std::array<std::pair<TwoFactorNetworkPaths, QStringView>, 3> rawValues{{
        {Enabled, u"2fa/enabled"},
        {Check, u"2fa/check"},
        {Set, u"2fa/set"},
    }};
};

template <>
struct NetworkPathFamily<VaultNetworkPaths> {
    using enum VaultNetworkPaths;
    static constexpr std::array<std::pair<VaultNetworkPaths, QStringView>, 13> rawValues{{
        {GetVaultKey, u"get-vault-key"},
        {GetVaultPublicKey, u"get-vault-public-key"},
        {RegisterVaultSession, u"register-vault-session"},
        {OpenVaultSession, u"open-vault-session"},
        {GetAllVaultObject, u"get-all-vault-objects"},
        {GetVaultObject, u"get-vault-object"},
        {GetVaultObjectUsers, u"get-vault-object-users"},
        {CreateVaultObject, u"create-vault-object"},
        {UpdateVaultObject, u"update-vault-object"},
        {DeleteVaultObject, u"delete-vault-object"},
        {DropVaultObject, u"drop-vault-object"},
        {VaultStatus, u"vault-status"},
        {AcceptShare, u"accept-share"},
    }};
};

template <typename Family>
QString rawValue(Family endpoint)
{
    for (const auto& [value, text] : NetworkPathFamily<Family>::rawValues) {
        if (value == endpoint) {
            return text.toString();
        }
    }
    return {};
}

// Exact match of the raw value; any other text names no endpoint of the family.
template <typename Family>
std::optional<Family> networkPathFromRawValue(QStringView text)
{
    for (const auto& [value, rawText] : NetworkPathFamily<Family>::rawValues) {
        if (rawText == text) {
            return value;
        }
    }
    return std::nullopt;
}

template <typename Family>
NetworkPath networkPath(Family endpoint)
{
    return NetworkPath::api(rawValue(endpoint));
}

// The two endpoints of the push-challenge gateway, a second host of the web service. Their answers
// carry no status envelope; the raw value is empty, as the gateway has no endpoint names.
inline constexpr QStringView PushChallengePathText = u"/prod/v1/push-challenge";
inline constexpr QStringView ChallengeResponsePathText = u"/prod/v1/challenge-response";

NetworkPath otpChallengePath(const QString& gatewayBaseAddress);
NetworkPath otpChallengeResponsePath(const QString& gatewayBaseAddress);

} // namespace quillmar
