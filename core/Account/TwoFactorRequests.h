#pragma once

#include <QJsonObject>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"

// Bodies of the two-factor PIN calls. The vault session id travels as "token" inside the body.
namespace quillmar {

struct TwoFactorEnabledRequest {
    VaultSessionId token;
    UserId userId;

    static TwoFactorEnabledRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct TwoFactorCheckRequest {
    VaultSessionId token;
    UserId userId;
    QString PIN;

    static TwoFactorCheckRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct TwoFactorSetRequest {
    VaultSessionId token;
    UserId userId;
    QString password;
    QString newPIN;

    static TwoFactorSetRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

} // namespace quillmar
