#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QStringView>

#include "core/Foundation/APICredential.h"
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
        PasswordCreation,
        PasswordUpdate,
        PasswordSharing,
        PasswordUnsharing,
        PasswordDeletion,
        WebsiteRegistration,
        WebsiteLogin,
        OtpAuthCreated,
        PasskeyCreated,
    };

    struct AdditionalData {
        QString platform;
        QString website_url;

        static AdditionalData fromJson(const QJsonObject& object);
        QJsonObject toJson() const;
    };

    using Response = APIResponse;
    using Error = SetupError;

    // Sent with the basic credential, up to three attempts, and logged by its whole path.
    static constexpr QStringView pathPrefix = u"api";
    static constexpr QStringView path = u"log-event";
    static constexpr APICredential credential = APICredential::Basic;
    static constexpr int retryCount = 3;
    // The platform word the event log expects from this application.
    static constexpr QStringView platformName = u"macOS";

    TypesafeWrapper<LowercaseUUID, User> userId;
    TypesafeWrapper<LowercaseUUID, VaultSession> token;
    Event event = Event::PasswordCreation;
    AdditionalData additionalData;

    // Only the sending side uses the records; decoding exists so that they are ordinary JSON records.
    static LogEventRequest fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

QString rawValue(LogEventRequest::Event event);
std::optional<LogEventRequest::Event> logEventFromRawValue(QStringView text);

} // namespace quillmar
