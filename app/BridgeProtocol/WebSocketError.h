#pragma once

#include "base/EnumTable.h"
#include "core/Networking/StatusCodeError.h"

namespace quillmar {

// The statuses of both browser-bridge protocols; a reply's "status" is the raw value.
enum class WebSocketErrorCode {
    success,
    error,
    apiError,
    invalidUserId,
    invalidPassword,
    aintGotNoQuillmars,
    unauthenticatedPairing,
    unauthorized,
    unknownCommand,
    invalidRequest,
    wrongPort,
    noNonce,
    keyboardEmulationDenied,
    passkeyNotFound,
    failedToCreatePasskey,
    updateExtension,
    mfaFailed,
    mfaUnavailable,
    invalidPin,
    rateLimit,
};

template <>
inline constexpr auto enumTable<WebSocketErrorCode> = makeEnumTable<WebSocketErrorCode, int>(u"WebSocketError",
    {
        { WebSocketErrorCode::success, 0, u"Success" },
        { WebSocketErrorCode::error, -1, u"Generic Error" },
        { WebSocketErrorCode::apiError, -10, u"API error" },
        { WebSocketErrorCode::invalidUserId, -21, u"Invalid User" },
        { WebSocketErrorCode::invalidPassword, -22, u"Invalid Password" },
        { WebSocketErrorCode::aintGotNoQuillmars, -41, u"No active quillmar" },
        { WebSocketErrorCode::unauthenticatedPairing, -51, u"Unauthenticated pairing" },
        { WebSocketErrorCode::unauthorized, -54, u"Unauthorized" },
        { WebSocketErrorCode::unknownCommand, -61, u"Unknown command" },
        { WebSocketErrorCode::invalidRequest, -64, u"Invalid Request" },
        { WebSocketErrorCode::wrongPort, -70, u"Wrong port" },
        { WebSocketErrorCode::noNonce, -83, u"No Nonce" },
        { WebSocketErrorCode::keyboardEmulationDenied, -110, u"Keyboard emulation denied" },
        { WebSocketErrorCode::passkeyNotFound, -121, u"Passkey for this website not found" },
        { WebSocketErrorCode::failedToCreatePasskey, -122, u"Failed to create Passkey" },
        { WebSocketErrorCode::updateExtension, -130, u"Please update extension" },
        { WebSocketErrorCode::mfaFailed, -203, u"MFA Failed" },
        { WebSocketErrorCode::mfaUnavailable, -204, u"MFA Unavailable" },
        { WebSocketErrorCode::invalidPin, -222, u"Invalid PIN" },
        { WebSocketErrorCode::rateLimit, -429, u"Rate Limit Exceeded" },
    });

class WebSocketError : public StatusCodeError<WebSocketError, WebSocketErrorCode> {
public:
    using StatusCodeError::StatusCodeError;

    static constexpr QStringView Title = u"";
};

} // namespace quillmar
