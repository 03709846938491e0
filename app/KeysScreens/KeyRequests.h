#pragma once

#include <tuple>

#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/SetupError.h"

// Bodies the keys and locks screens send about a key or a lock: each goes by POST to "/api/" and its
// endpoint name with no credential and one attempt, and is answered with the bare status envelope.
namespace quillmar {

struct SetKeyNameRequest {
    static constexpr QStringView path = u"set-key-name";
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
    static constexpr QStringView path = u"enable-key";
};

struct DisableKeyRequest : UpdateKeyStatusRequest {
    static constexpr QStringView path = u"disable-key";
};

struct SetEmailPreferencesRequest {
    static constexpr QStringView path = u"set-email-preferences";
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
