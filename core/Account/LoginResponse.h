#pragma once

#include <tuple>

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

// The web service's answer to a login: who the account is and the id of this login.
struct LoginResponse {
    QString email;
    QString name;
    LoginId loginId;
    UserId userId;

    QString givenName() const;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"email", &LoginResponse::email },
            json::Field { u"name", &LoginResponse::name }, json::Field { u"loginId", &LoginResponse::loginId },
            json::Field { u"userId", &LoginResponse::userId } };
    }

    friend bool operator==(const LoginResponse&, const LoginResponse&) = default;
};

// From all four fields in order, so that answers which differ in any of them (the login id above all)
// land apart in a hash.
size_t qHash(const LoginResponse& response, size_t seed = 0) noexcept;

} // namespace quillmar
