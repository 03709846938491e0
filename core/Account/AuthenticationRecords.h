#pragma once

#include <tuple>

#include <QJsonObject>
#include <QString>

#include "core/Account/AuthenticationNetworkPaths.h"
#include "core/Account/LoginError.h"
#include "core/Account/LoginResponse.h"
#include "core/Foundation/APICredential.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/HTTPMethod.h"

// The bodies and answers of the account operations that need no vault session. Keys are spelled as
// the web service expects them; answers are read with `QMJSONDecoder`.
namespace quillmar {

struct LoginRequest {
    static constexpr QStringView path = rawValue(AuthenticationNetworkPaths::login);
    using Response = LoginResponse;
    using Error = LoginError;

    QString email;
    QString password;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"email", &LoginRequest::email },
            json::Field { u"password", &LoginRequest::password } };
    }
};

struct RegisterUserResponse {
    UserId userId;
    LowercaseUUID token;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &RegisterUserResponse::userId },
            json::Field { u"token", &RegisterUserResponse::token } };
    }
};

struct RegisterUserRequest {
    static constexpr QStringView path = rawValue(AuthenticationNetworkPaths::register_);
    static constexpr HTTPMethod httpMethod = HTTPMethod::put;
    using Response = RegisterUserResponse;
    using Error = LoginError;

    QString email;
    QString name;
    QString password;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"email", &RegisterUserRequest::email },
            json::Field { u"name", &RegisterUserRequest::name },
            json::Field { u"password", &RegisterUserRequest::password } };
    }
};

struct ResendConfirmationEmailRequest {
    static constexpr QStringView path = rawValue(AuthenticationNetworkPaths::resendConfirmation);
    using Response = APIResponse;
    using Error = LoginError;

    QString email;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"email", &ResendConfirmationEmailRequest::email } };
    }
};

struct GetUserIdResponse {
    UserId userId;
    QString name;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &GetUserIdResponse::userId },
            json::Field { u"name", &GetUserIdResponse::name } };
    }
};

struct GetUserIdRequest {
    static constexpr QStringView path = rawValue(AuthenticationNetworkPaths::getUserId);
    using Response = GetUserIdResponse;
    using Error = LoginError;

    QString email;

    static constexpr auto fields() { return std::tuple { json::Field { u"email", &GetUserIdRequest::email } }; }
};

struct SendLowBatteryEmailRequest {
    static constexpr QStringView path = rawValue(AuthenticationNetworkPaths::sendLowBattery);
    using Response = APIResponse;
    using Error = LoginError;

    QString email;
    LockId lockId;
    SerialNumber keyId;
    int batteryPercent = 0;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"email", &SendLowBatteryEmailRequest::email },
            json::Field { u"lockId", &SendLowBatteryEmailRequest::lockId },
            json::Field { u"keyId", &SendLowBatteryEmailRequest::keyId },
            json::Field { u"batteryPercent", &SendLowBatteryEmailRequest::batteryPercent } };
    }
};

// Identified by its e-mail address; equal when both fields are.
struct GetEmailResponse {
    QString email;
    QString name;

    const QString& id() const { return email; }

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"email", &GetEmailResponse::email },
            json::Field { u"name", &GetEmailResponse::name } };
    }

    friend bool operator==(const GetEmailResponse&, const GetEmailResponse&) = default;
};

inline size_t qHash(const GetEmailResponse& response, size_t seed = 0) noexcept
{
    return qHash(response.email, seed);
}

// Sent with `sendRecord`.
struct GetEmailRequest {
    static constexpr QStringView path = u"get-email";
    using Response = GetEmailResponse;
    using Error = LoginError;

    UserId userId;

    static constexpr auto fields() { return std::tuple { json::Field { u"userId", &GetEmailRequest::userId } }; }
};

} // namespace quillmar
