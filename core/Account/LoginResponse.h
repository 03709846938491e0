#pragma once

#include <QJsonObject>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

// The web service's answer to a login: who the account is and the id of this login.
struct LoginResponse {
    QString email;
    QString name;
    LoginId loginId;
    UserId userId;

    QString givenName() const;

    static LoginResponse fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const LoginResponse&, const LoginResponse&) = default;
};

} // namespace quillmar
