#include "core/Analytics/LogEventRequest.h"

#include <array>
#include <utility>

#include "core/Foundation/DecodingError.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

namespace {

using Event = LogEventRequest::Event;

constexpr std::array<std::pair<Event, QStringView>, 9> EventNames { {
    { Event::PasswordCreation, u"password_creation" },
    { Event::PasswordUpdate, u"password_update" },
    { Event::PasswordSharing, u"password_sharing" },
    { Event::PasswordUnsharing, u"password_unsharing" },
    { Event::PasswordDeletion, u"password_deletion" },
    { Event::WebsiteRegistration, u"website_registration" },
    { Event::WebsiteLogin, u"website_login" },
    { Event::OtpAuthCreated, u"otp_auth_created" },
    { Event::PasskeyCreated, u"passkey_created" },
} };

} // namespace

QString rawValue(LogEventRequest::Event event)
{
    for (const auto& [value, name] : EventNames) {
        if (value == event) {
            return name.toString();
        }
    }
    return {};
}

std::optional<LogEventRequest::Event> logEventFromRawValue(QStringView text)
{
    for (const auto& [value, name] : EventNames) {
        if (name == text) {
            return value;
        }
    }
    return std::nullopt;
}

LogEventRequest::AdditionalData LogEventRequest::AdditionalData::fromJson(const QJsonObject& object)
{
    return AdditionalData { json::field<QString>(object, QStringLiteral("platform")),
        json::field<QString>(object, QStringLiteral("website_url")) };
}

QJsonObject LogEventRequest::AdditionalData::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("platform"), platform);
    json::put(object, QStringLiteral("website_url"), website_url);
    return object;
}

LogEventRequest LogEventRequest::fromJson(const QJsonObject& object)
{
    const QString eventName = json::field<QString>(object, QStringLiteral("event"));
    const auto event = logEventFromRawValue(eventName);
    if (!event) {
        throw DecodingError::dataCorrupted({ QStringLiteral("event") }, QStringLiteral("Unknown event ") + eventName);
    }
    return LogEventRequest { json::field<TypesafeWrapper<LowercaseUUID, User>>(object, QStringLiteral("userId")),
        json::field<TypesafeWrapper<LowercaseUUID, VaultSession>>(object, QStringLiteral("token")), *event,
        json::field<AdditionalData>(object, QStringLiteral("additionalData")) };
}

QJsonObject LogEventRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("userId"), userId);
    json::put(object, QStringLiteral("token"), token);
    json::put(object, QStringLiteral("event"), rawValue(event));
    json::put(object, QStringLiteral("additionalData"), additionalData.toJson());
    return object;
}

} // namespace quillmar
