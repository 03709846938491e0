#pragma once

#include <QJsonObject>
#include <QString>

#include "core/Account/LoginError.h"
#include "core/Account/LoginResponse.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/SerialNumber.h"

// The bodies and answers of the account operations that need no vault session. Keys are spelled as
// the web service expects them; answers are read with `QMJSONDecoder`.
namespace quillmar {

struct LoginRequest {
    static constexpr QStringView path = u"login";
    using Response = LoginResponse;
    using Error = LoginError;

    QString email;
    QString password;

    static LoginRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct RegisterUserRequest {
    QString email;
    QString name;
    QString password;

    static RegisterUserRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct RegisterUserResponse {
    UserId userId;
    LowercaseUUID token;

    static RegisterUserResponse fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct ResendConfirmationEmailRequest {
    QString email;

    static ResendConfirmationEmailRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct GetUserIdRequest {
    QString email;

    static GetUserIdRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct GetUserIdResponse {
    UserId userId;
    QString name;

    static GetUserIdResponse fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct SendLowBatteryEmailRequest {
    QString email;
    LockId lockId;
    SerialNumber keyId;
    int batteryPercent = 0;

    static SendLowBatteryEmailRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

// Identified by its e-mail address; equal when both fields are.
struct GetEmailResponse {
    QString email;
    QString name;

    const QString& id() const { return email; }

    static GetEmailResponse fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const GetEmailResponse&, const GetEmailResponse&) = default;
};

inline size_t qHash(const GetEmailResponse& response, size_t seed = 0) noexcept
{
    return qHash(response.email, seed);
}

struct GetEmailRequest {
    static constexpr QStringView path = u"get-email";
    using Response = GetEmailResponse;
    using Error = LoginError;

    UserId userId;

    static GetEmailRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

} // namespace quillmar
