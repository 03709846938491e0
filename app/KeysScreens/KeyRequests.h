#pragma once

#include <tuple>

#include <QString>

#include "base/EnumTable.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/SetupError.h"

// Bodies the keys and locks screens send about a key or a lock: each goes by POST to "/api/" and its
// endpoint name with no credential and one attempt, and is answered with the bare status envelope.
namespace quillmar {

// The service's key endpoints, each named by the text after "/api/". The service also answers
// "get-email-preferences", which nothing here asks.
enum class KeyNetworkPaths { setKeyName, enableKey, disableKey, setEmailPrefs, getEmailPrefs };

template <>
inline constexpr auto enumTable<KeyNetworkPaths> = makeEnumTable<KeyNetworkPaths, QStringView>(u"KeyNetworkPaths",
    { { KeyNetworkPaths::setKeyName, u"set-key-name" }, { KeyNetworkPaths::enableKey, u"enable-key" },
        { KeyNetworkPaths::disableKey, u"disable-key" }, { KeyNetworkPaths::setEmailPrefs, u"set-email-preferences" },
        { KeyNetworkPaths::getEmailPrefs, u"get-email-preferences" } });

struct SetKeyNameRequest {
    static constexpr QStringView path = rawValue(KeyNetworkPaths::setKeyName);
    using Response = APIResponse;
    using Error = SetupError;

    SerialNumber keyId;
    LoginId loginId;
    QString newKeyName;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"keyId", &SetKeyNameRequest::keyId },
            json::Field { u"loginId", &SetKeyNameRequest::loginId },
            json::Field { u"newKeyName", &SetKeyNameRequest::newKeyName } };
    }
};

// Freezing and unfreezing send the same body to their own endpoints.
struct UpdateKeyStatusRequest {
    using Response = APIResponse;
    using Error = SetupError;

    LoginId loginId;
    SerialNumber keyId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"loginId", &UpdateKeyStatusRequest::loginId },
            json::Field { u"keyId", &UpdateKeyStatusRequest::keyId } };
    }
};

struct EnableKeyRequest : UpdateKeyStatusRequest {
    static constexpr QStringView path = rawValue(KeyNetworkPaths::enableKey);
};

struct DisableKeyRequest : UpdateKeyStatusRequest {
    static constexpr QStringView path = rawValue(KeyNetworkPaths::disableKey);
};

struct SetEmailPreferencesRequest {
    static constexpr QStringView path = rawValue(KeyNetworkPaths::setEmailPrefs);
    using Response = APIResponse;
    using Error = SetupError;

    QString email;
    LockId lockId;
    bool canSendEmails = false;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"email", &SetEmailPreferencesRequest::email },
            json::Field { u"lockId", &SetEmailPreferencesRequest::lockId },
            json::Field { u"canSendEmails", &SetEmailPreferencesRequest::canSendEmails } };
    }
};

} // namespace quillmar
