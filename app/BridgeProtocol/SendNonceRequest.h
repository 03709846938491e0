#pragma once

#include <tuple>

#include <QString>

#include "app/BridgeProtocol/BrowserExtensionAPIError.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/Networking/APIResponse.h"

namespace quillmar {

// Hands the web service the nonce of a browser extension's handshake for one key paired with this
// computer. No credential; a timed-out attempt is tried again, up to three in all.
struct SendNonceRequest {
    static constexpr QStringView path = u"send-nonce";
    static constexpr int retryCount = 3;
    using Response = APIResponse;
    using Error = BrowserExtensionAPIError;

    QString nonce;
    SerialNumber keyId;
    LockId lockId;

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"nonce", &SendNonceRequest::nonce },
            json::Field { u"keyId", &SendNonceRequest::keyId }, json::Field { u"lockId", &SendNonceRequest::lockId } };
    }
};

} // namespace quillmar
