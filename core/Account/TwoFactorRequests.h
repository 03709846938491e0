#pragma once

#include <tuple>

#include <QJsonObject>
#include <QString>

#include "core/Account/TwoFactorError.h"
#include "core/Account/TwoFactorNetworkPaths.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Networking/APIResponse.h"

// Bodies of the two-factor PIN calls. The vault session id travels as "token" inside the body.
namespace quillmar {

struct TwoFactorEnabledRequest {
    static constexpr QStringView path = rawValue(TwoFactorNetworkPaths::enabled);
    using Response = APIResponse;
    using Error = TwoFactorError;

    VaultSessionId token;
    UserId userId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"token", &TwoFactorEnabledRequest::token },
            json::Field { u"userId", &TwoFactorEnabledRequest::userId } };
    }
};

struct TwoFactorCheckRequest {
    static constexpr QStringView path = rawValue(TwoFactorNetworkPaths::check);
    using Response = APIResponse;
    using Error = TwoFactorError;

    VaultSessionId token;
    UserId userId;
    QString PIN;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"token", &TwoFactorCheckRequest::token },
            json::Field { u"userId", &TwoFactorCheckRequest::userId },
            json::Field { u"PIN", &TwoFactorCheckRequest::PIN } };
    }
};

struct TwoFactorSetRequest {
    static constexpr QStringView path = rawValue(TwoFactorNetworkPaths::set);
    using Response = APIResponse;
    using Error = TwoFactorError;

    VaultSessionId token;
    UserId userId;
    QString password;
    QString newPIN;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"token", &TwoFactorSetRequest::token },
            json::Field { u"userId", &TwoFactorSetRequest::userId },
            json::Field { u"password", &TwoFactorSetRequest::password },
            json::Field { u"newPIN", &TwoFactorSetRequest::newPIN } };
    }
};

} // namespace quillmar
