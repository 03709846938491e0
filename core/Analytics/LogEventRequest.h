#pragma once

#include <optional>
#include <tuple>

#include <QJsonObject>
#include <QString>
#include <QStringView>

#include "base/EnumTable.h"
#include "core/Foundation/APICredential.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/LowercaseUUID.h"
#include "core/Foundation/TypesafeWrapper.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/SetupError.h"

namespace quillmar {

class User;
class VaultSession;

// The body of one report to the web service's event log, POST "/api/log-event": who did what with
// which web address, under the user's current vault session. The answer is the bare status
// envelope; an expired session answers with `SetupError` "User Not Logged In".
struct LogEventRequest {
    enum class Event {
        password_creation,
        password_update,
        password_sharing,
        password_unsharing,
        password_deletion,
        website_registration,
        website_login,
        otp_auth_created,
        passkey_created,
    };

    struct AdditionalData {
        QString platform;
        QString website_url;

        static constexpr auto fields()
        {
            return std::tuple { json::Field { u"platform", &AdditionalData::platform },
                json::Field { u"website_url", &AdditionalData::website_url } };
        }
    };

    using Response = APIResponse;
    using Error = SetupError;

    // Sent with the basic credential, up to three attempts, and logged by its whole path.
    static constexpr QStringView pathPrefix = u"api";
    static constexpr QStringView path = u"log-event";
    static constexpr APICredential credential = APICredential::basic;
    static constexpr int retryCount = 3;
    // The platform word the event log expects from this application.
    static constexpr QStringView platformName = u"macOS";

    TypesafeWrapper<LowercaseUUID, User> userId;
    TypesafeWrapper<LowercaseUUID, VaultSession> token;
    Event event = Event::password_creation;
    AdditionalData additionalData;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"userId", &LogEventRequest::userId },
            json::Field { u"token", &LogEventRequest::token }, json::Field { u"event", &LogEventRequest::event },
            json::Field { u"additionalData", &LogEventRequest::additionalData } };
    }
};

// An event travels as its name in the event log.
template <>
inline constexpr auto enumTable<LogEventRequest::Event> = makeEnumTable<LogEventRequest::Event, QStringView>(u"Event",
    {
        { LogEventRequest::Event::password_creation, u"password_creation" },
        { LogEventRequest::Event::password_update, u"password_update" },
        { LogEventRequest::Event::password_sharing, u"password_sharing" },
        { LogEventRequest::Event::password_unsharing, u"password_unsharing" },
        { LogEventRequest::Event::password_deletion, u"password_deletion" },
        { LogEventRequest::Event::website_registration, u"website_registration" },
        { LogEventRequest::Event::website_login, u"website_login" },
        { LogEventRequest::Event::otp_auth_created, u"otp_auth_created" },
        { LogEventRequest::Event::passkey_created, u"passkey_created" },
    });

} // namespace quillmar
